#pragma once

// The per-sample vector work of the loudness meter. Float for peaks and the oversampling
// correlation, double for K-weighting and energy sums.

#include <array>
#include <cstdint>

namespace loudness_kernels {

// Taps per oversampling phase.
constexpr int kPhaseTaps = 48;

// Largest |x[i]| of n samples; 0 for n = 0.
float maxMagnitude(const float* x, int64_t n);

// Largest |output| of the correlation of x with each of `phases` filters of 48 taps
// (stored one after the other): output_p[i] = sum over k of x[1 + i + k] * filter_p[k],
// i = 0 ... n-1, k in ascending order. x holds 48 + n samples (history, then new).
float oversampledPeak(const float* x, int64_t n, const float* filters, int phases);

// Two biquad sections in cascade, direct form I, in double precision:
// y[n] = b0*x[n] + b1*x[n-1] + b2*x[n-2] - a1*y[n-1] - a2*y[n-2].
// coefficients: b0 b1 b2 a1 a2 of section 1, then of section 2.
// state: x[n-1], x[n-2], then y[n-1], y[n-2] of each section; carried between calls.
// Writes the squares of the cascade's output to `squares`.
using Coefficients = std::array<double, 10>;
using BiquadState = std::array<double, 6>;
void kWeightedSquares(const float* x, int64_t n, const Coefficients& coefficients, BiquadState& state, double* squares);

// The same for two channels at once (same arithmetic per channel); the two recurrences
// run side by side, which halves the time of the latency-bound loop.
void kWeightedSquaresPair(const float* x0, const float* x1, int64_t n, const Coefficients& coefficients,
                          BiquadState& state0, BiquadState& state1, double* squares0, double* squares1);

// Sum of n doubles.
double sum(const double* x, int64_t n);

}  // namespace loudness_kernels
