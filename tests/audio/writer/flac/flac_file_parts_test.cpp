// FLAC files from the flac tool, rewritten through the pipeline, their blocks walked again.
#include <gtest/gtest.h>

#include "audio/reader/core/file_bytes.h"
#include "audio/reader/flac/flac_reader.h"
#include "audio/reader/tag_reader.h"
#include "audio/writer/flac/flac_metadata_builder.h"
#include "audio/writer/tag_backup_store.h"
#include "audio/writer/tag_write_error.h"
#include "audio/writer/tag_writer.h"
#include "audio/writer/writer_fixtures.h"
#include "audio/writer/writer_test_files.h"
#include "support/temp_env.h"

using namespace writertest;

namespace {

// Walks the file's metadata blocks and returns their type numbers in file order; if the walk fails
// the list is empty and the reader's warnings are dropped.
QList<int> blockTypes(const QString& path) {
    QStringList warnings;
    QList<int> types;
    const auto walk = FLACReader::blocks(FileSource::open(path), warnings);
    if (walk)
        for (const FLACBlock& b : walk->blocks) types << b.type;
    return types;
}

TEST(FLACFilePieces, BlockOrderCommentsAndPictures) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("flac"));
    const Fixture fixture = makeFlac(folder, "a.flac", {false, true, true});
    if (!fixture.skipReason.isEmpty()) GTEST_SKIP() << fixture.skipReason.toStdString();
    TagBackupStore store(folder + "/backups");
    // flac writes STREAMINFO and SEEKTABLE; metaflac adds the comments and two pictures.
    ASSERT_EQ(blockTypes(fixture.path).first(), 0);

    TagEdit edit;
    // Setting publisher must leave exactly one LABEL comment and no ORGANIZATION one, as the name
    // checks below expect.
    edit.set[TagKey::publisher] = QStringLiteral("New label");  // ORGANIZATION is its alias
    edit.custom[QStringLiteral("mood")] = QStringLiteral("happy");
    edit.artwork = ArtworkChange::replace(pngImage(30, 20), QStringLiteral("image/png"));
    TagWriter::write(fixture.path, edit, "Test", std::nullopt, store);
    // In FLAC numbering this is STREAMINFO, comments, SEEKTABLE, two pictures and then padding
    // last; the comment block sits ahead of the seek table.
    EXPECT_EQ(blockTypes(fixture.path), (QList<int>{0, 4, 3, 6, 6, 1}));
    FileMetadata meta = TagReader::read(fixture.path);
    QStringList names;
    // Names are collected so duplicates can be counted; the custom key given as "mood" reads back
    // upper-cased as MOOD.
    for (const auto& [name, value] : meta.vorbis) names << name;
    EXPECT_FALSE(names.contains("ORGANIZATION"));
    EXPECT_EQ(names.count("LABEL"), 1);
    EXPECT_EQ(names.count("MOOD"), 1);
    ASSERT_EQ(meta.pictures.size(), 2);
    EXPECT_EQ(meta.pictures[0].type, 4);  // the back cover stays, before the new front cover
    EXPECT_EQ(meta.pictures[1].type, 3);
    // The new picture block carries the image's pixel size.
    const QByteArray bytes = readAll(fixture.path);
    const QByteArray mime = "image/png";
    // The last occurrence of the MIME text is taken as the one inside the new picture block.
    const qsizetype at = bytes.lastIndexOf(mime);
    ASSERT_GT(at, 0);
    // Skipping the MIME text and the 4-byte description length of an empty description lands on
    // the 32-bit big-endian width and height, 0x1E = 30 and 0x14 = 20, matching pngImage(30, 20).
    EXPECT_EQ(bytes.mid(at + mime.size() + 4, 8), QByteArray("\x00\x00\x00\x1E\x00\x00\x00\x14", 8));
    // Only the last block has the last-block flag.
    QStringList warnings;
    const auto walk = FLACReader::blocks(FileSource::open(fixture.path), warnings);
    ASSERT_TRUE(walk);
    for (const FLACBlock& b : walk->blocks) {
        // b.offset points at the block's 4-byte header, and the top bit of its first byte is the
        // last-metadata-block flag.
        const bool flagged = (static_cast<unsigned char>(bytes.at(static_cast<qsizetype>(b.offset))) & 0x80) != 0;
        EXPECT_EQ(flagged, &b == &walk->blocks.last()) << int(b.type);
    }
    // The trailing padding block is 4096 zero bytes.
    EXPECT_EQ(walk->blocks.last().data, QByteArray(4096, '\0'));

    TagEdit remove;
    remove.artwork = ArtworkChange::remove();
    // An empty value for a custom key deletes that field; the key is given upper-case here, the
    // same form it reads back in.
    remove.custom[QStringLiteral("MOOD")] = QString();
    TagWriter::write(fixture.path, remove, "Test", std::nullopt, store);
    meta = TagReader::read(fixture.path);
    EXPECT_TRUE(meta.pictures.isEmpty());
    EXPECT_TRUE(meta.customFields().isEmpty());
}

TEST(FLACFilePieces, VendorTextAndEmptyComments) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("flac"));
    const Fixture fixture = makeFlac(folder, "a.flac", {false, true, false});
    if (!fixture.skipReason.isEmpty()) GTEST_SKIP() << fixture.skipReason.toStdString();
    TagBackupStore store(folder + "/backups");
    // The vendor text the encoder wrote must be present, so the later check can show it was
    // replaced.
    const QString vendor = TagReader::read(fixture.path).vorbisVendor;
    ASSERT_FALSE(vendor.isEmpty());
    TagEdit strip;
    strip.stripAll = true;
    TagWriter::write(fixture.path, strip, "Test", std::nullopt, store);
    // With stripAll and no comments left, the writer leaves out the type-4 block entirely rather
    // than keeping an empty one that only holds the vendor.
    EXPECT_FALSE(blockTypes(fixture.path).contains(4)) << "no comments and stripping: no comment block";

    TagEdit title;
    title.set[TagKey::title] = QStringLiteral("T");
    TagWriter::write(fixture.path, title, "Test", std::nullopt, store);
    // The old vendor went away with the block, so the recreated comment block carries the writer's
    // default vendor.
    EXPECT_EQ(TagReader::read(fixture.path).vorbisVendor, TagWriter::kFLACDefaultVendor);
}

TEST(FLACFilePieces, OversizedArtworkIsRefused) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("flac"));
    const Fixture fixture = makeFlac(folder, "a.flac", {false, false, false});
    if (!fixture.skipReason.isEmpty()) GTEST_SKIP() << fixture.skipReason.toStdString();
    TagEdit edit;
    // 0xFFFFFF bytes of image alone equal the largest 24-bit FLAC block length, so once the
    // picture fields are added the block length cannot be stored.
    edit.artwork = ArtworkChange::replace(QByteArray(0xFFFFFF, 'x'), QStringLiteral("image/jpeg"));
    try {
        // Building the pieces from the read metadata is enough to trigger the refusal; reaching
        // FAIL means no TagWriteError was thrown.
        TagWriter::flacPieces(TagReader::read(fixture.path), edit);
        FAIL() << "a picture block over 16 MB was built";
    } catch (const TagWriteError& e) {
        EXPECT_EQ(e, TagWriteError::blocked("the artwork is too large for a FLAC picture block (16 MB)."));
    }
}

}  // namespace
