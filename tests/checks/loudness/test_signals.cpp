/*
 * Synthesises the planar float signals the loudness tests feed to the analyzer: sines stepped
 * through levels, a seeded music-like mix of a table tone and noise, and silence. Each generator
 * builds the whole buffer at once. Frame counts go through framesFor, so lengths round the same
 * way everywhere. sineSegments computes one mono channel and repeats it on every channel, while
 * musicLike gives each channel its own noise state and pitch.
 */
#include "checks/loudness/test_signals.h"

#include <cmath>
#include <numbers>

namespace test_signals {

// Rounds to the nearest frame: 0.3 s at 48 kHz is 14400 frames and 5.05 s at 44.1 kHz is 222705.
int64_t framesFor(double seconds, double rate) { return std::llround(seconds * rate); }

Planar sineSegments(int channels, double rate, double frequency, const std::vector<Segment>& segments, double phase) {
    std::vector<float> mono;
    // t counts frames across all segments, so the sine's phase carries on unbroken at each level
    // change and only the amplitude jumps.
    int64_t t = 0;
    for (const Segment& s : segments) {
        // Converts dBFS to linear peak amplitude: -20 gives 0.1 and -6.02 gives about 0.5.
        const double amplitude = std::pow(10.0, s.levelDbfs / 20);
        const int64_t n = framesFor(s.seconds, rate);
        for (int64_t i = 0; i < n; ++i, ++t)
            mono.push_back(float(amplitude * std::sin(2 * std::numbers::pi * frequency * double(t) / rate + phase)));
    }
    // One copy of the mono samples per channel.
    return Planar(static_cast<size_t>(channels), mono);
}

Planar musicLike(int channels, double rate, double seconds, uint32_t seed) {
    const double pi = std::numbers::pi;
    // One period of a tone with six falling partials, read by phase.
    constexpr int kTable = 4096;
    // One entry past the period, so interpolation at index kTable - 1 can read index + 1 without
    // wrapping.
    std::vector<float> table(kTable + 1);
    for (int i = 0; i <= kTable; ++i) {
        double v = 0;
        // Partial h has amplitude 1/h and a starting phase of h radians; entry kTable equals entry
        // 0, closing the period.
        for (int h = 1; h <= 6; ++h) v += std::sin(2 * pi * h * i / kTable + h) / h;
        table[size_t(i)] = float(v * 0.45);
    }
    // Sections like verse and chorus: quiet, middle, loud, middle, ..., joined by one-second
    // ramps in dB. The quiet and loud sections are long enough to hold the 10th and 95th
    // percentiles of the short-term loudness.
    const double quiet = -28 - double(seed % 3), middle = -20, loud = -14 + double(seed % 2);
    const double levels[4] = {quiet, middle, loud, middle};
    // Sections last 10, 10.5, 11 or 11.5 s, depending on the seed.
    const double sectionSeconds = 10 + double(seed % 4) * 0.5;
    const auto levelAt = [&](double t) {
        const int section = int(t / sectionSeconds);
        const double into = t - section * sectionSeconds;
        const double here = levels[section % 4];
        // Each section after the first ramps linearly in dB from the previous level during its
        // first second. For example, 0.5 s into a move from -28 to -20 gives -24. Section 0 has no
        // previous level and starts flat.
        if (into >= 1.0 || section == 0) return here;
        const double before = levels[(section - 1) % 4];
        return before + (here - before) * into;
    };

    const int64_t frames = framesFor(seconds, rate);
    Planar out(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames)));
    for (int c = 0; c < channels; ++c) {
        uint32_t state = seed * 2654435761u + uint32_t(c) * 40503u + 1u;
        double lowpass = 0;
        double phase = 0;
        // A fundamental of 110, 220 or 330 Hz by seed, raised 1% per channel index, stored as
        // cycles per frame.
        const double step = 110.0 * (1 + (seed % 3)) * (1 + 0.01 * c) / rate;
        double gain = 0;
        for (int64_t i = 0; i < frames; ++i) {
            const double t = double(i) / rate;
            // The gain is recomputed only every 32 frames, which keeps the pow and sin calls off
            // most samples.
            if (i % 32 == 0)  // a 2 Hz pulse on top of the section level
                gain = std::pow(10.0, levelAt(t) / 20) * (0.8 + 0.2 * std::sin(2 * pi * 2 * t + c));
            const double position = phase * kTable;
            const int index = int(position);
            const double tone =
                table[size_t(index)] + (position - index) * (table[size_t(index + 1)] - table[size_t(index)]);
            phase += step;
            if (phase >= 1) phase -= 1;
            // A 32-bit linear congruential step; unsigned overflow wraps by definition.
            state = state * 1664525u + 1013904223u;
            // The top 24 bits are mapped onto [-1, 1).
            const double white = double(state >> 8) / double(1u << 24) * 2 - 1;
            // A one-pole lowpass with coefficient 0.1 turns the white noise into a duller noise
            // band.
            lowpass += 0.1 * (white - lowpass);
            out[size_t(c)][size_t(i)] = float(gain * (tone + 0.3 * lowpass + 0.03 * white));
        }
    }
    return out;
}

Planar silence(int channels, int64_t frames) {
    return Planar(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames), 0.0f));
}

}  // namespace test_signals
