/*
 * Builds small AIFF and AIFF-C files in memory with the IFFBuilder helpers and checks what
 * RIFFReader::read puts into FileMetadata. It covers the technical fields from the COMM chunk, the
 * codec name from its compression type, text chunks turned into tag fields, ID3 chunks, and the
 * cases that block writing. Each file goes through readAiff, which records the file size before
 * reading. The first test also calls RIFFReader::extended80 directly on 10-byte sample-rate
 * values.
 */
#include <gtest/gtest.h>

#include "audio/reader/riff/iff_builder.h"
#include "audio/reader/riff/riff_reader.h"

using namespace IFFBuilder;

namespace {

// Wraps the chunks in a FORM header with the given form type, records the in-memory size as the
// file size and runs the reader in the AIFF dialect; pass "AIFC" to get an AIFF-C file.
FileMetadata readAiff(const QList<QByteArray>& chunks, const QByteArray& formType = "AIFF") {
    FileMetadata meta(QStringLiteral("memory.aiff"), AudioContainer::aiff);
    const QByteArray file = aiff(chunks, formType);
    meta.tech.fileSize = uint64_t(file.size());
    RIFFReader::read(meta, FileSource(file), IFFDialect::aiff);
    return meta;
}

// COMM chunks here get a big-endian size field, like every chunk in these AIFF files.
QByteArray comm(const QByteArray& body) { return chunk("COMM", body, true); }

}  // namespace

TEST(Extended80, ReadsRatesExactly) {
    // Round trip: the builder's integer encoding must read back as exactly the same double for
    // each common rate.
    for (uint32_t rate : {8000u, 22050u, 44100u, 48000u, 96000u, 192000u}) {
        EXPECT_EQ(RIFFReader::extended80(extended80(rate)), double(rate));
    }
    EXPECT_EQ(RIFFReader::extended80(QByteArray::fromHex("400EAC44000000000000")), 44100.0);
    EXPECT_EQ(RIFFReader::extended80(QByteArray::fromHex("C00EAC44000000000000")), -44100.0);
    EXPECT_EQ(RIFFReader::extended80(QByteArray::fromHex("400E0000000000000000")), 0.0);  // zero mantissa
    EXPECT_EQ(RIFFReader::extended80(QByteArray::fromHex("400EAC440000000000")), 0.0);    // nine bytes
}

TEST(AiffChunks, CommonChunkGivesTechnicalDetails) {
    // 88200 frames at 44100 Hz give the 2.0 s duration below; the SSND body is 8 header bytes plus
    // 40 sample bytes, hence the audio length of 48.
    const FileMetadata meta = readAiff({comm(commBody(2, 88200, 24, 44100)), ssndChunk(40)});
    EXPECT_EQ(meta.tech.format, "AIFF");
    EXPECT_EQ(meta.tech.codec, "PCM (big-endian)");
    EXPECT_EQ(meta.tech.channels, 2);
    EXPECT_EQ(meta.tech.bitDepth, 24);
    EXPECT_EQ(meta.tech.sampleRate, 44100);
    EXPECT_DOUBLE_EQ(meta.tech.duration, 2.0);
    // The audio range includes the SSND offset and block-size words.
    EXPECT_EQ(meta.tech.audioStart, meta.chunks[1].offset + 8);
    EXPECT_EQ(meta.tech.audioLength, 48u);
    EXPECT_TRUE(meta.canWrite());
}

struct CompressionCase {
    const char* name;
    QByteArray type;
    QString codec;
};

class AiffCompression : public testing::TestWithParam<CompressionCase> {};

TEST_P(AiffCompression, CodecName) {
    // The compression ID is only appended to the COMM body when one is given, and each case uses
    // the AIFC form type; the builder adds two zero bytes after the ID.
    const FileMetadata meta = readAiff({comm(commBody(1, 100, 16, 22050, GetParam().type)), ssndChunk(10)}, "AIFC");
    EXPECT_EQ(meta.tech.format, "AIFF-C");
    EXPECT_EQ(meta.tech.codec, GetParam().codec);
}

