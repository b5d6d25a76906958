#include "audio/reader/mpeg/mp3_reader.h"

#include <gtest/gtest.h>

#include <QFile>

#include "audio/reader/core/byte_buffer.h"
#include "audio/reader/core/byte_views.h"
#include "audio/reader/core/file_bytes.h"
#include "audio/reader/core/file_metadata.h"
#include "mpeg_fixtures.h"

using namespace mpegfixtures;

namespace {

// What the dispatch hands the MP3 reader: path, container and size set, all else empty.
FileMetadata readMP3File(const QString& path) {
    FileMetadata meta(path, AudioContainer::mp3);
    const FileSource file = FileSource::open(path);
    meta.tech.fileSize = file.size();
    TagReader::readMP3(meta, file);
    return meta;
}

QStringList fourCCs(const FileMetadata& meta) {
    QStringList ids;
    for (const ChunkInfo& chunk : meta.chunks) ids.append(chunk.fourCC);
    return ids;
}

const QByteArray kAudio = frames(0xFB, 0x90, 0x64, 20);

TEST(MP3Reader, BareAudioIsOneAudioChunk) {
    const FileMetadata meta = readMP3File(writeTemp(kAudio));
    EXPECT_EQ(meta.tech.format, "MP3");
    EXPECT_EQ(meta.tech.audioStart, 0u);
    EXPECT_EQ(meta.tech.audioLength, static_cast<uint64_t>(kAudio.size()));
    ASSERT_EQ(meta.chunks.size(), 1);
    EXPECT_EQ(meta.chunks[0], (ChunkInfo{"audio", 0, static_cast<uint64_t>(kAudio.size()), "MPEG frames"}));
    EXPECT_TRUE(meta.warnings.isEmpty());
    EXPECT_TRUE(meta.canWrite());
    EXPECT_EQ(meta.tech.codec, "MPEG-1 Layer III");
    EXPECT_EQ(meta.tech.sampleRate, 44100);
}

TEST(MP3Reader, TagsAroundTheAudioAreLaidOut) {
    const QByteArray tag = id3v23Tag(QStringLiteral("Front"), 100);
    const QByteArray v1 = id3v1Tag(QStringLiteral("Back"), 9);
    const FileMetadata meta = readMP3File(writeTemp(tag + kAudio + v1));
    ASSERT_TRUE(meta.id3 && meta.id3v1);
    EXPECT_EQ(meta.id3v1->track, 9);
    EXPECT_EQ(meta.tech.audioStart, static_cast<uint64_t>(tag.size()));
    EXPECT_EQ(meta.tech.audioLength, static_cast<uint64_t>(kAudio.size()));
    EXPECT_EQ(meta.value(TagKey::title), "Front");
    ASSERT_FALSE(meta.fields.isEmpty());
    EXPECT_EQ(meta.fields.first().source, "ID3v2.3");
    EXPECT_EQ(meta.fields.last().source, "ID3v1");
    EXPECT_EQ(fourCCs(meta), (QStringList{"ID3v2", "audio", "trailer"}));
    EXPECT_EQ(meta.chunks[0].note, "v2.3, 1 frames");
    EXPECT_EQ(meta.chunks[2], (ChunkInfo{"trailer", static_cast<uint64_t>(tag.size() + kAudio.size()), 128, "ID3v1"}));
    EXPECT_TRUE(meta.tech.notes.isEmpty());  // the audio starts right behind the tag
    EXPECT_TRUE(meta.canWrite());
}

TEST(MP3Reader, ApeAndLyricsTrailersAreKeptOutOfTheAudio) {
    const QByteArray trailer = apeTag(2000 - 32, true) + lyrics3Block(100) + id3v1Tag("T", 1);
    const FileMetadata meta = readMP3File(writeTemp(kAudio + trailer));
    EXPECT_TRUE(meta.hasAPE);
    EXPECT_EQ(meta.tech.audioLength, static_cast<uint64_t>(kAudio.size()));
    EXPECT_EQ(meta.warnings, (QStringList{"Lyrics3v2 block found (kept unchanged).",
                                          "APEv2 tag found (kept unchanged; Cadenzo edits ID3)."}));
    ASSERT_EQ(meta.chunks.size(), 2);
    EXPECT_EQ(meta.chunks[1], (ChunkInfo{"trailer", static_cast<uint64_t>(kAudio.size()),
                                         static_cast<uint64_t>(trailer.size()), "APEv2 + ID3v1"}));
    EXPECT_TRUE(meta.canWrite());
}

TEST(MP3Reader, Lyrics3AloneGivesTrailerWithEmptyNote) {
    const FileMetadata meta = readMP3File(writeTemp(kAudio + lyrics3Block(100)));
    ASSERT_EQ(meta.chunks.size(), 2);
    EXPECT_EQ(meta.chunks[1].size, 115u);
    EXPECT_EQ(meta.chunks[1].note, "");
}

TEST(MP3Reader, HeaderClaimingMoreThanTheFileBlocksWriting) {
    // A 10-byte ID3v2 header claiming a 5000-byte body, and nothing else.
    const QByteArray header("ID3\x03\x00\x00\x00\x00\x27\x08", 10);
    const FileMetadata meta = readMP3File(writeTemp(header));
    EXPECT_EQ(meta.tech.audioStart, 5010u);
    EXPECT_EQ(meta.tech.audioLength, 0u);
    EXPECT_EQ(meta.tech.notes, QStringList{"No MPEG audio frame found in the first 256 KB."});
    EXPECT_EQ(fourCCs(meta), (QStringList{"ID3v2", "audio"}));
    EXPECT_EQ(meta.chunks[0].size, 5010u);
    EXPECT_EQ(meta.chunks[1].size, 0u);
    // Whatever the bogus size hides would be dropped by a rewrite.
    EXPECT_FALSE(meta.canWrite());
}

TEST(MP3Reader, SecondTagRightAfterTheFirstBlocksWriting) {
    const QByteArray tag = id3v23Tag(QStringLiteral("One"));
    const FileMetadata meta = readMP3File(writeTemp(tag + id3v23Tag(QStringLiteral("Two")) + kAudio));
    EXPECT_EQ(meta.value(TagKey::title), "One");
    EXPECT_TRUE(
        meta.warnings.contains("This file has a second ID3v2 tag right after the first. Only the first is shown."));
    EXPECT_EQ(meta.writeBlock, "The file has two ID3v2 tags in a row; fix it in a dedicated tag repair tool first.");
    EXPECT_EQ(meta.tech.audioStart, static_cast<uint64_t>(tag.size()));
}

TEST(MP3Reader, OldVersion22TagIsFlaggedForConversion) {
    QByteArray body("TT2\x00\x00\x04\x00Old", 10);
    QByteArray tag("ID3\x02\x00\x00\x00\x00\x00", 9);
    tag.append(static_cast<char>(body.size()));
    const FileMetadata meta = readMP3File(writeTemp(tag + body + kAudio));
    EXPECT_TRUE(meta.warnings.contains("This file has an old ID3v2.2 tag. Saving converts it to ID3v2.3."));
    ASSERT_FALSE(meta.chunks.isEmpty());
    EXPECT_TRUE(meta.chunks[0].note.startsWith("v2.2,"));
    EXPECT_EQ(meta.value(TagKey::title), "Old");
}

TEST(MP3Reader, NoId3v1SearchWhenLessThan128BytesFollowTheTag) {
    // The tag's padding holds "TAG" 128 bytes before the end of the file, but only 50 bytes
    // follow the tag.
    QByteArray tag = id3v23Tag(QStringLiteral("x"), 300);
    const QByteArray audio = kAudio.left(50);
    tag.replace(tag.size() + audio.size() - 128, 3, "TAG");
    const FileMetadata meta = readMP3File(writeTemp(tag + audio));
    EXPECT_FALSE(meta.id3v1.has_value());
    EXPECT_EQ(meta.tech.audioLength, 50u);
}

TEST(MP3Reader, TagOverTheReadLimitBlocksWriting) {
    // A sparse file: a tag of 65 MiB + 1 byte declared, with the audio behind it.
    const int64_t body = 65 * 1024 * 1024 + 1;
    QByteArray header("ID3\x03\x00\x00", 6);
    ByteBuffer::appendSynchsafe(header, body);
    const QString path = writeTemp(header + id3v23Tag("x").mid(10));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(10 + body));
    ASSERT_TRUE(file.seek(10 + body));
    ASSERT_EQ(file.write(kAudio), kAudio.size());
    file.close();

