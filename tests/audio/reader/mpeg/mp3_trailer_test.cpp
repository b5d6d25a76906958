/*
 * Checks how findTrailer peels ID3v1, Lyrics3v2 and APEv2 blocks off the end of an MP3 file, given
 * the tail bytes, the file size and where the audio starts. A table of layouts runs through one
 * parameterised test, and the remaining tests show that blocks whose size fields exceed the tail,
 * the audio region or 32 bits stay in the audio.
 */
#include "audio/reader/mpeg/mp3_trailer.h"

#include <gtest/gtest.h>

#include "mpeg_fixtures.h"

using namespace mpegfixtures;

namespace {

// Audio bytes stand in as 'a'; the tag layout under test follows them.
struct TrailerCase {
    const char* name;
    QByteArray trailer;
    int64_t trailerBytes;  // bytes peeled off the end
    bool id3v1;
    // Length of the whole Lyrics3v2 block, including its 6-digit size field and LYRICS200 marker;
    // 0 when there is none.
    int64_t lyrics3;
    bool ape;
};

// Expected sizes follow the fixtures: lyrics3Block(n) is n + 15 bytes, apeTag(n, true) is n + 64
// and apeTag(n, false) is n + 32. For example, apeTag(64, true) + lyrics3Block(40) + ID3v1 gives
// 128 + 55 + 128.
std::vector<TrailerCase> trailerCases() {
    const QByteArray v1 = id3v1Tag(QStringLiteral("Title"), 3);
    return {
        {"nothing", {}, 0, false, 0, false},
        {"id3v1", v1, 128, true, 0, false},
        {"lyrics3_before_id3v1", lyrics3Block(100) + v1, 128 + 115, true, 115, false},
        {"lyrics3_alone", lyrics3Block(100), 115, false, 115, false},
        {"ape_with_header_and_id3v1", apeTag(2000 - 32, true) + v1, 128 + 2032, true, 0, true},
        {"ape_without_header", apeTag(500, false), 532, false, 0, true},
        {"ape_lyrics3_id3v1", apeTag(64, true) + lyrics3Block(40) + v1, 128 + 55 + 128, true, 55, true},
        // Damaged blocks are not recognised and stay in the audio.
        {"lyrics3_size_not_digits", QByteArray("LYRICSBEGINxx") + "00 13" + "x" + "LYRICS200", 0, false, 0, false},
        {"lyrics3_negative_size", QByteArray("LYRICSBEGIN") + "-00011" + "LYRICS200", 0, false, 0, false},
        {"id3v1_not_tag", QByteArray(128, 'T'), 0, false, 0, false},
    };
}

class Trailer : public testing::TestWithParam<TrailerCase> {};

TEST_P(Trailer, PeelsBlocksFromTheEnd) {
    const TrailerCase& c = GetParam();
    const QByteArray audio(4000, 'a');
    const QByteArray file = audio + c.trailer;
    const Mp3Trailer t = findTrailer(file, file.size(), 0);
    EXPECT_EQ(t.audioEnd, file.size() - c.trailerBytes);
    EXPECT_EQ(t.id3v1.has_value(), c.id3v1);
    EXPECT_EQ(t.lyrics3Length, c.lyrics3);
    EXPECT_EQ(t.hasAPE, c.ape);
}

INSTANTIATE_TEST_SUITE_P(Table, Trailer, testing::ValuesIn(trailerCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Trailer, ApeLargerThanTheAudioRegionIsIgnored) {
    const QByteArray ape = apeTag(3000, true);
    const QByteArray file = QByteArray(100, 'a') + ape;
    // The tag claims 3032 + 32 bytes, but the audio region (behind a 1000-byte ID3v2 tag) is shorter.
    const Mp3Trailer t = findTrailer(file, 1000 + file.size(), 1000 + 200);
    EXPECT_FALSE(t.hasAPE);
    EXPECT_EQ(t.audioEnd, 1000 + file.size());
}

TEST(Trailer, ApeSizeFieldNearFourGigabytesDoesNotWrap) {
    QByteArray ape = apeTag(0, true);
    // Bytes 12 to 15 of the 32-byte footer are its little-endian size field; setting all four to
    // 0xFF makes it the largest 32-bit value.
    ape[ape.size() - 20] = '\xFF';
    ape[ape.size() - 19] = '\xFF';
    ape[ape.size() - 18] = '\xFF';
    ape[ape.size() - 17] = '\xFF';
    const QByteArray file = QByteArray(100, 'a') + ape;
    const Mp3Trailer t = findTrailer(file, file.size(), 0);
    EXPECT_FALSE(t.hasAPE);
    EXPECT_EQ(t.audioEnd, file.size());
}

TEST(Trailer, Lyrics3LargerThanTheTailIsIgnored) {
    const QByteArray file = QByteArray("999999LYRICS200");
    // The size field claims 999999 bytes in front of the marker, but the tail holds only these 15
    // bytes.
    const Mp3Trailer t = findTrailer(file, 1000000, 0);
    EXPECT_EQ(t.lyrics3Length, 0);
    EXPECT_EQ(t.audioEnd, 1000000);
}

TEST(Trailer, EmptyTailFindsNothing) {
    const Mp3Trailer t = findTrailer({}, 5000, 10);
    EXPECT_EQ(t.audioEnd, 5000);
    EXPECT_FALSE(t.id3v1 || t.hasAPE || t.lyrics3Length);
}

}  // namespace
