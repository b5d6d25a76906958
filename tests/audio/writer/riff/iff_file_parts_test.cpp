// WAV and AIFF files built chunk by chunk, written through the pipeline, walked again.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <optional>

#include "audio/reader/core/file_bytes.h"
#include "audio/reader/riff/riff_reader.h"
#include "audio/reader/tag_reader.h"
#include "audio/writer/file_assembly.h"
#include "audio/writer/id3/id3_builder.h"
#include "audio/writer/id3/id3_frames.h"
#include "platform/posix_file.h"
#include "audio/writer/riff/iff_tag_builder.h"
#include "audio/writer/tag_backup_store.h"
#include "audio/writer/tag_writer.h"
#include "audio/writer/write_checks.h"
#include "audio/writer/writer_test_files.h"
#include "support/temp_env.h"

using namespace writertest;

namespace {

// A fixed 16-byte body framed as a little-endian chunk. The length is even, so chunk() adds no pad
// byte.
QByteArray fmtChunk() {
    QByteArray fmt;
    for (int v : {1, 0, 1, 0, 0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 16, 0}) fmt.append(static_cast<char>(v));
    return TagWriter::chunk("fmt ", fmt, false);
}

// 4000 bytes of a repeating i * 7 pattern. The count is even, so the data chunk needs no pad byte.
QByteArray samples() {
    QByteArray data(4000, '\0');
    for (int i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
    return data;
}

// Returns only the body of a LIST chunk: the "INFO" form type and one item whose text carries its
// terminating zero. Callers wrap it with chunk("LIST", ...). Because the size counts the zero, "a"
// gives a 2-byte item.
QByteArray infoList(const char* id, const char* text) {
    return "INFO" + TagWriter::chunk(id, QByteArray(text) + '\0', false);
}

// The RIFF size counts the "WAVE" form type plus the body, hence body + 4. It is written least
// significant byte first, so a 5000-byte body gives 5004 as 8C 13 00 00.
QByteArray riff(const QByteArray& body) {
    QByteArray out("RIFF");
    const auto size = static_cast<std::uint32_t>(body.size() + 4);
    for (int i = 0; i < 4; ++i) out.append(static_cast<char>((size >> (8 * i)) & 0xFF));
    return out + "WAVE" + body;
}

// Walks the top-level chunks with the dialect matching the byte order and returns their ids in
// file order. Parser warnings are collected and ignored here.
QStringList chunkIds(const QString& path, bool bigEndian) {
    QStringList warnings;
    QStringList ids;
    const IFFDialect& dialect = bigEndian ? IFFDialect::aiff : IFFDialect::wav;
    for (const IFFChunk& c : RIFFReader::chunks(FileSource::open(path), dialect, warnings).list) ids << c.id;
    return ids;
}

// Writes the bytes to folder/name and rewrites them in place through the full pipeline, with every
// call sharing one backup folder. Returns the path for reading back.
QString write(const QString& folder, const QString& name, const QByteArray& file, const TagEdit& edit) {
    const QString path = folder + "/" + name;
    writeAll(path, file);
    TagWriter::write(path, edit, "Test", std::nullopt, TagBackupStore(folder + "/backups"));
    return path;
}

// Each case starts from a hand-built WAV and applies an edit. It then checks the order of the
// top-level chunks after the rewrite, that the file reads without warnings, and that the title is
// set.
TEST(IFFFilePieces, ChunkPlacementInWAV) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("iff"));
    TagEdit title;
    title.set[TagKey::title] = QStringLiteral("T");
    struct Case {
        const char* name;
        QByteArray file;
        TagEdit edit;
        QStringList ids;
    };
    // The odd-sized chunk misses its pad byte: the file stays readable, the rewrite adds it.
    const QByteArray noPad = QByteArray("odd ") + QByteArray("\x03\x00\x00\x00", 4) + "abc";
    // The strip edit keeps the title, so the result still has one. The bext field in the edit
    // checks that stripping drops the bext chunk instead of patching it.
    TagEdit strip = title;
    strip.stripAll = true;
    strip.bext[QStringLiteral("Description")] = QStringLiteral("ignored when stripping");
    // Expected orders follow a pattern. A new INFO list and id3 chunk go at the end. An existing
    // INFO list keeps its place and absorbs a later one. An existing upper-case "ID3 " chunk keeps
    // its id and place, and no new id3 chunk is added.
    const std::vector<Case> cases = {
        {"new INFO and ID3 chunk at the end",
         riff(fmtChunk() + TagWriter::chunk("data", samples(), false)),
         title,
         {"fmt ", "data", "LIST", "id3 "}},
        {"two INFO lists become one in place of the first",
         riff(fmtChunk() + TagWriter::chunk("LIST", infoList("INAM", "a"), false) +
              TagWriter::chunk("data", samples(), false) + TagWriter::chunk("LIST", infoList("IART", "b"), false)),
         title,
         {"fmt ", "LIST", "data", "id3 "}},
        {"ID3 chunk keeps its letter case and place",
         riff(fmtChunk() +
              TagWriter::chunk("ID3 ", TagWriter::serialize(ID3Tag{4, {TagWriter::textFrame("TPE1", "A", 4)}, 0}, 0),
                               false) +
              TagWriter::chunk("data", samples(), false)),
         title,
         {"fmt ", "ID3 ", "data", "LIST"}},
        {"strip drops bext, iXML and XMP, keeps the rest",
         riff(fmtChunk() + TagWriter::chunk("bext", QByteArray(602, '\0'), false) +
              TagWriter::chunk("JUNK", QByteArray(28, '\0'), false) + TagWriter::chunk("iXML", "<x/>", false) +
              TagWriter::chunk("_PMX", "<x/>", false) + TagWriter::chunk("cue ", QByteArray(4, '\0'), false) +
              TagWriter::chunk("data", samples(), false)),
         strip,
         {"fmt ", "JUNK", "cue ", "data", "LIST", "id3 "}},
        {"missing pad byte restored",
         riff(fmtChunk() + noPad + TagWriter::chunk("data", samples(), false)),
         title,
         {"fmt ", "odd ", "data", "LIST", "id3 "}},
    };
    // A case whose write throws is reported and skipped, so the remaining cases still run.
    for (const Case& c : cases) {
        QString path;
        try {
            // The file name is the case name with dashes, so each case writes its own file.
            path = write(folder, QString::fromLatin1(c.name).replace(' ', '-') + ".wav", c.file, c.edit);
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.name << ": " << e.what();
            continue;
        }
        EXPECT_EQ(chunkIds(path, false), c.ids) << c.name;
        const FileMetadata meta = TagReader::read(path);
        // No warnings after the rewrite shows, for the pad case, that the missing pad byte was
        // added.
        EXPECT_TRUE(meta.warnings.isEmpty()) << c.name << ": " << meta.warnings.join(" ").toStdString();
        // Even the strip case reads "T", since stripping keeps the values the edit sets.
        EXPECT_EQ(meta.value(TagKey::title), QStringLiteral("T")) << c.name;
    }
}

