#pragma once

// Internal to the media layer: the inner loops of the sample conversions, written on vector
// types. On x86-64 they are built for the baseline and for AVX2 machines, and the loader
// picks the one the processor runs.

#include <cstddef>
#include <cstdint>

namespace sample_kernels {

// out[i] = in[i * stride] scaled so that full scale is 1.0, for i in [0, count).
void int16ToFloat(const int16_t* in, std::ptrdiff_t stride, int64_t count, float* out);
void int32ToFloat(const int32_t* in, std::ptrdiff_t stride, int64_t count, float* out);

// out[i] = in[i * stride] at full scale 2^31 (the sample's bits at the top of the word).
void int16ToInt32(const int16_t* in, std::ptrdiff_t stride, int64_t count, int32_t* out);
void int32ToInt32(const int32_t* in, std::ptrdiff_t stride, int64_t count, int32_t* out);

// 24-bit codes, rounded to the nearest (halves away from zero) and clipped to
// [-2^23, 2^23 - 1]: from float at full scale 1.0 (NaN becomes silence), and from integers
// at full scale 2^31 (exact for sources of up to 24 bits).
void floatTo24(const float* in, int64_t count, int32_t* out);
void int32To24(const int32_t* in, int64_t count, int32_t* out);

// Interleaves `channels` planes of 24-bit codes into little-endian 3-byte samples. `out` has
// room for frames * channels * 3 + 1 bytes: each sample is stored as a 4-byte word whose last
// byte the next sample overwrites.
void pack24(const int32_t* const* planes, int channels, int64_t frames, unsigned char* out);

}  // namespace sample_kernels
