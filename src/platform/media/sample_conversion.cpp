/*
 * Converts the samples of a decoded FFmpeg frame into caller-owned planar float or int32 buffers.
 * Channel c is read starting at sample `first`, and `count` samples are written to `planes[c] +
 * offset`. The conversion is chosen by the frame's packed format, so the planar and interleaved
 * forms of a format share one case. A `Channel` pointer and stride hide the layout from the
 * conversion loops. `supports`, `isInteger` and `integerBits` classify formats by the same packed
 * form; a format with no case leaves the output planes untouched.
 */
#include "platform/media/sample_conversion.h"

#include <cstddef>

#include "platform/media/ffmpeg_library.h"
#include "platform/media/sample_kernels.h"

extern "C" {
#include <libavutil/samplefmt.h>
}

namespace sample_conversion {

namespace {

// Integer scales: the most negative code maps to -1.0, so full scale is 1.0.
float fromU8(uint8_t v) { return (float(v) - 128.0f) * (1.0f / 128.0f); }
// The scale is 2^63, so INT64_MIN maps to -1.0. The product is taken in double before rounding to
// float.
float fromS64(int64_t v) { return float(double(v) * (1.0 / 9223372036854775808.0)); }

// One channel of a frame: where its first sample lies and how far apart its samples are.
template <typename Sample>
struct Channel {
    const Sample* first;
    // In samples: 1 for planar data, the channel count for interleaved data.
    std::ptrdiff_t stride;
};

template <typename Sample>
Channel<Sample> channelOf(const AVFrame& frame, bool planar, int channels, int c, int64_t first) {
    if (planar) return {reinterpret_cast<const Sample*>(frame.extended_data[c]) + first, 1};
    // Interleaved samples all sit in plane 0: for stereo with `first` 10 and c 1, reading starts
    // at index 21 with stride 2.
    return {reinterpret_cast<const Sample*>(frame.extended_data[0]) + first * channels + c, channels};
}

// Calls convert(channel, out) for every channel of the frame.
template <typename Sample, typename Out, typename Convert>
void eachChannel(const AVFrame& frame, int channels, int64_t first, Out* const* planes, int64_t offset,
                 Convert convert) {
    // Taken from the frame's own format, so the same code serves planar and interleaved frames.
    const bool planar = ffmpeg().av_sample_fmt_is_planar(static_cast<AVSampleFormat>(frame.format));
    for (int c = 0; c < channels; ++c)
        convert(channelOf<Sample>(frame, planar, channels, c, first), planes[c] + offset);
}

template <typename Sample, typename Out, typename Scalar>
void scalarChannels(const AVFrame& frame, int channels, int64_t first, int64_t count, Out* const* planes,
                    int64_t offset, Scalar scalar) {
    eachChannel<Sample>(frame, channels, first, planes, offset, [&](Channel<Sample> in, Out* out) {
        // A plain per-sample loop for formats that have no `sample_kernels` routine.
        for (int64_t i = 0; i < count; ++i) out[i] = scalar(in.first[i * in.stride]);
    });
}

AVSampleFormat packedFormatOf(const AVFrame& frame) {
    return ffmpeg().av_get_packed_sample_fmt(static_cast<AVSampleFormat>(frame.format));
}

}  // namespace

bool supports(int sampleFormat) {
    // The packed form is tested, so planar variants such as float planar are accepted as well.
    switch (ffmpeg().av_get_packed_sample_fmt(static_cast<AVSampleFormat>(sampleFormat))) {
        case AV_SAMPLE_FMT_U8:
        case AV_SAMPLE_FMT_S16:
        case AV_SAMPLE_FMT_S32:
        case AV_SAMPLE_FMT_S64:
        case AV_SAMPLE_FMT_FLT:
        case AV_SAMPLE_FMT_DBL:
            return true;
        default:
            return false;
    }
}

bool isInteger(int sampleFormat) {
    // S64 and the floating formats give false, so they take the float path.
    switch (ffmpeg().av_get_packed_sample_fmt(static_cast<AVSampleFormat>(sampleFormat))) {
        case AV_SAMPLE_FMT_U8:
        case AV_SAMPLE_FMT_S16:
        case AV_SAMPLE_FMT_S32:
            return true;
        default:
            return false;
    }
}

int integerBits(int sampleFormat, int bitsPerRawSample) {
    if (!isInteger(sampleFormat)) return 0;
    const int bits = 8 * ffmpeg().av_get_bytes_per_sample(static_cast<AVSampleFormat>(sampleFormat));
    // Container bits narrowed to the raw depth: S32 with raw 24 gives 24, and S16 with raw 0 gives
    // 16. A raw depth at or above the container size is ignored.
    return bitsPerRawSample > 0 && bitsPerRawSample < bits ? bitsPerRawSample : bits;
}

void toPlanarFloat(const AVFrame& frame, int channels, int64_t first, int64_t count, float* const* planes,
                   int64_t offset) {
    switch (packedFormatOf(frame)) {
        case AV_SAMPLE_FMT_U8:
            return scalarChannels<uint8_t>(frame, channels, first, count, planes, offset, fromU8);
        case AV_SAMPLE_FMT_S16:
            return eachChannel<int16_t>(frame, channels, first, planes, offset, [&](Channel<int16_t> in, float* out) {
                sample_kernels::int16ToFloat(in.first, in.stride, count, out);
            });
        case AV_SAMPLE_FMT_S32:
            return eachChannel<int32_t>(frame, channels, first, planes, offset, [&](Channel<int32_t> in, float* out) {
                sample_kernels::int32ToFloat(in.first, in.stride, count, out);
            });
        case AV_SAMPLE_FMT_S64:
            return scalarChannels<int64_t>(frame, channels, first, count, planes, offset, fromS64);
        case AV_SAMPLE_FMT_FLT:
            return scalarChannels<float>(frame, channels, first, count, planes, offset, [](float v) { return v; });
        case AV_SAMPLE_FMT_DBL:
            return scalarChannels<double>(frame, channels, first, count, planes, offset,
                                          [](double v) { return float(v); });
        default:
            // Formats with no case write nothing, so the planes keep whatever they held.
            return;
    }
}

void toPlanarInt32(const AVFrame& frame, int channels, int64_t first, int64_t count, int32_t* const* planes,
                   int64_t offset) {
    switch (packedFormatOf(frame)) {
        case AV_SAMPLE_FMT_U8:
            return scalarChannels<uint8_t>(frame, channels, first, count, planes, offset,
                                           [](uint8_t v) { return int32_t(uint32_t(v ^ 0x80u) << 24); });
        case AV_SAMPLE_FMT_S16:
            return eachChannel<int16_t>(frame, channels, first, planes, offset, [&](Channel<int16_t> in, int32_t* out) {
                sample_kernels::int16ToInt32(in.first, in.stride, count, out);
            });
        case AV_SAMPLE_FMT_S32:
            return eachChannel<int32_t>(frame, channels, first, planes, offset, [&](Channel<int32_t> in, int32_t* out) {
                sample_kernels::int32ToInt32(in.first, in.stride, count, out);
            });
        default:
            // Only the three formats `isInteger` accepts are converted; any other format leaves
            // the planes unchanged.
            return;
    }
}

}  // namespace sample_conversion