// The file ends right after the header of a last chunk that claims 38 bytes: rewriting it as
// a chunk of no bytes would make a file that FFmpeg refuses. It is left out instead.
TEST(IFFFilePieces, AChunkTheFileEndsInsideIsLeftOut) {
    if (!haveTool("ffprobe")) GTEST_SKIP() << "ffprobe is missing";
    const QString folder = testsupport::makeTempDir(QStringLiteral("iff"));
    // A LIST header alone, whose size claims bytes past the end of the file.
    const QByteArray cut = QByteArray("LIST") + QByteArray("\x26\x00\x00\x00", 4);
    const QString path = folder + "/cut.wav";
    ASSERT_TRUE(writeAll(path, riff(fmtChunk() + TagWriter::chunk("data", samples(), false) + cut)));
    // A file counts as opening when ffprobe exits with 0 while listing its stream codecs.
    const auto opens = [](const QString& file) {
        return run("ffprobe", {"-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0", file}) == 0;
    };
    // The cut file must open before the rewrite, so a later failure comes from the rewrite.
    ASSERT_TRUE(opens(path));
    // The empty edit runs first, and the title edit then runs on its output. This checks both a
    // plain rebuild and a real change on the same file.
    for (const bool withTitle : {false, true}) {
        TagEdit edit;
        if (withTitle) edit.set[TagKey::title] = QStringLiteral("T");
        TagWriter::write(path, edit, "Test", std::nullopt, TagBackupStore(folder + "/backups"));
        EXPECT_TRUE(opens(path)) << "with title: " << withTitle;
        const FileMetadata meta = TagReader::read(path);
        EXPECT_TRUE(meta.warnings.isEmpty()) << meta.warnings.join(" ").toStdString();
        // No chunk in the result has size zero, so the cut LIST was dropped rather than written
        // empty.
        for (const ChunkInfo& chunk : meta.chunks) EXPECT_NE(chunk.size, 0u) << chunk.fourCC.toStdString();
    }
    // The LIST left here is the new INFO list, written after the data.
    EXPECT_EQ(chunkIds(path, false), (QStringList{"fmt ", "data", "LIST", "id3 "}));
    EXPECT_EQ(TagReader::read(path).value(TagKey::title), QStringLiteral("T"));
}

