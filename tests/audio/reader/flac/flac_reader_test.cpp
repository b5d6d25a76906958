/*
 * Runs FLACReader on streams built with FLACBuilder and checks the FileMetadata it fills:
 * technical details, the chunk list, the audio range, warnings, Vorbis fields, pictures and
 * whether writing is allowed. readBytes wraps a buffer in an in-memory FileSource. Valid inputs
 * are expected to stay writable. Each BrokenFLAC case must instead set writeBlock to the
 * incomplete-read message and list no chunks. Some tests call FLACReader::blocks directly, to see
 * the walk's prefix and to compare a disk source with a memory source.
 */
#include "audio/reader/flac/flac_reader.h"

#include <gtest/gtest.h>

#include "audio/reader/core/byte_count.h"
#include "audio/reader/core/byte_views.h"
#include "audio/reader/flac/flac_builder.h"
#include "audio/reader/riff/tool_fixtures.h"

using namespace FLACBuilder;

namespace {

// fileSize is set to the buffer length before reading, as the disk-based test does with the real
// file size. The name is only a label, since the bytes come from the buffer.
FileMetadata readBytes(const QByteArray& bytes) {
    FileMetadata meta(QStringLiteral("memory.flac"), AudioContainer::flac);
    meta.tech.fileSize = uint64_t(bytes.size());
    FLACReader::read(meta, FileSource(bytes));
    return meta;
}

// The exact text every BrokenFLAC case expects in writeBlock.
const QString kIncomplete = QStringLiteral("The FLAC metadata could not be read completely.");

}  // namespace

// 441000 samples at 44100 Hz give a duration of 10.0 s. STREAMINFO sits at offset 4, right after
// "fLaC", and its size is the 34-byte body without the header. The audio range is the 7 default
// bytes that file() appends.
TEST(FLACReader, StreamInfoGivesTechnicalDetailsAndAudioRange) {
    const QByteArray md5 = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    const QByteArray bytes =
        file({block(0, streamInfo(44100, 2, 16, 441000, md5)), block(1, QByteArray(10, '\0'), true)});
    const FileMetadata meta = readBytes(bytes);
    EXPECT_EQ(meta.tech.format, "FLAC");
    EXPECT_EQ(meta.tech.codec, "FLAC (lossless)");
    EXPECT_EQ(meta.tech.sampleRate, 44100);
    EXPECT_EQ(meta.tech.channels, 2);
    EXPECT_EQ(meta.tech.bitDepth, 16);
    EXPECT_DOUBLE_EQ(meta.tech.duration, 10.0);
    EXPECT_EQ(meta.tech.notes, QStringList{"Audio MD5 (from the encoder): 00112233445566778899aabbccddeeff"});
    ASSERT_EQ(meta.chunks.size(), 2);
    EXPECT_EQ(meta.chunks[0].fourCC, "STREAMINFO");
    EXPECT_EQ(meta.chunks[0].offset, 4u);
    EXPECT_EQ(meta.chunks[0].size, 34u);
    EXPECT_EQ(meta.chunks[1].fourCC, "PADDING");
    EXPECT_EQ(meta.tech.audioStart, uint64_t(bytes.size() - 7));
    EXPECT_EQ(meta.tech.audioLength, 7u);
    EXPECT_EQ(meta.tech.bitrateKbps, 0);  // 56 bits over 10 s rounds to 0 kbit/s
    EXPECT_TRUE(meta.warnings.isEmpty());
    EXPECT_TRUE(meta.canWrite());
}

// streamInfo is given no MD5 here, so its sixteen zero bytes are written, and the test expects no
// note for them.
TEST(FLACReader, ZeroMD5AddsNoNote) {
    const FileMetadata meta = readBytes(file({block(0, streamInfo(48000, 1, 24, 48000), true)}));
    EXPECT_TRUE(meta.tech.notes.isEmpty());
    EXPECT_EQ(meta.tech.bitDepth, 24);
    EXPECT_EQ(meta.tech.channels, 1);
}

