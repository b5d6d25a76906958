#include "platform/media/sample_conversion.h"

#include "platform/media/ffmpeg_library.h"

extern "C" {
#include <libavutil/samplefmt.h>
}

namespace sample_conversion {

namespace {

// Integer scales: the most negative code maps to -1.0, so full scale is 1.0.
struct FromU8 {
    float operator()(uint8_t v) const { return (float(v) - 128.0f) * (1.0f / 128.0f); }
};
struct FromS16 {
    float operator()(int16_t v) const { return float(v) * (1.0f / 32768.0f); }
};
struct FromS32 {
    float operator()(int32_t v) const { return float(v) * (1.0f / 2147483648.0f); }
};
struct FromS64 {
    float operator()(int64_t v) const { return float(double(v) * (1.0 / 9223372036854775808.0)); }
};
struct FromFloat {
    float operator()(float v) const { return v; }
};
struct FromDouble {
    float operator()(double v) const { return float(v); }
};

template <typename Sample, typename Convert>
void convert(const AVFrame& frame, bool planar, int channels, int64_t first, int64_t count, float* const* planes,
             int64_t offset) {
    const Convert cv;
    for (int c = 0; c < channels; ++c) {
        float* out = planes[c] + offset;
        if (planar) {
            const auto* in = reinterpret_cast<const Sample*>(frame.extended_data[c]) + first;
            for (int64_t i = 0; i < count; ++i) out[i] = cv(in[i]);
        } else {
            const auto* in = reinterpret_cast<const Sample*>(frame.extended_data[0]) + first * channels + c;
            for (int64_t i = 0; i < count; ++i) out[i] = cv(in[i * channels]);
        }
    }
}

}  // namespace

bool supports(int sampleFormat) {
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

void toPlanarFloat(const AVFrame& frame, int channels, int64_t first, int64_t count, float* const* planes,
                   int64_t offset) {
    const auto format = static_cast<AVSampleFormat>(frame.format);
    const bool planar = ffmpeg().av_sample_fmt_is_planar(format);
    switch (ffmpeg().av_get_packed_sample_fmt(format)) {
        case AV_SAMPLE_FMT_U8:
            return convert<uint8_t, FromU8>(frame, planar, channels, first, count, planes, offset);
        case AV_SAMPLE_FMT_S16:
            return convert<int16_t, FromS16>(frame, planar, channels, first, count, planes, offset);
        case AV_SAMPLE_FMT_S32:
            return convert<int32_t, FromS32>(frame, planar, channels, first, count, planes, offset);
        case AV_SAMPLE_FMT_S64:
            return convert<int64_t, FromS64>(frame, planar, channels, first, count, planes, offset);
        case AV_SAMPLE_FMT_FLT:
            return convert<float, FromFloat>(frame, planar, channels, first, count, planes, offset);
        case AV_SAMPLE_FMT_DBL:
            return convert<double, FromDouble>(frame, planar, channels, first, count, planes, offset);
        default:
            return;
    }
}

}  // namespace sample_conversion
