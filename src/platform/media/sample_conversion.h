#pragma once

// Internal to the media layer: decoded FFmpeg samples to planar float, full scale = 1.0.

#include <cstdint>

extern "C" {
#include <libavutil/frame.h>
}

namespace sample_conversion {

// Whether frames of this sample format can be converted.
bool supports(int sampleFormat);

// Writes frames [first, first + count) of every channel of `frame` to planes[c] + offset.
void toPlanarFloat(const AVFrame& frame, int channels, int64_t first, int64_t count, float* const* planes,
                   int64_t offset);

}  // namespace sample_conversion