// The 1034-byte tag plus the four marker bytes put STREAMINFO at 1034 + 4 = 1038. The tag's length
// comes back as the walk's prefix.
TEST(FLACReader, LeadingID3TagIsSteppedOver) {
    const QByteArray bytes = id3Padding(1034) + file({block(0, streamInfo(44100, 2, 16, 44100), true)});
    const FileMetadata meta = readBytes(bytes);
    ASSERT_EQ(meta.chunks.size(), 1);
    EXPECT_EQ(meta.chunks[0].offset, 1038u);
    EXPECT_EQ(meta.warnings,
              QStringList{"This FLAC file starts with an ID3v2 tag (not standard). It is kept unchanged."});
    EXPECT_TRUE(meta.canWrite());
    EXPECT_TRUE(meta.fields.isEmpty());  // the tag's frames are not shown
    QStringList warnings;
    // blocks() takes its own warning list, separate from the one in FileMetadata.
    const auto walk = FLACReader::blocks(FileSource(bytes), warnings);
    ASSERT_TRUE(walk.has_value());
    EXPECT_EQ(walk->prefix, 1034u);
}

// Passing {} as audio makes the file end right after a padding block whose last flag is clear. The
// reader still accepts it, with an empty audio range at the file end and no warning.
TEST(FLACReader, LastBlockWithoutFlagEndingAtTheFileEnd) {
    const QByteArray bytes = file({block(0, streamInfo(44100, 2, 16, 44100)), block(1, QByteArray(6, '\0'))}, {});
    const FileMetadata meta = readBytes(bytes);
    EXPECT_EQ(meta.chunks.size(), 2);
    EXPECT_EQ(meta.tech.audioStart, uint64_t(bytes.size()));
    EXPECT_EQ(meta.tech.audioLength, 0u);
    EXPECT_TRUE(meta.warnings.isEmpty());
    EXPECT_TRUE(meta.canWrite());
}

// name becomes the test-name suffix through the generator lambda. warnings is the exact list
// expected, and it may be empty.
struct BrokenCase {
    const char* name;
    QByteArray bytes;
    QStringList warnings;
};

class BrokenFLAC : public testing::TestWithParam<BrokenCase> {};

// Each broken input still gets the format "FLAC" but no chunks and a zero audio length.
TEST_P(BrokenFLAC, BlocksWritingWithoutAListing) {
    const FileMetadata meta = readBytes(GetParam().bytes);
    EXPECT_EQ(meta.writeBlock, kIncomplete);
    EXPECT_TRUE(meta.chunks.isEmpty());
    EXPECT_EQ(meta.warnings, GetParam().warnings);
    EXPECT_EQ(meta.tech.format, "FLAC");
    EXPECT_EQ(meta.tech.audioLength, 0u);
}

