#pragma once

// Filter designs of the loudness meter: K-weighting, the true-peak interpolator and the
// channel weights.

#include <vector>

#include "checks/loudness/loudness_kernels.h"

namespace LoudnessMeter {

// The K-weighting cascade for a sample rate: b0 b1 b2 a1 a2 of the high shelf, then of the
// high-pass (1, -2, 1, a1, a2). At 48 kHz these are the coefficients of BS.1770-4.
loudness_kernels::Coefficients biquadCoefficients(double fs);

// `factor` phases of a Blackman-windowed sinc of 48 x factor taps, each phase of 48 taps
// normalised to unity gain at 0 Hz and stored last tap first. Empty for factor < 1.
std::vector<std::vector<float>> phaseFilters(int factor);

// 4 below 88 kHz, 2 below 176 kHz, else 1 (no oversampling).
int oversamplingFactor(double fs);

// Weight of each channel: 5 channels L R C Ls Rs, 6 channels with LFE (weight 0) fourth.
std::vector<double> channelWeights(int channels);

}  // namespace LoudnessMeter
