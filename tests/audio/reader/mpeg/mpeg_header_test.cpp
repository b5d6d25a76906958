/*
 * Tests MPEGHeader::parse on a table of valid four-byte headers and on a list of rejected ones,
 * then MPEGHeader::analyseWindow on hand-built frame streams. The analyse tests cover finding the
 * first real frame behind junk and false sync words. They also cover how Xing, LAME Info and VBRI
 * headers in the first frame set the duration, the bitrate, the VBR flag and the notes. The region
 * length defaults to the window size; tests pass a larger one where the average bitrate depends on
 * it.
 */
#include "audio/reader/mpeg/mpeg_header.h"

#include <gtest/gtest.h>

#include <cmath>

#include "audio/reader/core/byte_buffer.h"
#include "mpeg_fixtures.h"

using mpegfixtures::frame;
using mpegfixtures::frames;
using mpegfixtures::mpeg1Frame;

namespace {

// Expected values for one header: version as 1, 2 or 2.5, bitrate in kbit/s, channels 1 or 2, and
// length in bytes including the 4 header bytes.
struct HeaderCase {
    const char* name;
    uint8_t b1, b2, b3;
    double version;
    int layer, bitrate, sampleRate, padding, channels, length, samples;
};

// Lengths worked out by hand from the bit rate and sample rate, truncating.
const HeaderCase kHeaders[] = {
    {"mpeg1_l3_128k_44k", 0xFB, 0x90, 0x64, 1, 3, 128, 44100, 0, 2, 417, 1152},
    {"mpeg1_l3_padded", 0xFB, 0x92, 0x64, 1, 3, 128, 44100, 1, 2, 418, 1152},
    {"mpeg1_l3_mono_320k_48k", 0xFB, 0xE4, 0xC0, 1, 3, 320, 48000, 0, 1, 960, 1152},
    {"mpeg2_l3_64k_22k", 0xF3, 0x80, 0x44, 2, 3, 64, 22050, 0, 2, 208, 576},
    {"mpeg25_l3_8k_11k_mono", 0xE3, 0x10, 0xC0, 2.5, 3, 8, 11025, 0, 1, 52, 576},
    {"mpeg1_l1_288k", 0xFF, 0x90, 0x00, 1, 1, 288, 44100, 0, 2, 312, 384},
    {"mpeg1_l2_160k", 0xFD, 0x90, 0x00, 1, 2, 160, 44100, 0, 2, 522, 1152},
    {"mpeg2_l2_160k_24k", 0xF5, 0xE4, 0x00, 2, 2, 160, 24000, 0, 2, 960, 1152},
    {"mpeg2_l1_256k_16k", 0xF7, 0xE8, 0x00, 2, 1, 256, 16000, 0, 2, 768, 384},
};

class HeaderParse : public testing::TestWithParam<HeaderCase> {};

// Lengths follow the standard formulas plus padding: 144000 × kbps / rate for layer II and MPEG-1
// layer III, 72000 × kbps / rate for MPEG-2 and 2.5 layer III, and 4 × (12000 × kbps / rate) for
// layer I. For example, 144000 × 128 / 44100 = 417.96 truncates to 417, and 418 when padded.
TEST_P(HeaderParse, DecodesEveryField) {
    const HeaderCase& c = GetParam();
    const auto f = MPEGHeader::parse(0xFF, c.b1, c.b2, c.b3);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->version, c.version);
    EXPECT_EQ(f->layer, c.layer);
    EXPECT_EQ(f->bitrate, c.bitrate);
    EXPECT_EQ(f->sampleRate, c.sampleRate);
    EXPECT_EQ(f->padding, c.padding);
    EXPECT_EQ(f->channels, c.channels);
    EXPECT_EQ(f->length, c.length);
    EXPECT_EQ(f->samples, c.samples);
}

INSTANTIATE_TEST_SUITE_P(Table, HeaderParse, testing::ValuesIn(kHeaders),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HeaderParse, RejectsReservedAndFreeFormat) {
    struct Bad {
        uint8_t b0, b1, b2;
        const char* why;
    };
    const Bad bad[] = {
        {0xFE, 0xFB, 0x90, "no sync in byte 0"},    {0xFF, 0xDF, 0x90, "only 10 sync bits"},
        {0xFF, 0xEB, 0x90, "reserved version"},     {0xFF, 0xF9, 0x90, "reserved layer"},
        {0xFF, 0xFB, 0x00, "free format"},          {0xFF, 0xFB, 0xF0, "bit rate index 15"},
        {0xFF, 0xFB, 0x9C, "reserved sample rate"},
    };
    // The fourth byte is zero for every entry, so the rejection has to come from the first three.
    for (const Bad& b : bad) EXPECT_FALSE(MPEGHeader::parse(b.b0, b.b1, b.b2, 0)) << b.why;
}