    const FileMetadata meta = readMP3File(path);
    EXPECT_EQ(meta.tech.audioStart, static_cast<uint64_t>(10 + body));
    EXPECT_EQ(meta.tech.codec, "MPEG-1 Layer III");
    EXPECT_FALSE(meta.canWrite());
    EXPECT_TRUE(meta.writeBlock->contains("64 MiB"));
}

TEST(MP3Reader, JunkWithFalseSyncAfterTheTagIsNotTakenForAudio) {
    // Stray bytes between tag and audio, as left by editors that shrank a tag, with a
    // header-looking word in them.
    QByteArray junk(600, '\x55');
    junk.replace(100, 4, QByteArray("\xFF\xE3\x10\xC0", 4));
    const QByteArray tag = id3v23Tag(QStringLiteral("x"));
    const FileMetadata meta = readMP3File(writeTemp(tag + junk + kAudio));
    EXPECT_EQ(meta.tech.audioStart, static_cast<uint64_t>(tag.size()));
    EXPECT_EQ(meta.tech.codec, "MPEG-1 Layer III");
    EXPECT_EQ(meta.tech.notes, QStringList{"600 bytes of non-audio data before the first MPEG frame."});
    EXPECT_DOUBLE_EQ(meta.tech.duration, kAudio.size() * 8.0 / 128000);
}

