#include "checks/loudness/loudness_kernels.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/vector_clones.h"

// Vector values pass only between inlined helpers (VECTOR_INLINE).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace loudness_kernels {

namespace {

typedef float Floats8 __attribute__((vector_size(32)));
typedef int Ints8 __attribute__((vector_size(32)));
typedef double Doubles2 __attribute__((vector_size(16)));

VECTOR_INLINE Floats8 load8(const float* p) {
    Floats8 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

VECTOR_INLINE Floats8 abs8(const Floats8& v) {
    return reinterpret_cast<Floats8>(reinterpret_cast<Ints8>(v) & 0x7fffffff);
}

VECTOR_INLINE Floats8 max8(const Floats8& a, const Floats8& b) { return a > b ? a : b; }

VECTOR_INLINE float horizontalMax(const Floats8& v) {
    float m = v[0];
    for (int i = 1; i < 8; ++i) m = v[i] > m ? v[i] : m;
    return m;
}

inline float scalarAbs(float v) { return v < 0 ? -v : v; }

// Outputs to compute at once: 16 per phase keep 2 x phases accumulators in flight, enough
// to hide the latency of the multiply-adds.
constexpr int kChunk = 16;
// The central taps whose outputs, with a bound on the rest, decide whether a chunk can be
// skipped before all 48 taps are computed.
constexpr int kCentralFirst = 16;
constexpr int kCentralLast = 32;
// More than the rounding of a float sum of 48 products, relative to the input's magnitude.
constexpr double kRoundingMargin = 1e-4;

// Zeroes the lanes of outputs past the end of the input.
VECTOR_INLINE void maskInvalid(Floats8& lo, Floats8& hi, int valid) {
    if (valid >= kChunk) return;
    const Ints8 lane = {0, 1, 2, 3, 4, 5, 6, 7};
    lo = reinterpret_cast<Floats8>(reinterpret_cast<Ints8>(lo) & (lane < valid));
    hi = reinterpret_cast<Floats8>(reinterpret_cast<Ints8>(hi) & (lane + 8 < valid));
}

// Outputs i ... i+15 of every phase over the taps [First, Last), each summed in tap order:
// lo[p] holds outputs 0-7, hi[p] outputs 8-15.
template <int Phases, int First, int Last>
VECTOR_INLINE void correlate16(const float* base, const float* filters, Floats8 (&lo)[Phases], Floats8 (&hi)[Phases]) {
    for (int p = 0; p < Phases; ++p) lo[p] = hi[p] = Floats8{};
    for (int k = First; k < Last; ++k) {
        const Floats8 a = load8(base + k);
        const Floats8 b = load8(base + k + 8);
#pragma GCC unroll 4
        for (int p = 0; p < Phases; ++p) {
            const float tap = filters[p * kPhaseTaps + k];
            lo[p] += a * tap;
            hi[p] += b * tap;
        }
    }
}

// The largest |output| of the chunk.
template <int Phases>
VECTOR_INLINE float peakOf16(const float* base, const float* filters, int valid) {
    Floats8 lo[Phases], hi[Phases];
    correlate16<Phases, 0, kPhaseTaps>(base, filters, lo, hi);
    Floats8 peakLo = {}, peakHi = {};
#pragma GCC unroll 4
    for (int p = 0; p < Phases; ++p) {
        peakLo = max8(peakLo, abs8(lo[p]));
        peakHi = max8(peakHi, abs8(hi[p]));
    }
    maskInvalid(peakLo, peakHi, valid);
    return horizontalMax(max8(peakLo, peakHi));
}

// A bound on |output| of the chunk from the central taps alone: |central sum| plus the
// largest input magnitude times the weight of the other taps.
template <int Phases>
VECTOR_INLINE float centralBoundOf16(const float* base, const float* filters, int valid, float inputPeak,
                                     const PhaseBounds& bounds) {
    Floats8 lo[Phases], hi[Phases];
    correlate16<Phases, kCentralFirst, kCentralLast>(base, filters, lo, hi);
    Floats8 boundLo = {}, boundHi = {};
#pragma GCC unroll 4
    for (int p = 0; p < Phases; ++p) {
        const float rest = inputPeak * bounds.tails[size_t(p)];
        boundLo = max8(boundLo, abs8(lo[p]) + rest);
        boundHi = max8(boundHi, abs8(hi[p]) + rest);
    }
    maskInvalid(boundLo, boundHi, valid);
    return horizontalMax(max8(boundLo, boundHi));
}

// Largest |x| of the 63 inputs that the chunk's outputs read.
VECTOR_INLINE float windowPeak(const float* base) {
    Floats8 m = abs8(load8(base + 55));
    for (int k = 0; k < 56; k += 8) m = max8(m, abs8(load8(base + k)));
    return horizontalMax(m);
}

template <int Phases>
VECTOR_INLINE float chunkPeak(const float* base, const float* filters, int valid, const PhaseBounds& bounds,
                              double wholeBound, float peak) {
    const float inputPeak = windowPeak(base);
    if (double(inputPeak) * wholeBound <= double(peak)) return peak;
    if (centralBoundOf16<Phases>(base, filters, valid, inputPeak, bounds) <= peak) return peak;
    const float found = peakOf16<Phases>(base, filters, valid);
    return found > peak ? found : peak;
}

template <int Phases>
VECTOR_INLINE float oversampledPeakFor(const float* x, int64_t n, const float* filters, const PhaseBounds& bounds,
                                       float peak) {
    double wholeBound = 0;
    for (int p = 0; p < Phases; ++p) wholeBound = std::max(wholeBound, bounds.whole[size_t(p)]);
    int64_t i = 0;
    for (; i + kChunk <= n; i += kChunk) peak = chunkPeak<Phases>(x + 1 + i, filters, kChunk, bounds, wholeBound, peak);
    if (i < n) {
        // The last outputs run through the same arithmetic on a zero-padded copy.
        float tail[kChunk + kPhaseTaps] = {};
        const int64_t valid = n - i;
        std::memcpy(tail, x + 1 + i, size_t(valid + kPhaseTaps - 1) * sizeof(float));
        peak = chunkPeak<Phases>(tail, filters, int(valid), bounds, wholeBound, peak);
    }
    return peak;
}

VECTOR_CLONES float oversampledPeak4(const float* x, int64_t n, const float* filters, const PhaseBounds& bounds,
                                       float peak) {
    return oversampledPeakFor<4>(x, n, filters, bounds, peak);
}

VECTOR_CLONES float oversampledPeak2(const float* x, int64_t n, const float* filters, const PhaseBounds& bounds,
                                       float peak) {
    return oversampledPeakFor<2>(x, n, filters, bounds, peak);
}

}  // namespace

VECTOR_CLONES float maxMagnitude(const float* x, int64_t n) {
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

PhaseBounds::PhaseBounds() {
    whole.fill(std::numeric_limits<double>::infinity());
    tails.fill(std::numeric_limits<float>::infinity());
}

PhaseBounds::PhaseBounds(const float* filters, int phases) : PhaseBounds() {
    for (int p = 0; p < phases && p < kMaxPhases; ++p) {
        double all = 0, rest = 0;
        for (int k = 0; k < kPhaseTaps; ++k) {
            const double magnitude = std::fabs(double(filters[p * kPhaseTaps + k]));
            all += magnitude;
            if (k < kCentralFirst || k >= kCentralLast) rest += magnitude;
        }
        whole[size_t(p)] = all + kRoundingMargin;
        tails[size_t(p)] = float(rest + kRoundingMargin);
    }
}

float oversampledPeak(const float* x, int64_t n, const float* filters, int phases, const PhaseBounds& bounds,
                      float floor) {
    if (phases == 4) return oversampledPeak4(x, n, filters, bounds, floor);
    if (phases == 2) return oversampledPeak2(x, n, filters, bounds, floor);
    float result = floor;
    for (int64_t i = 0; i < n; ++i)
        for (int p = 0; p < phases; ++p) {
            float acc = 0;
            for (int k = 0; k < kPhaseTaps; ++k) acc += x[1 + i + k] * filters[p * kPhaseTaps + k];
            result = scalarAbs(acc) > result ? scalarAbs(acc) : result;
        }
    return result;
}

namespace {

// One cascade of delay elements, for one channel (T = double) or two side by side
// (T = Doubles2); the coefficients are shared.
template <typename T>
struct Cascade {
    T x1, x2, u1, u2, y1, y2;  // u: output of the shelf, input of the high-pass

    // The feed-forward terms first, then the older feedback term, the newest last: the chain
    // from one output to the next is a single multiply-add, and to the one after two.
    VECTOR_INLINE T step(const Coefficients& c, T in) {
        const T u = (((c[0] * in + c[1] * x1) + c[2] * x2) - c[4] * u2) - c[3] * u1;
        const T y = (((c[5] * u + c[6] * u1) + c[7] * u2) - c[9] * y2) - c[8] * y1;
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

VECTOR_CLONES double kWeightedEnergy(const float* x, int64_t n, const Coefficients& coefficients,
                                       BiquadState& state) {
    const Coefficients c = coefficients;
    Cascade<double> f{state[0], state[1], state[2], state[3], state[4], state[5]};
    double energy = 0;
    for (int64_t i = 0; i < n; ++i) {
        const double y = f.step(c, double(x[i]));
        energy += y * y;
    }
    state = {f.x1, f.x2, f.u1, f.u2, f.y1, f.y2};
    return energy;
}

VECTOR_CLONES void kWeightedEnergyPair(const float* x0, const float* x1, int64_t n, const Coefficients& coefficients,
                                         BiquadState& state0, BiquadState& state1, double& energy0, double& energy1) {
    const Coefficients c = coefficients;
    const auto pair = [&](int k) { return Doubles2{state0[size_t(k)], state1[size_t(k)]}; };
    Cascade<Doubles2> f{pair(0), pair(1), pair(2), pair(3), pair(4), pair(5)};
    Doubles2 energy = {0, 0};
    for (int64_t i = 0; i < n; ++i) {
        const Doubles2 y = f.step(c, Doubles2{double(x0[i]), double(x1[i])});
        energy += y * y;
    }
    const Doubles2 parts[] = {f.x1, f.x2, f.u1, f.u2, f.y1, f.y2};
    for (int k = 0; k < 6; ++k) {
        state0[size_t(k)] = parts[k][0];
        state1[size_t(k)] = parts[k][1];
    }
    energy0 = energy[0];
    energy1 = energy[1];
}

}  // namespace loudness_kernels