// Runs analyseWindow on a fresh TechInfo; without regionLength the region is exactly the window.
TechInfo analyse(const QByteArray& window, std::optional<uint64_t> regionLength = std::nullopt) {
    TechInfo tech;
    MPEGHeader::analyseWindow(window, regionLength.value_or(static_cast<uint64_t>(window.size())), tech);
    return tech;
}

QByteArray be32(uint32_t value) {
    QByteArray bytes;
    ByteBuffer::appendBE32(bytes, value);
    return bytes;
}

// Payload of a first frame carrying a Xing/Info tag after `sideInfo` bytes.
QByteArray xingBody(const char* id, uint32_t flags, uint32_t frameCount, int sideInfo = 32) {
    // The default 32 bytes of side information is the MPEG-1 stereo size, which puts the tag 36
    // bytes into the frame after the 4-byte header.
    return QByteArray(sideInfo, '\0') + id + be32(flags) + be32(frameCount);
}

TEST(Analyse, ConstantBitrateStreamFromItsFirstByte) {
    const TechInfo tech = analyse(frames(0xFB, 0x90, 0x64, 100));
    EXPECT_EQ(tech.codec, "MPEG-1 Layer III");
    EXPECT_EQ(tech.sampleRate, 44100);
    EXPECT_EQ(tech.channels, 2);
    EXPECT_EQ(tech.bitrateKbps, 128);
    EXPECT_FALSE(tech.vbr);
    EXPECT_TRUE(tech.notes.isEmpty());
    EXPECT_DOUBLE_EQ(tech.duration, 41700.0 * 8 / 128000);
}

TEST(Analyse, SkipsFalseSyncWordsBeforeTheFirstRealFrame) {
    // A header-looking word with nothing valid where its successor would be.
    QByteArray junk(417 * 3, 'j');
    junk.replace(10, 4, QByteArray("\xFF\xFB\x90\x64", 4));
    // A header-looking word whose "successor" is a valid header of another version and
    // sample rate, as can happen inside pictures: a real stream never switches those.
    junk.replace(700, 208, frame(0xF3, 0x80, 0x44));
    // This word sits right behind the 208-byte MPEG-2 frame placed at 700, so it is that frame's
    // successor.
    junk.replace(908, 4, QByteArray("\xFF\xFB\x90\x64", 4));
    const TechInfo tech = analyse(junk + frames(0xFB, 0x90, 0x64, 10));
    EXPECT_EQ(tech.codec, "MPEG-1 Layer III");
    ASSERT_EQ(tech.notes.size(), 1);
    // 1251 = 417 × 3, so the whole junk block is skipped, and the duration counts only the 10 real
    // frames.
    EXPECT_EQ(tech.notes[0], "1251 bytes of non-audio data before the first MPEG frame.");
    EXPECT_DOUBLE_EQ(tech.duration, 4170.0 * 8 / 128000);
}

TEST(Analyse, FrameWhoseSuccessorIsOutsideTheWindowIsTakenAlone) {
    // The window is 420 bytes long, so the successor that would start at 20 + 417 = 437 lies
    // outside it.
    QByteArray bytes = QByteArray(20, 'x') + mpeg1Frame().left(400);
    const TechInfo tech = analyse(bytes);
    EXPECT_EQ(tech.codec, "MPEG-1 Layer III");
    EXPECT_EQ(tech.notes, QStringList{"20 bytes of non-audio data before the first MPEG frame."});
}

TEST(Analyse, NothingFoundInShortOrEmptyRegions) {
    // An empty window, three bytes too short to hold a header, and 5000 bytes of 0xFF.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("\xFF\xFB\x90", 3), QByteArray(5000, '\xFF')}) {
        const TechInfo tech = analyse(bytes);
        EXPECT_EQ(tech.notes, QStringList{"No MPEG audio frame found in the first 256 KB."});
        EXPECT_TRUE(tech.codec.isEmpty());
        EXPECT_EQ(tech.duration, 0);
    }
}

TEST(Analyse, XingFrameCountGivesDurationAndAverageBitrate) {
    // Flags 0x0F include the frame-count bit (bit 0), so the 1000 frames give the duration.
    const QByteArray first = mpeg1Frame(xingBody("Xing", 0x0F, 1000));
    // 1000 frames of 1152 samples at 44.1 kHz: 26.1224 s; 3,265,306 bytes in that time
    // make 1000 kbit/s.
    const TechInfo tech = analyse(first + frames(0xFB, 0x90, 0x64, 5), 3265306);
    EXPECT_TRUE(tech.vbr);
    EXPECT_EQ(tech.notes, QStringList{"VBR (Xing header)"});
    EXPECT_NEAR(tech.duration, 26.1224, 1e-4);
    EXPECT_EQ(tech.bitrateKbps, 1000);
}