TEST(MP3Reader, Version24FooterBelongsToTheTag) {
    // An ID3v2.4 tag with a footer: header, one TIT2 frame, footer "3DI".
    QByteArray frame(
        "TIT2\x00\x00\x00\x04\x00\x00\x03"
        "Foo",
        14);
    QByteArray header("ID3\x04\x00\x10", 6);
    ByteBuffer::appendSynchsafe(header, frame.size());
    QByteArray footer = header;
    footer.replace(0, 3, "3DI");
    const QByteArray tag = header + frame + footer;
    const FileMetadata meta = readMP3File(writeTemp(tag + kAudio));
    EXPECT_EQ(meta.tech.audioStart, static_cast<uint64_t>(tag.size()));
    EXPECT_EQ(meta.value(TagKey::title), "Foo");
    EXPECT_TRUE(meta.tech.notes.isEmpty());
    EXPECT_EQ(meta.chunks[0].note, "v2.4, 1 frames");
}

// The reader loads a small piece of the audio region and of the tail first; files whose
// answer lies further in must read exactly as if the whole window and tail had been loaded.
TEST(MP3Reader, FirstFrameBeyondTheFirstPieceIsFound) {
    const QByteArray junk(20000, '\x55');
    const FileMetadata meta = readMP3File(writeTemp(junk + kAudio));
    EXPECT_EQ(meta.tech.codec, "MPEG-1 Layer III");
    EXPECT_EQ(meta.tech.notes, QStringList{"20000 bytes of non-audio data before the first MPEG frame."});
}

TEST(MP3Reader, FalseSyncAtTheEndOfTheFirstPieceIsCheckedAgainstItsSuccessor) {
    // A header-looking word 16,380 bytes in: its successor lies past the first 16 KiB and
    // is junk, so it must not be taken alone.
    QByteArray junk(17000, '\x55');
    junk.replace(16380, 4, QByteArray("\xFF\xFB\x90\x64", 4));
    const FileMetadata meta = readMP3File(writeTemp(junk + kAudio));
    EXPECT_EQ(meta.tech.notes, QStringList{"17000 bytes of non-audio data before the first MPEG frame."});
    EXPECT_DOUBLE_EQ(meta.tech.duration, kAudio.size() * 8.0 / 128000);
}