// blockPastTheEnd claims 0xFFFFFF bytes over a three-byte body with no audio after it. noMarker
// and empty lack "fLaC" and raise no warning. id3ThenNothing raises the ID3 warning yet still
// blocks writing, because no marker follows the tag.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenFLAC,
    testing::Values(BrokenCase{"blockPastTheEnd",
                               file({block(0, streamInfo(44100, 2, 16, 1)), block(4, "abc", true, 0xFFFFFF)}, {}),
                               {"A FLAC metadata block runs past the end of the file."}},
                    BrokenCase{"noMarker", QByteArray("RIFF....WAVE"), {}}, BrokenCase{"empty", QByteArray(), {}},
                    BrokenCase{"id3ThenNothing",
                               id3Padding(100),
                               {"This FLAC file starts with an ID3v2 tag (not standard). It is kept unchanged."}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each entry splits at its first '=', so "ARTIST=A=B" gives "A=B", and "novalue" gives an empty
// value. meta.vorbis keeps names as stored, while field keys are upper-cased, so "organization"
// becomes ORGANIZATION and maps to publisher. "Custom" gets no TagKey and keeps its spelling as
// the label.
TEST(FLACReader, VorbisComments) {
    const QByteArray comments =
        vorbis("reference libFLAC 1.4.2", {"ARTIST=A=B", "novalue", "organization=Label Co", "title=Song", "Custom=x"});
    const FileMetadata meta = readBytes(file({block(0, streamInfo(44100, 2, 16, 1)), block(4, comments, true)}));
    EXPECT_EQ(meta.vorbisVendor, "reference libFLAC 1.4.2");
    ASSERT_EQ(meta.vorbis.size(), 5);
    EXPECT_EQ(meta.vorbis[0], TextPair("ARTIST", "A=B"));
    EXPECT_EQ(meta.vorbis[1], TextPair("novalue", ""));
    EXPECT_EQ(meta.vorbis[2], TextPair("organization", "Label Co"));  // names as stored
    ASSERT_EQ(meta.fields.size(), 5);
    EXPECT_EQ(meta.fields[2].key, "ORGANIZATION");
    EXPECT_EQ(meta.fields[2].tagKey, TagKey::publisher);
    EXPECT_EQ(meta.fields[2].label, TagKeys::label(TagKey::publisher));
    EXPECT_EQ(meta.fields[4].label, "Custom");
    EXPECT_FALSE(meta.fields[4].tagKey.has_value());
    // Each field has the source "Vorbis", an index equal to its position, and is editable.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(meta.fields[i].source, "Vorbis");
        EXPECT_EQ(meta.fields[i].index, i);
        EXPECT_TRUE(meta.fields[i].editable);
    }
    EXPECT_EQ(meta.value(TagKey::title), "Song");
    EXPECT_EQ(meta.customFields().size(), 2);  // novalue and Custom
}

// The first block declares 1000 comments but holds two. Reading stops at the first missing entry
// and keeps the two. The second block adds the third field, and its vendor replaces the first
// one's.
TEST(FLACReader, VorbisCountLargerThanTheEntriesStopsAtTheFirstMissingOne) {
    const QByteArray first = vorbis("v", {"A=1", "B=2"}, 1000);
    const QByteArray second = vorbis("w", {"C=3"});
    const FileMetadata meta =
        readBytes(file({block(0, streamInfo(44100, 2, 16, 1)), block(4, first), block(4, second, true)}));
    ASSERT_EQ(meta.fields.size(), 3);
    EXPECT_EQ(meta.fields[2].index, 2);  // the index runs across comment blocks
    EXPECT_EQ(meta.vorbisVendor, "w");
}

// Byte 0 is the low byte of the little-endian vendor length, so 6 becomes 0xF0 = 240, far past the
// 21-byte body. The block is still listed and writing stays allowed, but it gives no fields.
TEST(FLACReader, VorbisVendorLengthPastTheBodyIgnoresTheBlock) {
    QByteArray body = vorbis("vendor", {"A=1"});
    body[0] = '\xF0';
    const FileMetadata meta = readBytes(file({block(0, streamInfo(44100, 2, 16, 1)), block(4, body, true)}));
    EXPECT_TRUE(meta.fields.isEmpty());
    EXPECT_EQ(meta.chunks.size(), 2);
    EXPECT_TRUE(meta.canWrite());
}

// The PNG is 8 + 1992 = 2000 bytes. The type-9 block is listed as "TYPE 9" but gives no field. The
// second picture's data length claims 5000, but its block ends after "abcdef". Type 4 is shown as
// "Back cover", followed by the MIME and the file-style size. Picture fields have the source
// "FLAC" and are not editable.
TEST(FLACReader, PicturesAndUnknownBlocks) {
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(1992, 'p');
    const FileMetadata meta = readBytes(
        file({block(0, streamInfo(44100, 2, 16, 1)), block(9, "xx"), block(6, picture(4, "image/png", "Back", png)),
              block(6, picture(3, "image/jpeg", "Cut", "abcdef", 5000), true)}));
    ASSERT_EQ(meta.chunks.size(), 4);
    EXPECT_EQ(meta.chunks[1].fourCC, "TYPE 9");
    EXPECT_EQ(meta.chunks[2].fourCC, "PICTURE");
    ASSERT_EQ(meta.pictures.size(), 2);
    EXPECT_EQ(meta.pictures[0].mime, "image/png");
    EXPECT_EQ(meta.pictures[0].type, 4);
    EXPECT_EQ(meta.pictures[0].description, "Back");
    EXPECT_EQ(meta.pictures[0].data, png);
    EXPECT_EQ(meta.pictures[1].data, "abcdef");  // the declared 5000 bytes are not there
    ASSERT_EQ(meta.fields.size(), 2);
    EXPECT_EQ(meta.fields[0].source, "FLAC");
    EXPECT_EQ(meta.fields[0].key, "PICTURE");
    EXPECT_EQ(meta.fields[0].descriptor, "Back");
    EXPECT_EQ(meta.fields[0].value,
              QString::fromUtf8("Back cover \u00B7 image/png \u00B7 ") + ByteCount::fileStyle(2000));
    EXPECT_FALSE(meta.fields[0].editable);
}

// The record keeps a picture's bytes once: in the block of the layout it was read in.
TEST(FLACReader, PictureBytesStayInTheirBlock) {
    const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(100000, 'j');
    const FileMetadata meta = readBytes(
        file({block(0, streamInfo(44100, 2, 16, 1)), block(6, picture(3, "image/jpeg", "Cover", jpeg), true)}));
    ASSERT_EQ(meta.pictures.size(), 1);
    EXPECT_EQ(meta.pictures[0].data, jpeg);
    // The layout must hold a FLACBlockWalk. Block 0 is STREAMINFO, so the picture block is at
    // index 1.
    const auto* walk = std::get_if<FLACBlockWalk>(&meta.layout);
    ASSERT_NE(walk, nullptr);
    ASSERT_EQ(walk->blocks.size(), 2);
    EXPECT_TRUE(liesWithin(meta.pictures[0].data, walk->blocks[1].data));
}

TEST(FLACReader, ShortPictureBodiesAreOnlyListed) {
    QByteArray body = picture(3, "image/png", "d", "data");
    // The picture header before the data takes 4+4+9+4+1+16+4 = 42 bytes here. Cutting to 31 stops
    // inside the colour-depth field.
    body.truncate(31);
    // The MIME length is big-endian in bytes 4 to 7, so byte 7 is its lowest byte, and 9 becomes
    // 127.
    QByteArray longMime = picture(3, "image/png", "d", "data");
    longMime[7] = '\x7F';  // MIME length far past the body
    const FileMetadata meta =
        readBytes(file({block(0, streamInfo(44100, 2, 16, 1)), block(6, body), block(6, longMime, true)}));
    EXPECT_TRUE(meta.pictures.isEmpty());
    EXPECT_EQ(meta.chunks.size(), 3);
}

// A 40-byte ID3 prefix, a comment block and an empty last padding block, read once from a temp
// file and once from memory. Blocks, audio start and warnings (the ID3 warning in both) must
// match.
TEST(FLACReader, FromAFileOnDiskMatchesTheWalkInMemory) {
    const QByteArray bytes = id3Padding(40) + file({block(0, streamInfo(44100, 2, 16, 1)),
                                                    block(4, vorbis("v", {"TITLE=x"})), block(1, "", true)});
    const QString path = ToolFixtures::writeTemp("walk.flac", bytes);
    QStringList diskWarnings;
    QStringList memoryWarnings;
    const auto disk = FLACReader::blocks(FileSource::open(path), diskWarnings);
    const auto memory = FLACReader::blocks(FileSource(bytes), memoryWarnings);
    ASSERT_TRUE(disk.has_value());
    ASSERT_TRUE(memory.has_value());
    EXPECT_EQ(disk->blocks, memory->blocks);
    EXPECT_EQ(disk->audioStart, memory->audioStart);
    EXPECT_EQ(diskWarnings, memoryWarnings);
}
