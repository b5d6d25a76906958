#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "checks/loudness/analyze.h"

using test_signals::analyze;
using test_signals::Segment;
using test_signals::sineSegments;

namespace {

struct ReferenceCase {
    const char* name;
    std::vector<Segment> segments;
    double expected;
};

class Tech3341 : public ::testing::TestWithParam<ReferenceCase> {};
class Tech3342 : public ::testing::TestWithParam<ReferenceCase> {};

std::string caseName(const ::testing::TestParamInfo<ReferenceCase>& info) { return info.param.name; }

}  // namespace

// EBU Tech 3341 cases 1-5: stereo 1 kHz sines, integrated -23.0 LUFS within 0.1 LU
// (case 2 at -33). Gating must drop the quiet parts of cases 3 to 5.
TEST_P(Tech3341, IntegratedLoudness) {
    const auto& c = GetParam();
    const LoudnessReport r = analyze(sineSegments(2, 48000, 1000, c.segments), 48000);
    EXPECT_NEAR(r.integrated, c.expected, 0.1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Tech3341,
    ::testing::Values(ReferenceCase{"case1", {{20, -23}}, -23}, ReferenceCase{"case2", {{20, -33}}, -33},
                      ReferenceCase{"case3", {{10, -36}, {60, -23}, {10, -36}}, -23},
                      ReferenceCase{"case4", {{10, -72}, {10, -36}, {60, -23}, {10, -36}, {10, -72}}, -23},
                      ReferenceCase{"case5", {{20, -26}, {20.1, -20}, {20, -26}}, -23}),
    caseName);

// EBU Tech 3342 cases 1-4: loudness range 10, 5, 20 and 15 LU within 1 LU.
TEST_P(Tech3342, LoudnessRange) {
    const auto& c = GetParam();
    const LoudnessReport r = analyze(sineSegments(2, 48000, 1000, c.segments), 48000);
    EXPECT_NEAR(r.range, c.expected, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Tech3342,
                         ::testing::Values(ReferenceCase{"case1", {{20, -20}, {20, -30}}, 10},
                                           ReferenceCase{"case2", {{20, -20}, {20, -15}}, 5},
                                           ReferenceCase{"case3", {{20, -40}, {20, -20}}, 20},
                                           ReferenceCase{
                                               "case4", {{20, -50}, {20, -35}, {20, -20}, {20, -35}, {20, -50}}, 15}),
                         caseName);

namespace {

struct TruePeakCase {
    const char* name;
    double rate;
    double amplitude;
    double phaseDegrees;
    double expectedDbtp;
};

class TruePeak : public ::testing::TestWithParam<TruePeakCase> {};

}  // namespace

// A 12 kHz sine sampled at 48 kHz at 45 degrees never hits its crest: the samples are at
// 0.707 of the peak and only the oversampled signal shows it. Tolerance +0.2 / -0.4 dB.
TEST_P(TruePeak, OversamplingFindsTheInterSamplePeak) {
    const auto& c = GetParam();
    const double level = 20 * std::log10(c.amplitude);
    const auto audio = sineSegments(2, c.rate, 12000, {{1.0, level}}, c.phaseDegrees * std::numbers::pi / 180);
    const LoudnessReport r = analyze(audio, c.rate);
    EXPECT_LE(r.truePeak, c.expectedDbtp + 0.2);
    EXPECT_GE(r.truePeak, c.expectedDbtp - 0.4);
    EXPECT_GE(r.truePeak, r.samplePeak);
}

INSTANTIATE_TEST_SUITE_P(Cases, TruePeak,
                         ::testing::Values(TruePeakCase{"half_scale_0deg", 48000, 0.5, 0, -6.02},
                                           TruePeakCase{"half_scale_45deg", 48000, 0.5, 45, -6.02},
                                           TruePeakCase{"over_full_scale_45deg", 48000, 1.414, 45, 3.01},
                                           TruePeakCase{"half_scale_45deg_44k1", 44100, 0.5, 45, -6.02},
                                           TruePeakCase{"half_scale_45deg_96k", 96000, 0.5, 45, -6.02}),
                         [](const auto& info) { return std::string(info.param.name); });

// At 45 degrees the samples themselves stay 3 dB below the crest.
TEST(TruePeak, SamplePeakMissesTheCrestAt45Degrees) {
    const auto audio = sineSegments(1, 48000, 12000, {{1.0, 20 * std::log10(0.5)}}, std::numbers::pi / 4);
    const LoudnessReport r = analyze(audio, 48000);
    EXPECT_NEAR(r.samplePeak, -6.02 - 3.01, 0.01);
}

// The -23 dBFS stereo sine of 6 s at 48 kHz: 60 sub-blocks, 57 blocks of 400 ms and 31 of
// 3 s; about -22.99 LUFS, range 0, and the sample peak reported as the true peak because
// the oversampled peak stays just below it.
TEST(LoudnessAnalyzer, SixSecondSineAtMinus23) {
    const double rate = 48000;
    auto audio = sineSegments(2, rate, 1000, {{6.0, 20 * std::log10(0.0707945784384138)}});
    // 24-bit quantisation, as in a file.
    for (auto& ch : audio)
        for (float& v : ch) v = float(std::round(double(v) * 8388608.0) / 8388608.0);
    LoudnessAnalyzer analyzer(rate, 2);
    test_signals::feed(analyzer, audio, 48000);
    EXPECT_EQ(analyzer.subBlocks().count(), 60);
    EXPECT_EQ(LoudnessMeter::blockLoudness(analyzer.subBlocks(), 4, {1, 1}).count(), 57);
    EXPECT_EQ(LoudnessMeter::blockLoudness(analyzer.subBlocks(), 30, {1, 1}).count(), 31);
    const LoudnessReport r = analyzer.report();
    EXPECT_NEAR(r.integrated, -22.99, 0.02);
    EXPECT_EQ(r.range, 0);
    EXPECT_NEAR(r.samplePeak, -23.0, 0.01);
    EXPECT_EQ(r.truePeak, r.samplePeak);
    EXPECT_DOUBLE_EQ(r.duration, 6.0);
}

// Sub-blocks of 4410 frames at 44.1 kHz may be split across reads of any size and still
// count once, with the same sums.
TEST(LoudnessAnalyzer, SubBlocksSpanReads) {
    const double rate = 44100;
    const auto audio = test_signals::musicLike(2, rate, 5.05, 3);
    LoudnessAnalyzer whole(rate, 2);
    test_signals::feed(whole, audio, 1 << 30);
    EXPECT_EQ(LoudnessAnalyzer::subBlockFrames(rate), 4410);
    ASSERT_EQ(whole.subBlocks().count(), 50);
    for (int64_t chunk : {1, 1000, 4409, 4411, 44100}) {
        LoudnessAnalyzer pieces(rate, 2);
        test_signals::feed(pieces, audio, chunk);
        ASSERT_EQ(pieces.subBlocks().count(), 50) << chunk;
        for (size_t i = 0; i < whole.subBlocks().sums.size(); ++i)
            EXPECT_NEAR(pieces.subBlocks().sums[i], whole.subBlocks().sums[i], 1e-9 * whole.subBlocks().sums[i])
                << chunk;
        const LoudnessReport a = pieces.report(), b = whole.report();
        EXPECT_NEAR(a.integrated, b.integrated, 1e-9);
        EXPECT_EQ(a.samplePeak, b.samplePeak);
        EXPECT_EQ(a.truePeak, b.truePeak) << chunk;
        EXPECT_EQ(a.duration, b.duration);
    }
}

TEST(LoudnessAnalyzer, SubBlockLengthIsRoundedAndAtLeastOne) {
    EXPECT_EQ(LoudnessAnalyzer::subBlockFrames(48000), 4800);
    EXPECT_EQ(LoudnessAnalyzer::subBlockFrames(44100), 4410);
    EXPECT_EQ(LoudnessAnalyzer::subBlockFrames(22050), 2205);
    EXPECT_EQ(LoudnessAnalyzer::subBlockFrames(11025), 1103);  // 1102.5 rounds up
    EXPECT_EQ(LoudnessAnalyzer::subBlockFrames(4), 1);
}

namespace {

struct ChannelCase {
    const char* name;
    int channels;
    int active;       // the only channel holding the sine
    double offsetLu;  // loudness relative to the same sine on one channel of weight 1
};

class ChannelWeighting : public ::testing::TestWithParam<ChannelCase> {};

}  // namespace

TEST_P(ChannelWeighting, WeighsEachChannel) {
    const auto& c = GetParam();
    const double rate = 48000;
    const auto sine = sineSegments(1, rate, 1000, {{2.0, -20}})[0];
    const double reference = analyze({sine}, rate).integrated;
    test_signals::Planar audio = test_signals::silence(c.channels, int64_t(sine.size()));
    audio[size_t(c.active)] = sine;
    const LoudnessReport r = analyze(audio, rate);
    if (std::isinf(c.offsetLu)) {
        EXPECT_EQ(r.integrated, -99);          // the LFE does not count...
        EXPECT_NEAR(r.samplePeak, -20, 0.01);  // ...but its peak does
    } else {
        EXPECT_NEAR(r.integrated, reference + c.offsetLu, 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ChannelWeighting,
                         ::testing::Values(ChannelCase{"five_left", 5, 0, 0},
                                           ChannelCase{"five_left_surround", 5, 3, 10 * std::log10(1.41)},
                                           ChannelCase{"five_right_surround", 5, 4, 10 * std::log10(1.41)},
                                           ChannelCase{"six_centre", 6, 2, 0}, ChannelCase{"six_lfe", 6, 3, -INFINITY},
                                           ChannelCase{"six_right_surround", 6, 5, 10 * std::log10(1.41)},
                                           ChannelCase{"seven_fourth", 7, 3, 0}, ChannelCase{"seven_last", 7, 6, 0},
                                           ChannelCase{"eight_fourth", 8, 3, 0}, ChannelCase{"eight_last", 8, 7, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// 176 kHz and above are not oversampled: the true peak is the sample peak even at 45 degrees.
TEST(LoudnessAnalyzer, HighRatesAreOversampledLessOrNotAtAll) {
    EXPECT_EQ(LoudnessAnalyzer(96000, 2).oversampling(), 2);
    EXPECT_EQ(LoudnessAnalyzer(192000, 2).oversampling(), 1);
    const auto audio = sineSegments(2, 192000, 48000, {{0.5, -6.02}}, std::numbers::pi / 4);
    const LoudnessReport r = analyze(audio, 192000);
    EXPECT_EQ(r.truePeak, r.samplePeak);
    EXPECT_NEAR(r.samplePeak, -6.02 - 3.01, 0.01);
}

TEST(LoudnessAnalyzer, SilenceAndShortAudio) {
    const LoudnessReport silent = analyze(test_signals::silence(2, 96000), 48000);
    EXPECT_EQ(silent, (LoudnessReport{-99, 0, -99, -99, 2.0}));

    // 300 ms: no 400 ms block, so no integrated loudness, but peaks and duration.
    const LoudnessReport brief = analyze(sineSegments(2, 48000, 1000, {{0.3, -10}}), 48000);
    EXPECT_EQ(brief.integrated, -99);
    EXPECT_EQ(brief.range, 0);
    EXPECT_NEAR(brief.samplePeak, -10, 0.01);
    EXPECT_GE(brief.truePeak, brief.samplePeak);
    EXPECT_DOUBLE_EQ(brief.duration, 0.3);

    // Under 3 s: integrated loudness, but no range.
    const LoudnessReport twoSeconds = analyze(sineSegments(2, 48000, 1000, {{1, -30}, {1.9, -10}}), 48000);
    EXPECT_GT(twoSeconds.integrated, -99);
    EXPECT_EQ(twoSeconds.range, 0);

    const LoudnessReport nothing = LoudnessAnalyzer(44100, 2).report();
    EXPECT_EQ(nothing, (LoudnessReport{-99, 0, -99, -99, 0}));
}
