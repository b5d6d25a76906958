/*
 * Checks the sample_kernels routines against plain per-sample references at several lengths. Float
 * and 32-bit integer input rounded to 24-bit codes must match double-precision rounding, including
 * infinities, NaN, denormals and exact halves. 24-bit codes held in 32-bit words or as floats must
 * come back unchanged. Strided int16 and int32 readers must match scalar conversion for planar and
 * interleaved stereo input, and pack24 must interleave little-endian three-byte samples.
 */
#include "platform/media/sample_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// What the kernels must give, one sample at a time in double precision: the nearest code,
// halves away from zero, clipped; NaN is silence.
int32_t reference24(float v) {
    // NaN maps to 0, and infinities clip: +inf gives 8388607 and -inf gives -8388608.
    if (std::isnan(v)) return 0;
    const double code = std::round(double(v) * 8388608.0);
    return int32_t(std::clamp(code, -8388608.0, 8388607.0));
}

// Drops the low 8 bits with rounding: 128 is 0.5 and rounds to 1, -384 is -1.5 and rounds to -2.
// 2147483647 rounds to 8388608, which clips to 8388607.
int32_t reference24(int32_t v) {
    const double code = std::round(double(v) / 256.0);
    return int32_t(std::clamp(code, -8388608.0, 8388607.0));
}

// Lengths that leave every possible tail after the vector lanes.
constexpr int64_t kLengths[] = {0, 1, 7, 8, 9, 15, 16, 17, 100};

std::vector<float> floatsToRound() {
    const float inf = std::numeric_limits<float>::infinity();
    // Exact half steps must round away from zero: 0.5/2^23 gives 1 and -2.5/2^23 gives -3. Values
    // near the range ends and far outside [-1, 1] must clip, and denormals must round to 0.
    std::vector<float> v = {0.0f,
                            -0.0f,
                            1.0f,
                            -1.0f,
                            1.5f,
                            -2.0f,
                            inf,
                            -inf,
                            std::nanf(""),
                            0.5f / 8388608.0f,
                            -0.5f / 8388608.0f,
                            1.5f / 8388608.0f,
                            -2.5f / 8388608.0f,
                            8388607.5f / 8388608.0f,
                            -8388608.5f / 8388608.0f,
                            1e-40f,
                            -1e-40f,
                            3e38f};
    // A fixed-seed linear congruential generator pads the list to 100 values within about ±1.1, so
    // some clip and every run is the same.
    uint32_t state = 99;
    while (v.size() < 100) {
        state = state * 1664525u + 1013904223u;
        v.push_back(float(int32_t(state)) / 2147483648.0f * 1.1f);
    }
    return v;
}

std::vector<int32_t> integersToRound() {
    std::vector<int32_t> v = {0,
                              127,
                              128,
                              129,
                              -127,
                              -128,
                              -129,
                              255,
                              256,
                              -256,
                              -384,
                              384,
                              2147483647,
                              -2147483647 - 1,
                              2147483647 - 127,
                              2147483647 - 128,
                              -2147483647};
    // The same kind of generator, with another seed, fills the rest with values spread over the
    // whole int32 range.
    uint32_t state = 7;
    while (v.size() < 100) {
        state = state * 1664525u + 1013904223u;
        v.push_back(int32_t(state));
    }
    return v;
}

TEST(SampleKernels, RoundingTo24BitsAsInDoublePrecision) {
    const std::vector<float> floats = floatsToRound();
    const std::vector<int32_t> integers = integersToRound();
    for (const int64_t n : kLengths) {
        SCOPED_TRACE(n);
        // One extra slot preset to 12345 must be left alone, showing floatTo24 writes exactly n
        // outputs.
        std::vector<int32_t> out(size_t(n) + 1, 12345);
        sample_kernels::floatTo24(floats.data(), n, out.data());
        for (int64_t i = 0; i < n; ++i) EXPECT_EQ(out[size_t(i)], reference24(floats[size_t(i)])) << floats[size_t(i)];
        EXPECT_EQ(out[size_t(n)], 12345) << "nothing past the end";
        sample_kernels::int32To24(integers.data(), n, out.data());
        for (int64_t i = 0; i < n; ++i)
            EXPECT_EQ(out[size_t(i)], reference24(integers[size_t(i)])) << integers[size_t(i)];
    }
}

