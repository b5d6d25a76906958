#include "checks/loudness/loudness_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "checks/loudness/loudness_filters.h"
#include "checks/loudness/test_signals.h"

using loudness_kernels::kPhaseTaps;

// Skipping outputs that cannot raise the running maximum never changes the result: it is
// exactly the maximum over every output and the floor, for any floor, factor and length.
TEST(LoudnessKernels, SkippedOutputsNeverChangeTheTruePeak) {
    const auto audio = test_signals::musicLike(1, 44100, 3.0, 11);
    for (int factor : {4, 2}) {
        std::vector<float> filters;
        for (const auto& phase : LoudnessMeter::phaseFilters(factor))
            filters.insert(filters.end(), phase.begin(), phase.end());
        const loudness_kernels::PhaseBounds bounds(filters.data(), factor), everything;
        for (int64_t n : {int64_t(44100), int64_t(1000), int64_t(37)}) {
            std::vector<float> x(size_t(kPhaseTaps), 0.0f);
            x.insert(x.end(), audio[0].begin() + 5000, audio[0].begin() + 5000 + n);
            const float all = loudness_kernels::oversampledPeak(x.data(), n, filters.data(), factor, everything, 0);
            const float samplePeak = loudness_kernels::maxMagnitude(x.data() + kPhaseTaps, n);
            ASSERT_GT(all, 0);
            for (float floor : {0.0f, samplePeak * 0.3f, samplePeak, all * 0.999f, all, all * 1.5f})
                EXPECT_EQ(loudness_kernels::oversampledPeak(x.data(), n, filters.data(), factor, bounds, floor),
                          std::max(floor, all))
                    << "factor " << factor << ", " << n << " outputs, floor " << floor;
        }
    }
}

// The bound is tight: an input whose signs follow a phase's taps reaches the full weight of
// that phase, and is found even when the running maximum is just below it.
TEST(LoudnessKernels, WorstCaseInputIsStillFound) {
    const auto phases = LoudnessMeter::phaseFilters(4);
    std::vector<float> filters;
    for (const auto& phase : phases) filters.insert(filters.end(), phase.begin(), phase.end());
    const int64_t n = 16;
    std::vector<float> x(size_t(kPhaseTaps + n), 0.0f);
    double weight = 0;
    for (int k = 0; k < kPhaseTaps; ++k) {
        x[size_t(1 + k)] = phases[1][size_t(k)] < 0 ? -0.5f : 0.5f;
        weight += 0.5 * std::abs(phases[1][size_t(k)]);
    }
    const loudness_kernels::PhaseBounds bounds(filters.data(), 4), everything;
    const float all = loudness_kernels::oversampledPeak(x.data(), n, filters.data(), 4, everything, 0);
    EXPECT_NEAR(all, weight, 1e-5);
    for (float floor : {0.5f, all * 0.9f, all * 0.999f})
        EXPECT_EQ(loudness_kernels::oversampledPeak(x.data(), n, filters.data(), 4, bounds, floor), all) << floor;
}