// Upper- and lower-case fl32 map to the same codec name, and a type the reader does not name is
// reported inside quotes.
INSTANTIATE_TEST_SUITE_P(
    Cases, AiffCompression,
    testing::Values(CompressionCase{"none", "NONE", "PCM (big-endian)"},
                    CompressionCase{"sowt", "sowt", "PCM (little-endian)"},
                    CompressionCase{"fl32", "fl32", "32-bit float"}, CompressionCase{"FL32", "FL32", "32-bit float"},
                    CompressionCase{"ulaw", "ulaw", QString::fromUtf8("\u00B5-law")},
                    CompressionCase{"unknown", "abcd", QString::fromUtf8("Compression \u201Cabcd\u201D")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AiffChunks, DamagedSampleRatesGiveNoDuration) {
    // Zero mantissa: rate 0. Exponent 0x7FFF: infinity, not a rate. A tiny exponent: the
    // duration would overflow.
    for (const char* hex : {"400E0000000000000000", "7FFF8000000000000000", "3C038000000000000000"}) {
        // Bytes 8 to 17 of the COMM body hold the 10-byte rate, after two bytes of channels, four
        // of frames and two of bit depth; each case overwrites only that field.
        QByteArray body = commBody(2, 1000, 16, 44100);
        body.replace(8, 10, QByteArray::fromHex(hex));
        const FileMetadata meta = readAiff({comm(body), ssndChunk(10)});
        EXPECT_TRUE(std::isfinite(meta.tech.sampleRate)) << hex;
        EXPECT_TRUE(std::isfinite(meta.tech.duration)) << hex;
        EXPECT_TRUE(std::isfinite(meta.tech.bitrateKbps)) << hex;
    }
    // Besides staying finite, a zero rate must be reported as 0 with a zero duration.
    QByteArray zero = commBody(2, 1000, 16, 44100);
    zero.replace(8, 10, QByteArray::fromHex("400E0000000000000000"));
    const FileMetadata meta = readAiff({comm(zero), ssndChunk(10)});
    EXPECT_EQ(meta.tech.sampleRate, 0);
    EXPECT_EQ(meta.tech.duration, 0);
}

TEST(AiffChunks, ShortCommonChunkIsOnlyListed) {
    // 17 bytes is one short of the 18 that channels, frames, bit depth and rate take, so the chunk
    // is listed but no technical field is filled.
    const FileMetadata meta = readAiff({comm(QByteArray(17, '\x01')), ssndChunk(10)});
    EXPECT_EQ(meta.tech.channels, 0);
    EXPECT_EQ(meta.tech.codec, "");
    EXPECT_EQ(meta.chunks[0].fourCC, "COMM");
}

TEST(AiffChunks, TextChunksBecomeFields) {
    // NAME has zero bytes on both sides of the text, and ANNO appears twice, so five text chunks
    // give five text pairs and five fields in file order.
    const FileMetadata meta =
        readAiff({comm(commBody(1, 10, 16, 8000)), chunk("NAME", QByteArray("\0Title \0", 8), true),
                  chunk("AUTH", "Author", true), chunk("(c) ", "2024 Me", true), chunk("ANNO", "Note one", true),
                  chunk("ANNO", "Note two", true), ssndChunk(10)});
    ASSERT_EQ(meta.aiffText.size(), 5);
    EXPECT_EQ(meta.aiffText[0], TextPair("NAME", "Title "));  // zeros trimmed, blanks kept
    QList<TagField> text;
    for (const TagField& f : meta.fields)
        if (f.source == "AIFF") text << f;
    ASSERT_EQ(text.size(), 5);
    EXPECT_EQ(text[0].tagKey, TagKey::title);
    EXPECT_EQ(text[0].label, "Name");
    EXPECT_EQ(text[1].tagKey, TagKey::artist);
    EXPECT_EQ(text[1].label, "Author");
    EXPECT_EQ(text[2].tagKey, TagKey::copyright);
    EXPECT_EQ(text[3].tagKey, TagKey::comment);
    EXPECT_EQ(text[3].label, "Annotation");
    // The second ANNO keeps index 4 among the AIFF text fields, while value() below returns the
    // first annotation.
    EXPECT_EQ(text[4].index, 4);
    EXPECT_EQ(meta.value(TagKey::comment), "Note one");
    // chunks[1] is the NAME chunk, right after COMM.
    EXPECT_EQ(meta.chunks[1].note, "text");
    EXPECT_TRUE(meta.canWrite());
}

TEST(AiffChunks, ID3ChunkAndDuplicates) {
    // An ID3 chunk placed after SSND is still found and its title becomes the tag value.
    const FileMetadata one =
        readAiff({comm(commBody(1, 10, 16, 8000)), ssndChunk(10), chunk("ID3 ", id3Tag("Id3 title"), true)});
    EXPECT_EQ(one.value(TagKey::title), "Id3 title");
    EXPECT_TRUE(one.canWrite());
    // Two ID3 chunks, one on each side of SSND, make canWrite false, and the block message names
    // the duplicate.
    const FileMetadata two = readAiff({comm(commBody(1, 10, 16, 8000)), chunk("ID3 ", id3Tag("A"), true), ssndChunk(10),
                                       chunk("ID3 ", id3Tag("B"), true)});
    EXPECT_FALSE(two.canWrite());
    EXPECT_TRUE(two.writeBlock->contains("more than one ID3 chunk"));
}

TEST(AiffChunks, OversizedTextChunkBlocksWriting) {
    // One byte over 16 MiB: the chunk is not loaded, so no text pair is kept, and its odd size
    // means the builder adds a pad byte after it.
    const QByteArray big(16 * 1024 * 1024 + 1, 'x');
    const FileMetadata meta = readAiff({comm(commBody(1, 10, 16, 8000)), chunk("ANNO", big, true), ssndChunk(10)});
    EXPECT_TRUE(meta.aiffText.isEmpty());
    ASSERT_FALSE(meta.canWrite());
    EXPECT_EQ(meta.writeBlock,
              QString::fromUtf8("Chunk \u201CANNO\u201D is too large for Cadenzo to read (over 16 MiB), "
                                "so writing could lose its tags."));
    // The chunk after it is still found at its padded offset.
    EXPECT_EQ(meta.chunks.last().fourCC, "SSND");
    // Exactly one warning is expected for the whole file.
    EXPECT_TRUE(meta.warnings.size() == 1) << meta.warnings.join('\n').toStdString();
}