// A 24-bit sample in a 32-bit word, as a lossless decoder gives it, comes back as itself.
TEST(SampleKernels, TwentyFourBitSamplesAreExact) {
    std::vector<int32_t> words;
    std::vector<float> floats;
    for (int32_t code : {-8388608, -8388607, -1, 0, 1, 4242, 8388607}) {
        // The shift is done on the unsigned value so negative codes move into the top 24 bits.
        // code / 2^23 is exact in float for every 24-bit code.
        words.push_back(int32_t(uint32_t(code) << 8));
        floats.push_back(float(code) / 8388608.0f);
    }
    std::vector<int32_t> fromWords(words.size()), fromFloats(words.size());
    sample_kernels::int32To24(words.data(), int64_t(words.size()), fromWords.data());
    sample_kernels::floatTo24(floats.data(), int64_t(floats.size()), fromFloats.data());
    EXPECT_EQ(fromWords, (std::vector<int32_t>{-8388608, -8388607, -1, 0, 1, 4242, 8388607}));
    EXPECT_EQ(fromFloats, fromWords);
}

// Planar samples (stride 1) and either channel of interleaved stereo (stride 2), each read
// from a buffer that ends with the last sample asked for.
TEST(SampleKernels, IntegersToFloatAndWordsFromPlanesOrStereo) {
    for (const std::ptrdiff_t stride : {std::ptrdiff_t(1), std::ptrdiff_t(2)}) {
        for (const int64_t n : kLengths) {
            // For stride 2 the input pointer starts at the channel and every second sample is
            // read. The expected values use the same index formula through at.
            for (std::ptrdiff_t channel = 0; channel < stride; ++channel) {
                SCOPED_TRACE(testing::Message() << "stride " << stride << ", channel " << channel << ", " << n);
                std::vector<int16_t> shorts;
                std::vector<int32_t> ints;
                for (int64_t i = 0; i < n * stride; ++i) {
                    // i*1601 - 32768 starts at the int16 minimum and wraps, and the int32 values
                    // come from an unsigned multiply that wraps, so both signs and a wide range of
                    // magnitudes occur.
                    shorts.push_back(int16_t(i * 1601 - 32768));
                    ints.push_back(int32_t(uint32_t(i) * 110000017u));
                }
                std::vector<float> f(static_cast<size_t>(n));
                std::vector<int32_t> w(static_cast<size_t>(n));
                const auto at = [&](int64_t i) { return size_t(i * stride + channel); };
                sample_kernels::int16ToFloat(shorts.data() + channel, stride, n, f.data());
                sample_kernels::int16ToInt32(shorts.data() + channel, stride, n, w.data());
                for (int64_t i = 0; i < n; ++i) {
                    // Exact equality is expected: int16 converts to float exactly, dividing by
                    // 32768 is exact, and multiplying by 65536 puts the sample in the top 16 bits.
                    EXPECT_EQ(f[size_t(i)], float(shorts[at(i)]) / 32768.0f);
                    EXPECT_EQ(w[size_t(i)], int32_t(shorts[at(i)]) * 65536);
                }
                sample_kernels::int32ToFloat(ints.data() + channel, stride, n, f.data());
                sample_kernels::int32ToInt32(ints.data() + channel, stride, n, w.data());
                for (int64_t i = 0; i < n; ++i) {
                    // float(int32) may round, and the kernel must round the same way before the
                    // exact division by 2^31.
                    EXPECT_EQ(f[size_t(i)], float(ints[at(i)]) / 2147483648.0f);
                    EXPECT_EQ(w[size_t(i)], ints[at(i)]);
                }
            }
        }
    }
}

TEST(SampleKernels, PackingInterleavesLittleEndianThreeByteSamples) {
    for (const int channels : {1, 2, 3}) {
        SCOPED_TRACE(channels);
        const int64_t frames = 5;
        std::vector<std::vector<int32_t>> codes(static_cast<size_t>(channels));
        std::vector<const int32_t*> planes;
        for (int c = 0; c < channels; ++c) {
            // The codes run from about -4000000 up to near 0, so the top byte of each three-byte
            // sample carries two's-complement sign bits.
            for (int64_t i = 0; i < frames; ++i) codes[size_t(c)].push_back(int32_t(i * 1000003 - c * 77) - 4000000);
            planes.push_back(codes[size_t(c)].data());
        }
        std::vector<unsigned char> out(size_t(frames * channels * 3) + 1);
        sample_kernels::pack24(planes.data(), channels, frames, out.data());
        size_t at = 0;
        // Output is frame-major: all channels of frame 0, then all channels of frame 1, three
        // bytes each.
        for (int64_t i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c, at += 3) {
                const auto u = uint32_t(codes[size_t(c)][size_t(i)]);
                EXPECT_EQ(out[at], u & 0xFF);
                EXPECT_EQ(out[at + 1], (u >> 8) & 0xFF);
                EXPECT_EQ(out[at + 2], (u >> 16) & 0xFF);
            }
    }
}

}  // namespace