TEST(IFFFilePieces, BextFieldsArePatchedInPlace) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("iff"));
    // The fixed part holds 602 bytes. The description starts at 0 with "old", byte 346 holds the
    // version, and the coding history follows the fixed part.
    QByteArray bext(602, '\0');
    bext.replace(0, 3, "old");
    bext[346] = 1;
    bext.append("A=PCM\r\n");
    TagEdit edit;
    edit.bext[QStringLiteral("Description")] = QStringLiteral("New description");
    edit.bext[QStringLiteral("OriginationDate")] = QStringLiteral("2024-05-17");
    // CodingHistory is not among the patchable fields, so the read-back expects the original text.
    edit.bext[QStringLiteral("CodingHistory")] = QStringLiteral("not a patchable field");
    const QString path = write(
        folder, "bext.wav",
        riff(fmtChunk() + TagWriter::chunk("bext", bext, false) + TagWriter::chunk("data", samples(), false)), edit);
    const FileMetadata meta = TagReader::read(path);
    ASSERT_TRUE(meta.bext);
    EXPECT_EQ(meta.bext->description, QStringLiteral("New description"));
    EXPECT_EQ(meta.bext->originationDate, QStringLiteral("2024-05-17"));
    EXPECT_EQ(meta.bext->codingHistory, QStringLiteral("A=PCM\r\n"));
    // The version byte set in the fixture survives the patch.
    EXPECT_EQ(meta.bext->version, 1);
    // Only bext fields are edited, so no LIST or id3 chunk is added and bext stays ahead of the
    // data.
    EXPECT_EQ(chunkIds(path, false), (QStringList{"fmt ", "bext", "data"}));
}

TEST(IFFFilePieces, AIFFTextChunksStayTogetherAtTheFirstOne) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("iff"));
    QByteArray comm;
    for (int v : {0, 1, 0, 0, 0x07, 0xD0, 0, 16, 0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0})
        comm.append(static_cast<char>(v));
    // The SSND body is 8 zero bytes ahead of the samples.
    QByteArray ssnd(8, '\0');
    ssnd += samples();
    // Two ANNO chunks sit on either side of the sound data, all framed big-endian.
    const QByteArray body = TagWriter::chunk("COMM", comm, true) + TagWriter::chunk("ANNO", "first", true) +
                            TagWriter::chunk("SSND", ssnd, true) + TagWriter::chunk("ANNO", "second", true);
    QByteArray file("FORM");
    const auto size = static_cast<std::uint32_t>(body.size() + 4);
    // The FORM size is written most significant byte first, unlike riff().
    for (int i = 3; i >= 0; --i) file.append(static_cast<char>((size >> (8 * i)) & 0xFF));
    file += "AIFF" + body;

    TagEdit comment;
    comment.set[TagKey::comment] = QStringLiteral("new");
    const QString path = write(folder, "a.aiff", file, comment);
    // The second ANNO moves up beside the first, ahead of SSND, and the ID3 chunk is added at the
    // end with an upper-case id.
    EXPECT_EQ(chunkIds(path, true), (QStringList{"COMM", "ANNO", "ANNO", "SSND", "ID3 "}));
    const FileMetadata meta = TagReader::read(path);
    // The comment edit replaces the text of the first ANNO only; the second keeps its own.
    EXPECT_EQ(meta.aiffText, (QList<TextPair>{{"ANNO", "new"}, {"ANNO", "second"}}));

    // Clearing removes every chunk that would read as the comment.
    TagEdit clear;
    // An empty string set for the key clears it rather than leaving it alone.
    clear.set[TagKey::comment] = QString();
    TagWriter::write(path, clear, "Test", std::nullopt, TagBackupStore(folder + "/backups"));
    // Both ANNO chunks are gone, so neither the AIFF text nor the comment reads back anything.
    EXPECT_TRUE(TagReader::read(path).aiffText.isEmpty());
    EXPECT_TRUE(TagReader::read(path).value(TagKey::comment).isEmpty());
}

