// The generated audio files, pinned by their sizes and key bytes, and decoded by FFmpeg to
// the frame counts they are made with.
#include "selftest/audio_fixtures.h"

#include <gtest/gtest.h>

#include <QImage>

#include "selftest/evidence.h"
#include "support/temp_env.h"

namespace {

using namespace TagSelfTest;

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// Linear search by name. A missing name throws, and gtest reports that as a failure of the calling
// test.
const Fixture& fixture(const std::vector<Fixture>& set, const char* name) {
    for (const Fixture& f : set)
        if (f.name == QString::fromUtf8(name)) return f;
    throw std::runtime_error(name);
}

// Reads four bytes at the offset as a little-endian unsigned value, starting from the highest
// byte.
std::uint32_t le32(const QByteArray& bytes, qsizetype at) {
    std::uint32_t value = 0;
    for (int k = 3; k >= 0; --k) value = (value << 8) | std::uint8_t(bytes[at + k]);
    return value;
}

TEST(AudioFixtures, SineSamplesAreTruncatedLittleEndianTwosComplement) {
    // 0, 1026, 2048, 3063 at the defaults; frame 51 lies in the negative half of the wave.
    EXPECT_EQ(pcm(4, 1, 2), hex("0000"
                                "0204"
                                "0008"
                                "f70b"));
    // Frame 51 of mono 16-bit audio starts at 51 × 2 = 102 bytes; at 3 bytes per sample it starts
    // at 153.
    EXPECT_EQ(pcm(52, 1, 2).mid(102, 2), hex("73fc"));    // -909
    EXPECT_EQ(pcm(52, 1, 3).mid(153, 3), hex("1572fc"));  // -232939 in 24 bits
    EXPECT_EQ(pcm(2, 2, 2), hex("0000"
                                "0000"
                                "0204"
                                "0204"));  // every channel the same
    // Zero frames produce no bytes, even with two channels.
    EXPECT_TRUE(pcm(0, 2, 2).isEmpty());
}

TEST(AudioFixtures, WavIsRiffWithFmtExtraChunksAndData) {
    const QByteArray file = wav();
    // The bext coding history below gives the defaults as 44100 Hz, 16-bit stereo. One second is
    // 44100 × 2 × 2 = 176,400 data bytes; with the 44-byte header that makes 176,444, and the RIFF
    // size is the file size minus 8.
    ASSERT_EQ(file.size(), 176444);
    EXPECT_EQ(file.left(4), "RIFF");
    EXPECT_EQ(le32(file, 4), 176436u);
    EXPECT_EQ(file.mid(8, 28), QByteArray("WAVEfmt ") + hex("10000000"
                                                            "0100"
                                                            "0200"
                                                            "44ac0000"
                                                            "10b10200"
                                                            "0400"
                                                            "1000"));
    EXPECT_EQ(file.mid(36, 4), "data");
    EXPECT_EQ(le32(file, 40), 176400u);
    EXPECT_EQ(file, wav());  // the same call gives the same bytes

    const QByteArray empty = wav({.seconds = 0});
    EXPECT_EQ(empty.size(), 44);
    EXPECT_EQ(le32(empty, 40), 0u);

    // An odd extra chunk gets a pad byte its length does not count.
    const QByteArray withOdd = wav({.seconds = 0, .extraChunks = {{QStringLiteral("junk"), QByteArray(3, 'x')}}});
    // The chunk takes 8 header bytes, then 3 data bytes, then 1 pad byte, which pushes the data
    // chunk from 36 to 48.
    EXPECT_EQ(withOdd.mid(36, 12), QByteArray("junk") + hex("03000000") + "xxx" + QByteArray(1, '\0'));
    EXPECT_EQ(withOdd.mid(48, 4), "data");
}

TEST(AudioFixtures, BextCutsTheDescriptionAt256BytesEvenInsideACharacter) {
    const QByteArray body = bext(QString(255, QLatin1Char('a')) + QStringLiteral("é"));
    // The body is 631 bytes whatever the description's length.
    ASSERT_EQ(body.size(), 631);
    // The 255 'a's fill bytes 0 to 254, so byte 255, the last byte of the 256-byte description
    // field, holds only the first half of "é".
    EXPECT_EQ(std::uint8_t(body[255]), 0xC3);  // the first of the two bytes of "é"
    EXPECT_EQ(body.mid(256, 13), QByteArray("Cadenzo Test") + '\0');
    EXPECT_EQ(body.mid(346, 2), hex("0100"));
    // The coding history runs from byte 602 to the end: 631 − 602 = 29 bytes, which is exactly
    // this string.
    EXPECT_EQ(body.mid(602), "A=PCM,F=44100,W=16,M=stereo\r\n");
    EXPECT_EQ(bext(QStringLiteral("short")).size(), 631);
}

TEST(AudioFixtures, AiffHasCommPaddedNameAndBigEndianSamples) {
    const QByteArray file = aiff();
    // 22,050 stereo 16-bit frames are 88,200 bytes. The COMM, NAME and SSND headers before them
    // end at byte 76, giving 88,276.
    ASSERT_EQ(file.size(), 88276);
    EXPECT_EQ(file.left(4), "FORM");
    EXPECT_EQ(file.mid(8, 4), "AIFF");
    EXPECT_EQ(file.mid(12, 26), QByteArray("COMM") + hex("00000012"
                                                         "0002"
                                                         "00005622"
                                                         "0010"
                                                         "400eac44000000000000"));
    // The 13-byte name gets a pad byte so the next chunk, SSND, starts at the even offset 60.
    EXPECT_EQ(file.mid(38, 22), QByteArray("NAME") + hex("0000000d") + "Old AIFF Name" + QByteArray(1, '\0'));
    EXPECT_EQ(file.mid(60, 8), QByteArray("SSND") + hex("00015890"));
    EXPECT_EQ(file.mid(76, 8), hex("0000"
                                   "0000"
                                   "0402"
                                   "0402"));  // frames 0 and 1, big-endian
}

TEST(AudioFixtures, MpegFramesCarryThePaddingBitOnEveryThirdFrame) {
    EXPECT_TRUE(mp3Frames(0).isEmpty());
    // Frame sizes follow from the offsets below: frames 0 and 3 span 418 bytes, and frames 1 and 2
    // span 417. Five frames are 2 × 418 + 3 × 417 = 2087, and forty are 14 × 418 + 26 × 417 =
    // 16,694.
    EXPECT_EQ(mp3Frames(5).size(), 2087);
    const QByteArray frames = mp3Frames(40);
    ASSERT_EQ(frames.size(), 16694);
    EXPECT_EQ(frames.left(5), hex("fffb926400"));
    EXPECT_EQ(frames.mid(418, 5), hex("fffb906425"));  // frame 1: 417 bytes, payload 37
    EXPECT_EQ(frames.mid(835, 5), hex("fffb90644a"));
    EXPECT_EQ(frames.mid(1252, 4), hex("fffb9264"));
}

TEST(AudioFixtures, UnsynchronisationInsertsAZeroAfterFFBeforeZeroOrHighBytes) {
    struct Case {
        const char* content;
        const char* unsynced;
    };
    const Case cases[] = {
        {"ff00", "ff0000"}, {"ffe0", "ff00e0"}, {"ffff", "ff00ff"},
        {"ff01", "ff01"},   {"ffdf", "ffdf"},   {"4100ffe0ff0042", "4100ff00e0ff000042"},
    };
    for (const Case& c : cases) {
        ID3Frame frame;
        frame.id = QStringLiteral("PRIV");
        frame.content = hex(c.content);
        const QByteArray plain = id3Tag(3, {frame});
        const QByteArray tag = id3Tag(3, {frame}, true);
        // Byte 5 is the ID3v2 header's flags byte; unsynchronisation sets its top bit.
        EXPECT_EQ(std::uint8_t(plain[5]), 0x00) << c.content;
        EXPECT_EQ(std::uint8_t(tag[5]), 0x80) << c.content;
        // The frame header keeps the size before unsynchronisation.
        EXPECT_EQ(tag.mid(10, 10), plain.mid(10, 10)) << c.content;
        // The frame data starts after the 10-byte tag header and the 10-byte frame header.
        EXPECT_EQ(tag.mid(20, hex(c.unsynced).size()), hex(c.unsynced)) << c.content;
        const qsizetype body = tag.size() - 10;
        // The tag size is stored synchsafe, 7 bits per byte, and excludes the 10-byte header. This
        // check covers bodies under 2^14 bytes.
        EXPECT_EQ(tag.mid(6, 4), QByteArray(1, '\0') + QByteArray(1, '\0') + char(body >> 7) + char(body & 0x7F))
            << c.content;
        // Both tags end in 64 zero bytes of padding.
        EXPECT_TRUE(tag.endsWith(QByteArray(64, '\0'))) << c.content;
    }
}

TEST(AudioFixtures, FlacHasItsMetadataBlocksThenTheFiller) {
    const QByteArray file = flac();
    // The offsets 42, 89 and 193 checked below are where successive metadata block headers begin.
    ASSERT_EQ(file.size(), 20193);
    EXPECT_EQ(file.left(8), QByteArray("fLaC") + hex("00000022"));
    EXPECT_EQ(file.mid(8, 18), hex("10001000000000000000"
                                   "0ac442f00000ac44"));
    EXPECT_EQ(file.mid(26, 16), QByteArray(16, char(0xAB)));
    EXPECT_EQ(file.mid(42, 4), hex("0400002b"));
    EXPECT_EQ(file.mid(46, 15), hex("0b000000") + "test vendor");
    EXPECT_EQ(file.mid(61, 28), hex("01000000"
                                    "14000000") +
                                    "TITLE=Old FLAC Title");
    EXPECT_EQ(file.mid(89, 4), hex("81000064"));
    EXPECT_EQ(file.mid(193, 4), hex("00070e15"));
}

TEST(AudioFixtures, PngIsOneOpaqueRedPixel) {
    const QByteArray image = png();
    ASSERT_EQ(image.size(), 70);
    const QImage decoded = QImage::fromData(image, "PNG");
    ASSERT_EQ(decoded.size(), QSize(1, 1));
    EXPECT_EQ(decoded.pixel(0, 0), qRgba(255, 0, 0, 255));
}

TEST(AudioFixtures, TheTagRoundTripSetHasItsSizesAndIsTheSameEveryTime) {
    const std::vector<Fixture> set = tagFixtures();
    QStringList names;
    for (const Fixture& f : set) names << f.name;
    // The set is expected in this exact order.
    EXPECT_EQ(names, (QStringList{"Master Test.wav", "Song.mp3", "Unsync.mp3", "Song.aiff", "Song.flac", "Broken.wav",
                                  "Tone.wav"}));
    const QByteArray master = fixture(set, "Master Test.wav").bytes;
    EXPECT_EQ(master.size(), 265328);
    EXPECT_EQ(master.mid(36, 8), QByteArray("bext") + hex("77020000"));  // 631 bytes, then a pad byte
    // The bext body is 631 bytes, an odd length, so a pad byte follows it at 36 + 8 + 631 = 675,
    // and then the smpl chunk begins.
    EXPECT_EQ(master.mid(36 + 8 + 631, 5), QByteArray(1, '\0') + "smpl");
    EXPECT_EQ(master.mid(720, 4), "data");
    // 44,100 frames × 2 channels × 3 bytes = 264,600.
    EXPECT_EQ(le32(master, 724), 264600u);  // 24-bit stereo for one second
    EXPECT_EQ(fixture(set, "Song.aiff").bytes.size(), 88276);
    EXPECT_EQ(fixture(set, "Song.flac").bytes.size(), 20193);
    // Broken.wav is the default WAV with its last 500 bytes cut off (176,444 − 175,944).
    EXPECT_EQ(fixture(set, "Broken.wav").bytes, wav().left(175944));
    // 44 header bytes plus 1,728,000 data bytes; the decode test below expects 288,000 frames,
    // which is 6 bytes per frame.
    EXPECT_EQ(fixture(set, "Tone.wav").bytes.size(), 1728044);

    const QByteArray mp3 = fixture(set, "Song.mp3").bytes;
    const QByteArray v1 = mp3.right(128);
    EXPECT_EQ(v1.left(11), "TAGv1 title");
    EXPECT_EQ(std::uint8_t(v1[127]), 35);
    // The 40 MPEG frames sit directly before the 128-byte ID3v1 tag at the end.
    EXPECT_EQ(mp3.mid(mp3.size() - 128 - 16694, 4), hex("fffb9264"));
    EXPECT_EQ(mp3.left(4), hex("49443304"));  // "ID3", version 4

    const QByteArray unsync = fixture(set, "Unsync.mp3").bytes;
    EXPECT_TRUE(unsync.contains(hex("4100ff00e0ff000042")));
    EXPECT_TRUE(unsync.endsWith(mp3Frames(5)));

    const std::vector<Fixture> again = tagFixtures();
    // A second call must give the same bytes, fixture by fixture.
    for (size_t i = 0; i < set.size(); ++i) EXPECT_EQ(set[i].bytes, again[i].bytes) << set[i].name.toStdString();
}

TEST(AudioFixtures, FFmpegDecodesTheFramesTheFilesAreMadeWith) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("fixtures"));
    const std::vector<Fixture> set = tagFixtures();
    const struct {
        const char* name;
        std::int64_t frames;
    } cases[] = {{"Master Test.wav", 44100}, {"Song.aiff", 22050}, {"Tone.wav", 288000}};
    for (const auto& c : cases) {
        const QString path = folder + QLatin1Char('/') + QString::fromUtf8(c.name);
        writeFixture(path, fixture(set, c.name).bytes);
        // Each fixture is written to disk and decoded. The expected counts are one second at
        // 44,100 Hz for the master and 22,050 frames for the AIFF.
        EXPECT_EQ(Evidence::decodedFrames(path), c.frames) << c.name;
    }
    // A path with no file gives no count rather than zero.
    EXPECT_EQ(Evidence::decodedFrames(folder + QStringLiteral("/missing.wav")), std::nullopt);
}

}  // namespace
