/*
 * Converts decoded samples between formats with GCC vector types, eight lanes at a time, and
 * finishes the leftover lanes with a scalar loop that gives the same result. Integer sources take
 * the vector path only at stride 1, or at stride 2 for 32-bit interleaved stereo through
 * everyOther. floatTo24 and int32To24 turn float or full-scale-2^31 integers into rounded, clipped
 * 24-bit codes, and pack24 then interleaves those into 3-byte little-endian samples.
 */
#include "platform/media/sample_kernels.h"

#include <bit>
#include <cstring>

#include "platform/vector_clones.h"

// Vector values pass only between inlined helpers (VECTOR_INLINE).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace sample_kernels {

namespace {

typedef float Floats8 __attribute__((vector_size(32)));
typedef int32_t Ints8 __attribute__((vector_size(32)));
// Eight int16 lanes fill 16 bytes, so widening them to Ints8 keeps the lane count at eight.
typedef int16_t Shorts8 __attribute__((vector_size(16)));

constexpr int kLanes = 8;
constexpr float kFromInt16 = 1.0f / 32768.0f;
constexpr float kFromInt32 = 1.0f / 2147483648.0f;
// 2^23, so a float sample of 1.0 maps to 8388608 and is clipped to kMax24.
constexpr float kTo24 = 8388608.0f;
constexpr int32_t kMax24 = 8388607;
constexpr int32_t kMin24 = -8388608;

template <typename Vector, typename T>
VECTOR_INLINE Vector loadLanes(const T* p) {
    Vector v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename Vector, typename T>
VECTOR_INLINE void storeLanes(T* p, const Vector& v) {
    std::memcpy(p, &v, sizeof v);
}

VECTOR_INLINE int32_t roundTo24(float v) {
    // Only NaN compares unequal to itself, so NaN becomes silence. For example, x = -2.5 gives t =
    // -2 and rest -0.5, and the return gives -3, rounding the half away from zero.
    float x = v == v ? v * kTo24 : 0.0f;
    x = x < float(kMin24) ? float(kMin24) : (x > float(kMax24) ? float(kMax24) : x);
    const auto t = int32_t(x);  // toward zero; in range after the clip
    const float rest = x - float(t);
    return t + (rest >= 0.5f ? 1 : 0) - (rest <= -0.5f ? 1 : 0);
}

VECTOR_INLINE int32_t int32Rounded24(int32_t v) {
    // v / 256 to the nearest, halves away from zero, without overflowing near the top.
    const int32_t code = (v >> 8) + (((v & 0xFF) + 128 - (v < 0 ? 1 : 0)) >> 8);
    // Only the top can exceed the range: 0x7FFFFFFF gives 8388607 + 1 and is clipped. -2^31 gives
    // exactly kMin24. A check on -384 gives -2 + (128 + 127) >> 8 = -2.
    return code > kMax24 ? kMax24 : code;
}

// Eight samples of one channel from interleaved stereo: every other word of the sixteen from
// `in`. The last word read is the other channel's, so the caller stops a frame early.
VECTOR_INLINE Ints8 everyOther(const int32_t* in) {
    return __builtin_shufflevector(loadLanes<Ints8>(in), loadLanes<Ints8>(in + kLanes), 0, 2, 4, 6, 8, 10, 12, 14);
}

}  // namespace

VECTOR_CLONES void int16ToFloat(const int16_t* in, std::ptrdiff_t stride, int64_t count, float* out) {
    int64_t i = 0;
    if (stride == 1)
        for (; i + kLanes <= count; i += kLanes)
            storeLanes(out + i,
                       __builtin_convertvector(__builtin_convertvector(loadLanes<Shorts8>(in + i), Ints8), Floats8) *
                           kFromInt16);
    // Handles the tail, and every stride the vector loops skip.
    for (; i < count; ++i) out[i] = float(in[i * stride]) * kFromInt16;
}

VECTOR_CLONES void int32ToFloat(const int32_t* in, std::ptrdiff_t stride, int64_t count, float* out) {
    int64_t i = 0;
    if (stride == 1)
        for (; i + kLanes <= count; i += kLanes)
            storeLanes(out + i, __builtin_convertvector(loadLanes<Ints8>(in + i), Floats8) * kFromInt32);
    if (stride == 2)
        for (; i + kLanes < count; i += kLanes)
            storeLanes(out + i, __builtin_convertvector(everyOther(in + 2 * i), Floats8) * kFromInt32);
    for (; i < count; ++i) out[i] = float(in[i * stride]) * kFromInt32;
}

VECTOR_CLONES void int16ToInt32(const int16_t* in, std::ptrdiff_t stride, int64_t count, int32_t* out) {
    int64_t i = 0;
    if (stride == 1)
        for (; i + kLanes <= count; i += kLanes)
            storeLanes(out + i, __builtin_convertvector(loadLanes<Shorts8>(in + i), Ints8) << 16);
    // The shift is done on uint32_t, so a negative sample keeps its bits: -1 becomes -65536.
    for (; i < count; ++i) out[i] = int32_t(uint32_t(int32_t(in[i * stride])) << 16);
}

VECTOR_CLONES void int32ToInt32(const int32_t* in, std::ptrdiff_t stride, int64_t count, int32_t* out) {
    if (stride == 1) {
        // Nothing to copy may come with null buffers, which memcpy must not be given.
        if (count > 0) std::memcpy(out, in, size_t(count) * sizeof(int32_t));
        return;
    }
    int64_t i = 0;
    if (stride == 2)
        for (; i + kLanes < count; i += kLanes) storeLanes(out + i, everyOther(in + 2 * i));
    for (; i < count; ++i) out[i] = in[i * stride];
}

VECTOR_CLONES void floatTo24(const float* in, int64_t count, int32_t* out) {
    int64_t i = 0;
    const Floats8 low = Floats8{} + float(kMin24);
    const Floats8 high = Floats8{} + float(kMax24);
    for (; i + kLanes <= count; i += kLanes) {
        const Floats8 v = loadLanes<Floats8>(in + i);
        Floats8 x = v == v ? v * kTo24 : Floats8{};  // NaN is silence
        x = x < low ? low : x;
        x = x > high ? high : x;
        // This truncates toward zero, as roundTo24 does. For example, x = 2.7 gives t = 2 and rest
        // 0.7, and the step below makes it 3.
        Ints8 t = __builtin_convertvector(x, Ints8);
        const Floats8 rest = x - __builtin_convertvector(t, Floats8);
        // A comparison gives -1 where it holds.
        t -= rest >= 0.5f;
        t += rest <= -0.5f;
        storeLanes(out + i, t);
    }
    for (; i < count; ++i) out[i] = roundTo24(in[i]);
}

VECTOR_CLONES void int32To24(const int32_t* in, int64_t count, int32_t* out) {
    int64_t i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        const Ints8 v = loadLanes<Ints8>(in + i);
        const Ints8 negative = v < 0;  // -1 where negative
        // Adding the -1 mask does what the scalar version's minus one does for negatives, so both
        // paths round alike.
        Ints8 code = (v >> 8) + (((v & 0xFF) + 128 + negative) >> 8);
        // Only the top can overflow, as in int32Rounded24.
        code = code > kMax24 ? Ints8{} + kMax24 : code;
        storeLanes(out + i, code);
    }
    for (; i < count; ++i) out[i] = int32Rounded24(in[i]);
}

VECTOR_CLONES void pack24(const int32_t* const* planes, int channels, int64_t frames, unsigned char* out) {
    static_assert(std::endian::native == std::endian::little, "samples are stored as little-endian words");
    const auto put = [&out](int32_t code) {
        // Each put writes four bytes and advances three. The fourth byte is overwritten by the
        // next sample, or, after the last sample, lands in the spare byte.
        std::memcpy(out, &code, sizeof code);
        out += 3;
    };
    // The stereo case writes the same bytes as the general loop below.
    if (channels == 2) {
        const int32_t* left = planes[0];
        const int32_t* right = planes[1];
        for (int64_t i = 0; i < frames; ++i) {
            put(left[i]);
            put(right[i]);
        }
        return;
    }
    for (int64_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) put(planes[c][i]);
}

}  // namespace sample_kernels
