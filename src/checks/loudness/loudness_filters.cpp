/*
 * Builds the fixed filter settings that the loudness kernels consume. It derives the two
 * K-weighting biquads for a sample rate with bilinear-transform prewarping, splits one windowed
 * sinc into per-phase interpolation taps, picks the oversampling factor for a rate and gives
 * per-channel weights. The functions share no state and can be called in any order.
 */
#include "checks/loudness/loudness_filters.h"

#include <cmath>
#include <numbers>

namespace LoudnessMeter {

loudness_kernels::Coefficients biquadCoefficients(double fs) {
    // High shelf: +4 dB above about 1.7 kHz (the head's acoustic effect).
    const double shelfK = std::tan(5284.078578647628 / fs);  // pi x 1681.974450955533 Hz
    const double shelfQ = 0.7071752369554196;
    const double vh = 1.5848647011308556;  // 3.999843853973347 dB
    const double vb = 1.2587209302325617;  // vh ^ 0.4996667741545416
    // Every shelf coefficient below is divided by this, so a0 is 1 and is left out of the ten
    // returned values.
    const double shelfA0 = 1 + shelfK / shelfQ + shelfK * shelfK;

    // High-pass near 38 Hz.
    const double passK = std::tan(119.8061151453059 / fs);  // pi x 38.13547087602444 Hz
    const double passQ = 0.5003270373238773;
    const double passA0 = 1 + passK / passQ + passK * passK;

    // Order matters to the cascade: shelf b0 b1 b2 a1 a2, then high-pass b0 b1 b2 a1 a2. The
    // high-pass numerator is left unscaled by passA0.
    return {
        (vh + vb * shelfK / shelfQ + shelfK * shelfK) / shelfA0,
        2 * (shelfK * shelfK - vh) / shelfA0,
        (vh - vb * shelfK / shelfQ + shelfK * shelfK) / shelfA0,
        2 * (shelfK * shelfK - 1) / shelfA0,
        (1 - shelfK / shelfQ + shelfK * shelfK) / shelfA0,
        1,
        -2,
        1,
        2 * (passK * passK - 1) / passA0,
        (1 - passK / passQ + passK * passK) / passA0,
    };
}

std::vector<std::vector<float>> phaseFilters(int factor) {
    if (factor < 1) return {};
    constexpr int taps = loudness_kernels::kPhaseTaps;
    const int n = taps * factor;
    const double pi = std::numbers::pi;
    std::vector<double> prototype(size_t(n), 0.0);
    for (int i = 0; i < n; ++i) {
        // t is the tap's offset from the centre in input samples. For factor 4, n = 192 and the
        // centre is 95.5, so tap 0 sits at t = -23.875.
        const double t = (i - (n - 1) / 2.0) / factor;
        const double sinc = t == 0 ? 1.0 : std::sin(pi * t) / (pi * t);
        const double window = 0.42 - 0.5 * std::cos(2 * pi * i / (n - 1)) + 0.08 * std::cos(4 * pi * i / (n - 1));
        prototype[size_t(i)] = window * sinc;
    }
    std::vector<std::vector<float>> phases;
    for (int p = 0; p < factor; ++p) {
        std::vector<double> phase;
        double sum = 0;
        for (int k = 0; k < taps; ++k) {
            // Phase p takes every factor-th prototype tap starting at p. For factor 4, phase 1
            // uses taps 1, 5, 9 and so on.
            phase.push_back(prototype[size_t(p + k * factor)]);
            sum += phase.back();
        }
        // Dividing by the tap sum gives each phase a gain of 1 at 0 Hz. A zero sum is left as is
        // rather than divided.
        if (sum != 0)
            for (double& tap : phase) tap /= sum;
        // Reversed so that correlating with it convolves with the phase.
        std::vector<float> stored(taps);
        for (int k = 0; k < taps; ++k) stored[size_t(k)] = float(phase[size_t(taps - 1 - k)]);
        phases.push_back(std::move(stored));
    }
    return phases;
}

// For example, 44.1 or 48 kHz gives 4, 96 kHz gives 2 and 192 kHz gives 1.
int oversamplingFactor(double fs) {
    if (fs < 88000) return 4;
    if (fs < 176000) return 2;
    return 1;
}

std::vector<double> channelWeights(int channels) {
    if (channels == 5) return {1, 1, 1, 1.41, 1.41};
    if (channels == 6) return {1, 1, 1, 0, 1.41, 1.41};
    // Other counts, such as mono or stereo, weigh every channel 1. Zero or negative counts give an
    // empty list.
    return std::vector<double>(size_t(channels > 0 ? channels : 0), 1.0);
}

}  // namespace LoudnessMeter
