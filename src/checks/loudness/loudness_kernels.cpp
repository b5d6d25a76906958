#include "checks/loudness/loudness_kernels.h"

#include <cstring>

// The hot loops are written on 8-lane vectors. On x86-64 they are built twice, for the
// baseline and for AVX2/FMA machines, and the loader picks the one the processor runs.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define LOUDNESS_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define LOUDNESS_CLONES
#endif

// The 8-lane helpers below are always inlined into their callers, so their vector return
// values never cross a function boundary and the ABI note does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace loudness_kernels {

namespace {

typedef float Floats8 __attribute__((vector_size(32)));
typedef int Ints8 __attribute__((vector_size(32)));

inline __attribute__((always_inline)) Floats8 load8(const float* p) {
    Floats8 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline __attribute__((always_inline)) Floats8 abs8(const Floats8& v) {
    return reinterpret_cast<Floats8>(reinterpret_cast<Ints8>(v) & 0x7fffffff);
}

inline __attribute__((always_inline)) Floats8 max8(const Floats8& a, const Floats8& b) { return a > b ? a : b; }

inline __attribute__((always_inline)) float horizontalMax(const Floats8& v) {
    float m = v[0];
    for (int i = 1; i < 8; ++i) m = v[i] > m ? v[i] : m;
    return m;
}

inline float scalarAbs(float v) { return v < 0 ? -v : v; }

// One output of one phase, taps in ascending order.
inline __attribute__((always_inline)) float correlateOne(const float* x, const float* filter) {
    float acc = 0;
    for (int k = 0; k < kPhaseTaps; ++k) acc += x[k] * filter[k];
    return acc;
}

// Sixteen outputs per pass keep 2 x Phases accumulators in flight, enough to hide the
// latency of the multiply-adds. Each output still sums its 48 products in tap order.
template <int Phases>
inline __attribute__((always_inline)) Floats8 peakOf16(const float* base, const float* filters, int valid) {
    Floats8 lo[Phases] = {};
    Floats8 hi[Phases] = {};
    for (int k = 0; k < kPhaseTaps; ++k) {
        const Floats8 a = load8(base + k);
        const Floats8 b = load8(base + k + 8);
#pragma GCC unroll 4
        for (int p = 0; p < Phases; ++p) {
            const float tap = filters[p * kPhaseTaps + k];
            lo[p] += a * tap;
            hi[p] += b * tap;
        }
    }
    Floats8 peakLo = {}, peakHi = {};
#pragma GCC unroll 4
    for (int p = 0; p < Phases; ++p) {
        peakLo = max8(peakLo, abs8(lo[p]));
        peakHi = max8(peakHi, abs8(hi[p]));
    }
    if (valid < 16) {  // outputs past the end of the input do not count
        const Ints8 lane = {0, 1, 2, 3, 4, 5, 6, 7};
        peakLo = reinterpret_cast<Floats8>(reinterpret_cast<Ints8>(peakLo) & (lane < valid));
        peakHi = reinterpret_cast<Floats8>(reinterpret_cast<Ints8>(peakHi) & (lane + 8 < valid));
    }
    return max8(peakLo, peakHi);
}

template <int Phases>
inline __attribute__((always_inline)) float oversampledPeakFor(const float* x, int64_t n, const float* filters) {
    Floats8 peak = {};
    int64_t i = 0;
    for (; i + 16 <= n; i += 16) peak = max8(peak, peakOf16<Phases>(x + 1 + i, filters, 16));
    if (i < n) {
        // The last outputs run through the same arithmetic on a zero-padded copy.
        float tail[16 + kPhaseTaps] = {};
        const int64_t valid = n - i;
        std::memcpy(tail, x + 1 + i, size_t(valid + kPhaseTaps - 1) * sizeof(float));
        peak = max8(peak, peakOf16<Phases>(tail, filters, int(valid)));
    }
    return horizontalMax(peak);
}

LOUDNESS_CLONES float oversampledPeak4(const float* x, int64_t n, const float* filters) {
    return oversampledPeakFor<4>(x, n, filters);
}

LOUDNESS_CLONES float oversampledPeak2(const float* x, int64_t n, const float* filters) {
    return oversampledPeakFor<2>(x, n, filters);
}

}  // namespace

LOUDNESS_CLONES float maxMagnitude(const float* x, int64_t n) {
    Floats8 peak = {};
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) peak = max8(peak, abs8(load8(x + i)));
    float result = horizontalMax(peak);
    for (; i < n; ++i) {
        const float v = scalarAbs(x[i]);
        result = v > result ? v : result;
    }
    return result;
}

float oversampledPeak(const float* x, int64_t n, const float* filters, int phases) {
    if (phases == 4) return oversampledPeak4(x, n, filters);
    if (phases == 2) return oversampledPeak2(x, n, filters);
    float result = 0;
    for (int64_t i = 0; i < n; ++i)
        for (int p = 0; p < phases; ++p) {
            const float v = scalarAbs(correlateOne(x + 1 + i, filters + p * kPhaseTaps));
            result = v > result ? v : result;
        }
    return result;
}

namespace {

// One channel's cascade: its coefficients are shared, its delay elements are its own.
struct Cascade {
    double x1, x2, u1, u2, y1, y2;  // u: output of the shelf, input of the high-pass

    explicit Cascade(const BiquadState& s) : x1(s[0]), x2(s[1]), u1(s[2]), u2(s[3]), y1(s[4]), y2(s[5]) {}
    BiquadState state() const { return {x1, x2, u1, u2, y1, y2}; }

    inline __attribute__((always_inline)) double step(const Coefficients& c, double in) {
        const double u = c[0] * in + c[1] * x1 + c[2] * x2 - c[3] * u1 - c[4] * u2;
        const double y = c[5] * u + c[6] * u1 + c[7] * u2 - c[8] * y1 - c[9] * y2;
        x2 = x1;
        x1 = in;
        u2 = u1;
        u1 = u;
        y2 = y1;
        y1 = y;
        return y;
    }
};

}  // namespace

void kWeightedSquares(const float* x, int64_t n, const Coefficients& coefficients, BiquadState& state,
                      double* squares) {
    const Coefficients c = coefficients;
    Cascade f(state);
    for (int64_t i = 0; i < n; ++i) {
        const double y = f.step(c, double(x[i]));
        squares[i] = y * y;
    }
    state = f.state();
}

void kWeightedSquaresPair(const float* x0, const float* x1, int64_t n, const Coefficients& coefficients,
                          BiquadState& state0, BiquadState& state1, double* squares0, double* squares1) {
    const Coefficients c = coefficients;
    Cascade f0(state0), f1(state1);
    for (int64_t i = 0; i < n; ++i) {
        const double y0 = f0.step(c, double(x0[i]));
        const double y1 = f1.step(c, double(x1[i]));
        squares0[i] = y0 * y0;
        squares1[i] = y1 * y1;
    }
    state0 = f0.state();
    state1 = f1.state();
}

double sum(const double* x, int64_t n) {
    // Four running sums break the dependency chain of one long addition.
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        s0 += x[i];
        s1 += x[i + 1];
        s2 += x[i + 2];
        s3 += x[i + 3];
    }
    for (; i < n; ++i) s0 += x[i];
    return (s0 + s1) + (s2 + s3);
}

}  // namespace loudness_kernels
