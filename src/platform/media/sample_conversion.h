#pragma once

// Internal to the media layer: decoded FFmpeg samples to planar float (full scale 1.0) or,
// for integer PCM, to planar 32-bit integers (full scale 2^31).

#include <cstdint>

extern "C" {
#include <libavutil/frame.h>
}

namespace sample_conversion {

// Whether frames of this sample format can be converted to float.
bool supports(int sampleFormat);
// Whether frames of this sample format hold integers that convert to 32-bit integers
// exactly (8, 16 and 32 bits), and how many bits they hold: the format's own size, or fewer
// when the stream states that only so many are used (24-bit audio decoded to 32-bit words).
bool isInteger(int sampleFormat);
int integerBits(int sampleFormat, int bitsPerRawSample);

// Writes frames [first, first + count) of every channel of `frame` to planes[c] + offset.
void toPlanarFloat(const AVFrame& frame, int channels, int64_t first, int64_t count, float* const* planes,
                   int64_t offset);
// The same as integers at full scale 2^31; the frame's format must be an integer one.
void toPlanarInt32(const AVFrame& frame, int channels, int64_t first, int64_t count, int32_t* const* planes,
                   int64_t offset);

}  // namespace sample_conversion
