/*
 * Checks `LoudnessAnalyzer` against libebur128 on the same synthetic music-like signals at several
 * rates and channel counts. The reference side interleaves the planar test audio and feeds it in
 * one call. It then reads integrated loudness, loudness range and the per-channel sample peaks.
 * The analyzer side reads the same samples in chunks through `test_signals::analyze`.
 */
#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "checks/loudness/analyze.h"

namespace {

struct OracleResult {
    double integrated = 0, range = 0, samplePeak = 0;
};

// libebur128 over the same samples: integrated, range and sample peak.
OracleResult libebur128(const test_signals::Planar& audio, double rate) {
    const unsigned channels = unsigned(audio.size());
    // `ebur128_destroy` takes a pointer to the pointer, so the deleter passes the address of its
    // own copy. The mode flags request integrated loudness, range and sample peak; the queries
    // below depend on them.
    std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> state(
        ebur128_init(channels, unsigned(rate), EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_SAMPLE_PEAK),
        [](ebur128_state* s) { ebur128_destroy(&s); });
    const size_t frames = audio[0].size();
    std::vector<float> interleaved(frames * channels);
    // Frame i of channel c goes to index i*channels+c. For example, right channel of stereo frame
    // 3 lands at index 7.
    for (size_t i = 0; i < frames; ++i)
        for (unsigned c = 0; c < channels; ++c) interleaved[i * channels + c] = audio[c][i];
    ebur128_add_frames_float(state.get(), interleaved.data(), frames);
    OracleResult r;
    ebur128_loudness_global(state.get(), &r.integrated);
    ebur128_loudness_range(state.get(), &r.range);
    double peak = 0;
    // The overall peak is the largest per-channel linear peak, converted to dBFS once. A peak of
    // 0.5 gives about -6.02 dB.
    for (unsigned c = 0; c < channels; ++c) {
        double p = 0;
        ebur128_sample_peak(state.get(), c, &p);
        peak = std::max(peak, p);
    }
    r.samplePeak = 20 * std::log10(peak);
    return r;
}

// `seed` gives each case its own `musicLike` signal.
struct AgreementCase {
    const char* name;
    double rate;
    int channels;
    double seconds;
    uint32_t seed;
};

class LibEbur128Agreement : public ::testing::TestWithParam<AgreementCase> {};

}  // namespace

// Integrated within 0.05 LU, range within 0.1 LU, sample peak within 0.01 dB of libebur128
// on music-like material.
TEST_P(LibEbur128Agreement, SameSamplesSameValues) {
    const auto& c = GetParam();
    const auto audio = test_signals::musicLike(c.channels, c.rate, c.seconds, c.seed);
    const LoudnessReport ours = test_signals::analyze(audio, c.rate);
    const OracleResult oracle = libebur128(audio, c.rate);
    EXPECT_NEAR(ours.integrated, oracle.integrated, 0.05);
    EXPECT_NEAR(ours.range, oracle.range, 0.1);
    EXPECT_NEAR(ours.samplePeak, oracle.samplePeak, 0.01);
    EXPECT_GT(ours.range, 3.0);  // the material must exercise the range gate
}

INSTANTIATE_TEST_SUITE_P(
    Signals, LibEbur128Agreement,
    ::testing::Values(AgreementCase{"stereo_44k1_a", 44100, 2, 60, 1}, AgreementCase{"stereo_44k1_b", 44100, 2, 50, 2},
                      AgreementCase{"mono_44k1", 44100, 1, 45, 3}, AgreementCase{"stereo_48k_a", 48000, 2, 60, 4},
                      AgreementCase{"stereo_48k_b", 48000, 2, 45, 5}, AgreementCase{"stereo_96k_a", 96000, 2, 45, 6},
                      AgreementCase{"stereo_96k_b", 96000, 2, 40, 7}),
    [](const auto& info) { return std::string(info.param.name); });
