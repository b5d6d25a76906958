#include "checks/loudness/loudness_filters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "checks/loudness/loudness_gating.h"

// At 48 kHz the design reproduces the coefficient table of BS.1770-4.
TEST(LoudnessFilters, KWeightingAt48kHzMatchesTheStandardTable) {
    const double table[10] = {
        1.53512485958697,  -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585, 1, -2, 1,
        -1.99004745483398, 0.99007225036621};
    const auto c = LoudnessMeter::biquadCoefficients(48000);
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(c[size_t(i)], table[i], 1e-12) << i;
}

// The shelf keeps its +4 dB high-frequency gain and the high-pass its unity gain at any rate.
TEST(LoudnessFilters, KWeightingGainsHoldAtOtherRates) {
    for (double fs : {44100.0, 88200.0, 96000.0, 192000.0}) {
        const auto c = LoudnessMeter::biquadCoefficients(fs);
        const double shelfAtNyquist = (c[0] - c[1] + c[2]) / (1 - c[3] + c[4]);
        const double passAtNyquist = (c[5] - c[6] + c[7]) / (1 - c[8] + c[9]);
        const double shelfAtDc = (c[0] + c[1] + c[2]) / (1 + c[3] + c[4]);
        EXPECT_NEAR(20 * std::log10(shelfAtNyquist), 4.0, 0.05) << fs;
        EXPECT_NEAR(shelfAtDc, 1.0, 1e-9) << fs;
        EXPECT_NEAR(passAtNyquist, 1.0, 0.01) << fs;
        EXPECT_NEAR(c[5] + c[6] + c[7], 0.0, 0.0) << fs;  // zero gain at DC
    }
}

TEST(LoudnessFilters, PhaseFiltersHaveUnityGainAndMirrorEachOther) {
    for (int factor : {1, 2, 4}) {
        const auto phases = LoudnessMeter::phaseFilters(factor);
        ASSERT_EQ(phases.size(), size_t(factor));
        for (const auto& phase : phases) {
            ASSERT_EQ(phase.size(), 48u);
            EXPECT_NEAR(std::accumulate(phase.begin(), phase.end(), 0.0), 1.0, 1e-6);
        }
        // The prototype is symmetric: phase p read backwards is phase factor-1-p.
        for (int p = 0; p < factor; ++p)
            for (int k = 0; k < 48; ++k)
                EXPECT_FLOAT_EQ(phases[size_t(p)][size_t(k)], phases[size_t(factor - 1 - p)][size_t(47 - k)]);
    }
    EXPECT_TRUE(LoudnessMeter::phaseFilters(0).empty());
    EXPECT_TRUE(LoudnessMeter::phaseFilters(-3).empty());
}

// Stored last tap first: the first phase of 4 puts its largest taps just after the middle,
// the delay of a 192-tap filter's first phase relative to the input sample.
TEST(LoudnessFilters, PhaseTapsAreStoredReversed) {
    const auto phases = LoudnessMeter::phaseFilters(4);
    const auto& first = phases[0];
    const auto largest = std::max_element(first.begin(), first.end()) - first.begin();
    // Prototype index of tap k of phase 0 is 4k; its peak (index 95.5) lies between k = 23
    // and k = 24, nearer 24 (index 96); reversed storage puts it at 47 - 24 = 23.
    EXPECT_EQ(largest, 23);
}

TEST(LoudnessFilters, OversamplingFactorByRate) {
    const std::pair<double, int> cases[] = {{8000, 4},  {44100, 4},  {48000, 4},  {87999, 4},  {88000, 2},
                                            {96000, 2}, {175999, 2}, {176000, 1}, {192000, 1}, {384000, 1}};
    for (const auto& [fs, factor] : cases) EXPECT_EQ(LoudnessMeter::oversamplingFactor(fs), factor) << fs;
}

TEST(LoudnessFilters, ChannelWeights) {
    EXPECT_EQ(LoudnessMeter::channelWeights(1), (std::vector<double>{1}));
    EXPECT_EQ(LoudnessMeter::channelWeights(2), (std::vector<double>{1, 1}));
    EXPECT_EQ(LoudnessMeter::channelWeights(5), (std::vector<double>{1, 1, 1, 1.41, 1.41}));
    EXPECT_EQ(LoudnessMeter::channelWeights(6), (std::vector<double>{1, 1, 1, 0, 1.41, 1.41}));
    EXPECT_EQ(LoudnessMeter::channelWeights(7), std::vector<double>(7, 1.0));
    EXPECT_EQ(LoudnessMeter::channelWeights(8), std::vector<double>(8, 1.0));
}

TEST(LoudnessGating, PercentileTakesTheNearestIndex) {
    const std::vector<double> ten{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(LoudnessMeter::pct(ten, 0.1), 1);   // 0.9 -> 1
    EXPECT_EQ(LoudnessMeter::pct(ten, 0.95), 9);  // 8.55 -> 9
    const std::vector<double> three{10, 20, 30};
    EXPECT_EQ(LoudnessMeter::pct(three, 0.25), 20);  // 0.5 rounds away from zero
    EXPECT_EQ(LoudnessMeter::pct(three, 0.0), 10);
    EXPECT_EQ(LoudnessMeter::pct(three, 1.5), 30);  // clamped
    EXPECT_EQ(LoudnessMeter::pct(std::vector<double>{7}, 0.95), 7);
}

// Blocks overlap by one sub-block step and average k sub-blocks of `hop` frames.
TEST(LoudnessGating, BlocksStepBySubBlock) {
    LoudnessMeter::SubBlocks sub;
    sub.channels = 2;
    sub.hop = 10;
    for (int j = 0; j < 6; ++j) {
        sub.sums.push_back(10.0 * (j + 1));  // mean square j + 1 on the left
        sub.sums.push_back(0);
    }
    const auto blocks = LoudnessMeter::blockLoudness(sub, 4, {1, 1});
    ASSERT_EQ(blocks.count(), 3);
    EXPECT_DOUBLE_EQ(blocks.meanSquares[0], 2.5);  // (1+2+3+4)/4
    EXPECT_DOUBLE_EQ(blocks.meanSquares[4], 4.5);  // (3+4+5+6)/4
    EXPECT_DOUBLE_EQ(blocks.loudness[0], -0.691 + 10 * std::log10(2.5));
    EXPECT_EQ(LoudnessMeter::blockLoudness(sub, 7, {1, 1}).count(), 0);
    const auto silentRight = LoudnessMeter::blockLoudness(LoudnessMeter::SubBlocks{1, 10, {0, 0, 0, 0}}, 4, {1});
    ASSERT_EQ(silentRight.count(), 1);
    EXPECT_EQ(silentRight.loudness[0], -200);
    EXPECT_EQ(LoudnessMeter::gatedMean(blocks, {}, {1, 1}), -200);
}