// An INFO list whose second item has an id that is no text (IC\xB3T): the rebuilt list keeps
// the items the edit leaves alone byte for byte, so the title after it is not lost.
TEST(IFFFilePieces, InfoItemsTheEditLeavesAloneKeepTheirBytes) {
    const QByteArray fixture = readAll(QStringLiteral(WRITER_FIXTURES "/wav-info-odd-id-title-lost.wav"));
    // The fixture must exist and be non-empty, or every later check would test nothing.
    ASSERT_FALSE(fixture.isEmpty());
    // Both items are matched with their exact id, size and terminating zero, so any re-encoding of
    // them fails the search.
    const QByteArray oddItem("IC\xB3T\x0A\0\0\0bext text\0", 18);
    const QByteArray software("ISFT\x0E\0\0\0Lavf59.27.100\0", 22);
    // Confirms that the fixture really holds the odd item before any edit.
    ASSERT_TRUE(fixture.contains(oddItem));
    const QString folder = testsupport::makeTempDir(QStringLiteral("iff"));
    struct Case {
        const char* name;
        std::optional<TagKey> key;
        const char* title;
        const char* artist;
    };
    // Each case lists the title and artist expected after its edit; a value not edited keeps the
    // fixture's.
    const Case cases[] = {
        {"empty", std::nullopt, "Wav title", "Someone"},
        {"title", TagKey::title, "New title", "Someone"},
        {"artist", TagKey::artist, "Wav title", "New artist"},
    };
    for (const Case& c : cases) {
        TagEdit edit;
        // With no key the edit is empty and the file is only rebuilt.
        if (c.key)
            edit.set[*c.key] = c.key == TagKey::title ? QStringLiteral("New title") : QStringLiteral("New artist");
        const QString path = write(folder, QString::fromLatin1(c.name) + ".wav", fixture, edit);
        const FileMetadata meta = TagReader::read(path);
        EXPECT_EQ(meta.value(TagKey::title), QString::fromLatin1(c.title)) << c.name;
        EXPECT_EQ(meta.value(TagKey::artist), QString::fromLatin1(c.artist)) << c.name;
        const QByteArray bytes = readAll(path);
        // After every edit, both untouched items are still present byte for byte.
        EXPECT_TRUE(bytes.contains(oddItem)) << c.name;
        EXPECT_TRUE(bytes.contains(software)) << c.name;
    }
}

// The checks before a replace compare every common value, not only the edited ones: a
// builder that drops one (here the pieces of an edit clearing the artist, checked as if the
// edit had only set the title) is refused.
TEST(IFFFilePieces, TheChecksRefuseAValueABuilderDropped) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("iff"));
    const QString path = folder + "/a.wav";
    // The source WAV holds one INFO item, the artist.
    ASSERT_TRUE(writeAll(path, riff(fmtChunk() + TagWriter::chunk("LIST", infoList("IART", "Artist"), false) +
                                    TagWriter::chunk("data", samples(), false))));
    const FileSource original = FileSource::open(path);
    const FileMetadata meta = TagReader::read(original, path);
    TagEdit dropping;
    dropping.set[TagKey::title] = QStringLiteral("T");
    // Setting an empty string clears the artist, so the pieces leave it out.
    dropping.set[TagKey::artist] = QString();
    const QString rebuiltPath = folder + "/rebuilt.wav";
    {
        // The output is opened inside a block so PosixFile closes it before the rebuilt file is
        // read back.
        PosixFile out(::open(PosixFile::native(rebuiltPath), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        ASSERT_TRUE(out);
        // iffPieces builds the pieces for the clearing edit, and assemble() writes them from the
        // original source.
        TagWriter::assemble(TagWriter::iffPieces(meta, dropping, IFFDialect::wav), original, out.fd());
    }
    const FileSource rebuilt = FileSource::open(rebuiltPath);
    const FileMetadata back = TagReader::read(rebuilt, rebuiltPath);
    TagEdit titleOnly;
    titleOnly.set[TagKey::title] = QStringLiteral("T");
    try {
        // Checked against an edit that names only the title, the missing artist is an unexpected
        // change and must be refused.
        TagWriter::verifyRebuilt(meta, original, back, rebuilt, titleOnly);
        ADD_FAILURE() << "the dropped artist passed the checks";
    } catch (const TagWriteError& e) {
        // The message names the value, what it read before, and what it would read after.
        EXPECT_EQ(e, TagWriteError::verify(QStringLiteral("Artist was not kept (it read \u201CArtist\u201D, it would "
                                                          "read \u201C\u201D).")));
    }
    // Checked against the edit that really cleared it, the same rebuilt file passes.
    EXPECT_NO_THROW(TagWriter::verifyRebuilt(meta, original, back, rebuilt, dropping));
}

}  // namespace
