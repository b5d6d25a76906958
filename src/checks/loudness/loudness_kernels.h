#pragma once

// The per-sample vector work of the loudness meter. Float for peaks and the oversampling
// correlation, double for K-weighting and energy sums.

#include <array>
#include <cstdint>

namespace loudness_kernels {

// Taps per oversampling phase.
constexpr int kPhaseTaps = 48;
// Oversampling uses at most this many phases.
constexpr int kMaxPhases = 4;

// Largest |x[i]| of n samples; 0 for n = 0.
float maxMagnitude(const float* x, int64_t n);

// What bounds the outputs of the phase filters from the input's magnitude alone: per
// phase, the sum of |tap| over all taps and over the taps outside the central ones, each
// raised by more than the rounding of a 48-tap float sum can add. A default value bounds
// nothing, so no output is ever skipped.
struct PhaseBounds {
    std::array<double, kMaxPhases> whole;
    std::array<float, kMaxPhases> tails;

    PhaseBounds();
    PhaseBounds(const float* filters, int phases);
};

// The largest of `floor` and |output| of the correlation of x with each of `phases` filters of
// 48 taps (stored one after the other): output_p[i] = sum over k of x[1 + i + k] * filter_p[k],
// i = 0 ... n-1, k in ascending order. x holds 48 + n samples (history, then new).
// Outputs that provably stay at or below the maximum found so far (starting at `floor`) are
// not computed, so the result is exactly max(floor, every output).
float oversampledPeak(const float* x, int64_t n, const float* filters, int phases, const PhaseBounds& bounds,
                      float floor);

// Two biquad sections in cascade, direct form I, in double precision:
// y[n] = b0*x[n] + b1*x[n-1] + b2*x[n-2] - a1*y[n-1] - a2*y[n-2].
// coefficients: b0 b1 b2 a1 a2 of section 1, then of section 2.
// state: x[n-1], x[n-2], then y[n-1], y[n-2] of each section; carried between calls.
// Returns the sum of the squares of the cascade's output.
using Coefficients = std::array<double, 10>;
using BiquadState = std::array<double, 6>;
double kWeightedEnergy(const float* x, int64_t n, const Coefficients& coefficients, BiquadState& state);

// The same for two channels at once (same arithmetic per channel); the two recurrences
// run side by side in one vector, which halves the time of the latency-bound loop.
void kWeightedEnergyPair(const float* x0, const float* x1, int64_t n, const Coefficients& coefficients,
                         BiquadState& state0, BiquadState& state1, double& energy0, double& energy1);

}  // namespace loudness_kernels
