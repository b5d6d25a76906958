#pragma once

// Signals for the loudness tests, synthesised in planar float.

#include <cstdint>
#include <vector>

#include "platform/media/media_test_support.h"

namespace test_signals {

using media_test::Planar;

struct Segment {
    double seconds;
    double levelDbfs;  // peak amplitude of the sine in dBFS
};

// A sine of `frequency` on every channel through consecutive segments of given level,
// with continuous phase (the EBU Tech 3341/3342 test signals).
Planar sineSegments(int channels, double rate, double frequency, const std::vector<Segment>& segments,
                    double phase = 0);

// Music-like test material: a tone of six partials and filtered noise, in sections at
// three levels some 15 dB apart (like verse and chorus) joined by one-second ramps, with a
// 2 Hz pulse; different on each channel. Deterministic for a given seed.
Planar musicLike(int channels, double rate, double seconds, uint32_t seed);

// Silence.
Planar silence(int channels, int64_t frames);

// Number of frames in `seconds` at `rate`, rounded.
int64_t framesFor(double seconds, double rate);

}  // namespace test_signals
