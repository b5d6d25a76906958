// MP3 files rewritten through the pipeline: the new tag in front, trailing tags kept or
// dropped, ID3v1 rebuilt from values.
#include <gtest/gtest.h>

#include "audio/reader/core/byte_reader.h"
#include "audio/reader/tag_reader.h"
#include "audio/writer/tag_backup_store.h"
#include "audio/writer/tag_writer.h"
#include "audio/writer/writer_fixtures.h"
#include "audio/writer/writer_test_files.h"
#include "support/temp_env.h"

using namespace writertest;

namespace {

// One MP3 without tags and one with an ID3v2.4 tag, whose later checks expect APE, Lyrics3 and
// ID3v1 trailers, go through a series of edits. Each edit of the tagged file starts from what the
// edit before it wrote.
TEST(MP3FilePieces, NewTagTrailersAndID3v1) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("mp3"));
    const Fixture plain = makeMp3(folder, "plain.mp3", {Mp3Tag::None});
    const Fixture tagged = makeMp3(folder, "tagged.mp3", {Mp3Tag::V24, true, true, true});
    // When the fixture could not be made, the test is skipped rather than failed.
    if (!plain.skipReason.isEmpty()) GTEST_SKIP() << plain.skipReason.toStdString();
    TagBackupStore store(folder + "/backups");

    // An empty edit is not refused: the file is rebuilt from its own tags and checked.
    EXPECT_NO_THROW(TagWriter::write(plain.path, TagEdit(), "Test", std::nullopt, store));

    TagEdit hello;
    hello.set[TagKey::title] = QStringLiteral("Hello");
    TagWriter::write(plain.path, hello, "Test", std::nullopt, store);
    // A file without an ID3v2 tag gets a version 2.3 header. Its synchsafe tag size at byte 6 must
    // come to 11 + 5 + 2048 = 2064, and no ID3v1 tag is appended to a file that had none.
    QByteArray bytes = readAll(plain.path);
    EXPECT_EQ(bytes.left(4), QByteArray("ID3\x03", 4));
    EXPECT_EQ(ByteReader(bytes).synchsafe(6), 11 + 5 + 2048);
    EXPECT_FALSE(bytes.right(128).startsWith("TAG"));

    TagWriter::write(tagged.path, hello, "Test", std::nullopt, store);
    bytes = readAll(tagged.path);
    // The tagged file's tag stays at version 4 rather than taking the 2.3 used for a new tag.
    EXPECT_EQ(bytes.at(3), 4) << "the file's own version is kept";
    // The APE and Lyrics3 trailers survive a title edit.
    EXPECT_TRUE(bytes.contains("APETAGEX"));
    EXPECT_TRUE(bytes.contains("LYRICS200"));
    EXPECT_TRUE(bytes.right(128).startsWith("TAG"));
    // The ID3v1 title field starts 3 bytes into the final 128-byte tag, hence size - 125.
    EXPECT_EQ(bytes.mid(bytes.size() - 125, 5), "Hello");
    // Each "APETAGEX" also contains "TAG", so subtracting the APE count leaves only ID3v1 tags.
    // Exactly one means the old tag was replaced, not kept beside the new one.
    EXPECT_EQ(bytes.count("TAG") - bytes.count("APETAG"), 1) << "the old ID3v1 tag is not copied";

    TagEdit strip;
    // Stripping removes the ID3v2 tag at the front and all three trailers.
    strip.stripAll = true;
    TagWriter::write(tagged.path, strip, "Test", std::nullopt, store);
    bytes = readAll(tagged.path);
    EXPECT_FALSE(bytes.startsWith("ID3"));
    EXPECT_FALSE(bytes.contains("APETAGEX"));
    EXPECT_FALSE(bytes.contains("LYRICS200"));
    EXPECT_FALSE(bytes.right(128).startsWith("TAG"));

    TagEdit v1Only;
    // writeID3v1 adds a version 1 tag even to the file just stripped of every tag. Reading it back
    // checks that the artist lands in its field.
    v1Only.writeID3v1 = true;
    v1Only.set[TagKey::artist] = QStringLiteral("Artist");
    TagWriter::write(tagged.path, v1Only, "Test", std::nullopt, store);
    const FileMetadata meta = TagReader::read(tagged.path);
    ASSERT_TRUE(meta.id3v1);
    EXPECT_EQ(meta.id3v1->artist, QStringLiteral("Artist"));
}

// The first ID3v2 tag of a file that had only ID3v1 carries the ID3v1 fields: readers that
// find an ID3v2 tag (FFmpeg among them) look no further.
TEST(MP3FilePieces, TheFirstID3v2TagCarriesTheID3v1Fields) {
    if (!haveTool("ffprobe")) GTEST_SKIP() << "ffprobe is missing";
    const QString folder = testsupport::makeTempDir(QStringLiteral("mp3"));
    // The fixture has only an ID3v1 tag. The edit touches genre and album, so the title and artist
    // that ffprobe reports can only come from ID3v1 values copied into the new ID3v2 tag.
    const Fixture file = makeMp3(folder, "v1.mp3", {Mp3Tag::None, true});
    if (!file.skipReason.isEmpty()) GTEST_SKIP() << file.skipReason.toStdString();
    TagEdit genre;
    genre.set[TagKey::genre] = QStringLiteral("Jazz");
    genre.set[TagKey::album] = QStringLiteral("New album");
    TagWriter::write(file.path, genre, "Test", std::nullopt, TagBackupStore(folder + "/backups"));
    // The map is compared whole, so any extra or missing key that ffprobe reports fails the check.
    EXPECT_EQ(ffprobeTags(file.path),
              (std::map<QString, QString>{{"title", "Old title"}, {"artist", "Old artist"}, {"album", "New album"}}));
    const FileMetadata meta = TagReader::read(file.path);
    ASSERT_TRUE(meta.id3);
    // Frame ids are sorted so only the set of frames is checked, not their order. Track and year
    // appear even though the edit never named them.
    QStringList ids;
    for (const ID3Frame& frame : meta.id3->frames) ids << frame.id;
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"TALB", "TCON", "TIT2", "TPE1", "TRCK", "TYER"}));
    // The track comes through from the ID3v1 tag, the genre from the edit.
    EXPECT_EQ(meta.value(TagKey::track), QStringLiteral("5"));
    EXPECT_EQ(meta.value(TagKey::genre), QStringLiteral("Jazz"));
}

}  // namespace