TEST(MP3Reader, ApeTagInFrontOfALongLyricsBlockIsFound) {
    const QByteArray ape = apeTag(100, true);
    const QByteArray trailer = ape + lyrics3Block(20000) + id3v1Tag("T", 1);
    const FileMetadata meta = readMP3File(writeTemp(kAudio + trailer));
    EXPECT_TRUE(meta.hasAPE);
    EXPECT_EQ(meta.tech.audioLength, static_cast<uint64_t>(kAudio.size()));
    EXPECT_EQ(meta.chunks.last().size, static_cast<uint64_t>(trailer.size()));
}

TEST(MP3Reader, TagLargerThanTheFirstReadIsReadWhole) {
    // 40 KB of padding puts the tag's end, the bytes behind it and the audio past the
    // first bytes read at the start of the file.
    const QByteArray tag = id3v23Tag(QStringLiteral("Big"), 40000);
    const FileMetadata plain = readMP3File(writeTemp(tag + kAudio));
    EXPECT_EQ(plain.value(TagKey::title), "Big");
    EXPECT_EQ(plain.tech.audioStart, static_cast<uint64_t>(tag.size()));
    EXPECT_EQ(plain.tech.codec, "MPEG-1 Layer III");
    EXPECT_TRUE(plain.tech.notes.isEmpty());
    EXPECT_TRUE(plain.canWrite());

    const FileMetadata doubled = readMP3File(writeTemp(tag + id3v23Tag(QStringLiteral("Two")) + kAudio));
    EXPECT_FALSE(doubled.canWrite());
}

// A cover read with its tag is held once: the picture is a view of its frame's bytes, which
// are in turn the bytes read from the file, not copies of them.
TEST(MP3Reader, CoverIsHeldOnceInTheRecord) {
    const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(120000, 'j');
    const QByteArray apic = QByteArray("\0image/jpeg\0\3\0", 14) + jpeg;
    QByteArray body;
    const auto appendFrame = [&body](const char* id, const QByteArray& content) {
        body += QByteArray(id, 4);
        ByteBuffer::appendBE32(body, static_cast<uint32_t>(content.size()));
        body += QByteArray(2, '\0') + content;
    };
    appendFrame("TIT2", QByteArray("\0Cover", 6));
    appendFrame("APIC", apic);
    QByteArray tag("ID3\x03\0\0", 6);
    ByteBuffer::appendSynchsafe(tag, body.size());
    tag += body;
    const FileMetadata meta = readMP3File(writeTemp(tag + kAudio));
    EXPECT_EQ(meta.value(TagKey::title), "Cover");
    ASSERT_TRUE(meta.id3.has_value());
    ASSERT_EQ(meta.id3->frames.size(), 2);
    ASSERT_EQ(meta.pictures.size(), 1);
    EXPECT_EQ(meta.pictures[0].data, jpeg);
    EXPECT_EQ(meta.id3->frames[1].content, apic);
    EXPECT_TRUE(liesWithin(meta.pictures[0].data, meta.id3->frames[1].content));
    EXPECT_EQ(meta.tech.audioStart, static_cast<uint64_t>(tag.size()));
    EXPECT_EQ(meta.tech.codec, "MPEG-1 Layer III");
    EXPECT_TRUE(meta.canWrite());
}

TEST(MP3Reader, MissingFileReadsAsEmpty) {
    FileMetadata meta(QStringLiteral("/nonexistent/x.mp3"), AudioContainer::mp3);
    TagReader::readMP3(meta, FileSource::open(meta.url));
    EXPECT_EQ(meta.tech.audioLength, 0u);
    EXPECT_EQ(meta.tech.notes, QStringList{"No MPEG audio frame found in the first 256 KB."});
}

}  // namespace