TEST(Analyse, InfoHeaderIsConstantBitrate) {
    // An Info frame count of 441 gives 441 × 1152 / 44100 = 11.52 s, while vbr stays false.
    const TechInfo tech = analyse(mpeg1Frame(xingBody("Info", 0x01, 441)) + frames(0xFB, 0x90, 0x64, 3));
    EXPECT_FALSE(tech.vbr);
    EXPECT_EQ(tech.notes, QStringList{"CBR (LAME Info header)"});
    EXPECT_NEAR(tech.duration, 441 * 1152 / 44100.0, 1e-9);
}

TEST(Analyse, XingWithoutFrameCountFallsBackToFirstFrameBitrate) {
    // Flags 0x0E leave the frame-count bit clear, so the duration comes from the 1668-byte window
    // at the first frame's 128 kbit/s.
    const TechInfo tech = analyse(mpeg1Frame(xingBody("Xing", 0x0E, 1000)) + frames(0xFB, 0x90, 0x64, 3));
    EXPECT_TRUE(tech.vbr);
    EXPECT_EQ(tech.bitrateKbps, 128);
    EXPECT_DOUBLE_EQ(tech.duration, 417.0 * 4 * 8 / 128000);
}

TEST(Analyse, XingTagPositionFollowsVersionAndChannels) {
    // MPEG-2 single channel: 9 bytes of side information, so the tag is 13 bytes in.
    const QByteArray mono = frame(0xF3, 0x80, 0xC4, xingBody("Xing", 1, 100, 9));
    const TechInfo found = analyse(mono + frames(0xF3, 0x80, 0xC4, 3));
    EXPECT_EQ(found.notes, QStringList{"VBR (Xing header)"});
    EXPECT_NEAR(found.duration, 100 * 576 / 22050.0, 1e-9);
    // The same tag at the stereo position of MPEG-1 is not looked at in an MPEG-2 mono frame.
    const QByteArray misplaced = frame(0xF3, 0x80, 0xC4, xingBody("Xing", 1, 100, 32));
    EXPECT_TRUE(analyse(misplaced + frames(0xF3, 0x80, 0xC4, 3)).notes.isEmpty());
}

// The 4 header bytes plus 32 zero bytes put VBRI at offset 36; its 32-bit frame count comes after
// 6 bytes of version, delay and quality and a 4-byte byte count.
TEST(Analyse, VbriHeaderAt36BytesIntoTheFrame) {
    QByteArray body(32, '\0');
    body += "VBRI";
    body += QByteArray("\x00\x01\x00\x00\x00\x4B", 6);  // version, delay, quality
    body += be32(123456);                               // byte count
    body += be32(500);                                  // frame count
    const TechInfo tech = analyse(mpeg1Frame(body) + frames(0xFB, 0x90, 0x64, 3));
    EXPECT_TRUE(tech.vbr);
    EXPECT_EQ(tech.notes, QStringList{"VBR (Fraunhofer VBRI header)"});
    EXPECT_NEAR(tech.duration, 500 * 1152 / 44100.0, 1e-9);
}

TEST(Analyse, TruncatedVbriIsIgnored) {
    // Cutting the frame to 50 bytes ends it just before the frame count at offsets 50 to 53, so
    // the stream reads as plain 128 kbit/s with no note.
    const QByteArray cut = mpeg1Frame(QByteArray(32, '\0') + "VBRI").left(50);
    const TechInfo tech = analyse(cut);
    EXPECT_FALSE(tech.vbr);
    EXPECT_TRUE(tech.notes.isEmpty());
    EXPECT_EQ(tech.bitrateKbps, 128);
}

TEST(Analyse, HugeFrameCountsStayFinite) {
    // The largest 32-bit frame count against a 1-byte region gives more than 100 million seconds
    // and a near-zero bitrate; both must stay finite.
    const TechInfo tech = analyse(mpeg1Frame(xingBody("Xing", 1, 0xFFFFFFFFU)) + mpeg1Frame(), 1);
    EXPECT_TRUE(std::isfinite(tech.duration));
    EXPECT_TRUE(std::isfinite(tech.bitrateKbps));
    EXPECT_GT(tech.duration, 0);
}

}  // namespace
