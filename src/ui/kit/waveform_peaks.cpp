/*
 * Decodes an audio file block by block into per-channel buffers and reduces the first channel to
 * bucket peaks. When the decoder states a frame count, it reads a fixed number of frames per
 * bucket. When it does not, it keeps the peak of every 64 frames and then merges those into
 * buckets. compute() picks the pass, turns a stop request into none and scales the result so the
 * loudest bucket is 1. synthetic() needs no decoder or file.
 */
#include "ui/kit/waveform_peaks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/media/audio_decoder.h"
#include "platform/media/media_error.h"

namespace kit::peaks {

namespace {

// Frames decoded per read: bounds memory whatever the file claims.
constexpr int64_t blockFrames = 16384;

// Owns the decoder and one block-sized buffer per channel. `pointers` holds each buffer's start in
// the form decoder.read() takes and is filled once, so the buffers must not be resized afterwards.
// A format reporting zero channels still gets one buffer.
struct Reader {
    AudioDecoder decoder;
    int channels;
    std::vector<std::vector<float>> planes;
    std::vector<float*> pointers;

    explicit Reader(const QString& path) : decoder(path), channels(std::max(1, decoder.format().channels)) {
        planes.assign(size_t(channels), std::vector<float>(size_t(blockFrames)));
        for (auto& plane : planes) pointers.push_back(plane.data());
    }
    // Up to `frames` frames; the first channel's samples land in planes[0].
    int64_t read(int64_t frames) { return decoder.read(pointers.data(), std::min(frames, blockFrames)); }
};

// Divides by the largest value; an empty or all-zero outline is left as it is, so there is no
// division by zero.
void normalise(std::vector<float>& values) {
    const float top = values.empty() ? 0.0f : *std::max_element(values.begin(), values.end());
    if (top > 0)
        for (float& v : values) v /= top;
}

// Bucket values when the length is known: `count` buckets of `perBucket` frames. The
// sample index within a bucket restarts at 0 for each bucket (every third sample).
std::vector<float> knownLength(Reader& reader, int64_t length, int count, const std::stop_token& stop, bool& failed) {
    // For example, 1,000,000 frames in 160 buckets give 6,250 frames each. With 100 frames, each
    // bucket gets 1 frame and the reads run out after 100 values.
    const int64_t perBucket = std::max<int64_t>(length / count, 1);
    std::vector<float> values;
    values.reserve(size_t(std::min<int64_t>(count, length)));
    for (int b = 0; b < count; ++b) {
        if (stop.stop_requested()) {
            failed = true;
            return {};
        }
        float peak = 0;
        int64_t done = 0;
        while (done < perBucket) {
            int64_t got = 0;
            try {
                got = reader.read(perBucket - done);
            } catch (const MediaError&) {
                got = -1;
            }
            // At the end of data or on a decode error, a partly filled bucket is still kept and
            // the buckets so far are returned, not a failure.
            if (got <= 0) {
                if (done > 0) values.push_back(peak);
                return values;
            }
            const float* s = reader.planes[0].data();
            // Every third sample, counted from the start of the bucket.
            int64_t first = (3 - done % 3) % 3;
            for (int64_t i = first; i < got; i += 3) peak = std::max(peak, std::fabs(s[i]));
            done += got;
        }
        values.push_back(peak);
    }
    return values;
}

// When the container gives no length: keep the peak of every 64 frames of the first
// channel (every third sample), then merge those into the buckets.
std::vector<float> unknownLength(Reader& reader, int count, const std::stop_token& stop, bool& failed) {
    constexpr int64_t grain = 64;
    std::vector<float> grains;
    int64_t frames = 0;
    float peak = 0;
    for (;;) {
        if (stop.stop_requested()) {
            failed = true;
            return {};
        }
        int64_t got = 0;
        try {
            got = reader.read(blockFrames);
        } catch (const MediaError&) {
            got = 0;
        }
        if (got <= 0) break;
        const float* s = reader.planes[0].data();
        for (int64_t i = 0; i < got; ++i, ++frames) {
            // `frames` counts from the file's start, so the every-third pattern carries across
            // block boundaries.
            if (frames % 3 == 0) peak = std::max(peak, std::fabs(s[i]));
            if ((frames + 1) % grain == 0) {
                grains.push_back(peak);
                peak = 0;
            }
        }
    }
    // Frames after the last full grain still form one more grain.
    if (frames % grain != 0) grains.push_back(peak);
    if (frames == 0) return {};
    const int64_t buckets = std::min<int64_t>(count, frames);
    std::vector<float> values(size_t(buckets), 0.0f);
    for (size_t g = 0; g < grains.size(); ++g) {
        // Grain g starts at frame g × 64 and is scaled to the bucket count. With 10,000 frames and
        // 160 buckets, grain 10 (frame 640) lands in bucket 640 × 160 / 10,000 = 10. The min keeps
        // the result within the last bucket.
        const int64_t bucket = std::min<int64_t>(int64_t(g) * grain * buckets / frames, buckets - 1);
        values[size_t(bucket)] = std::max(values[size_t(bucket)], grains[g]);
    }
    return values;
}

}  // namespace

std::optional<std::vector<float>> compute(const QString& path, int count, std::stop_token stop) {
    if (count <= 0) return std::nullopt;
    try {
        Reader reader(path);
        const int64_t length = reader.decoder.format().estimatedFrames;
        // A stated length of zero means no frames; a negative one takes the pass that reads to the
        // end.
        if (length == 0) return std::nullopt;
        bool failed = false;
        std::vector<float> values =
            length > 0 ? knownLength(reader, length, count, stop, failed) : unknownLength(reader, count, stop, failed);
        // A stop request gives none even when some buckets were already read.
        if (failed) return std::nullopt;
        if (values.empty()) return std::nullopt;
        normalise(values);
        return values;
    } catch (const MediaError&) {
        return std::nullopt;
    }
}

std::vector<float> synthetic(const QString& seed, int count, int energy) {
    std::uint64_t h = 14695981039346656037ULL;
    for (char byte : seed.toUtf8()) {
        h ^= std::uint8_t(byte);
        h *= 1099511628211ULL;
    }
    if (count <= 0) return {};
    // Energy below 2 counts as 2, so e is 0.64 at energy 2 and 1.0 at energy 10.
    const float e = 0.55f + 0.45f * (float(std::max(energy, 2)) / 10.0f);
    std::vector<float> values;
    values.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const float t = float(i) / float(count);
        const float s = std::sin(0.31f * float(i));
        h = h * 6364136223846793005ULL + 1442695040888963407ULL;
        const float r = float((h >> 33) % 1000);
        // The envelope rises over the first sixth and falls over the last fifth; at t = 0.1 it is
        // min(0.6, 1) × 1 = 0.6.
        const float envelope = std::min(6 * t, 1.0f) * std::min(5 * (1 - t), 1.0f);
        float v = (std::fabs(s) * 0.45f + 0.55f) * envelope;
        v = v * (r / 1000.0f * 0.65f + 0.35f);
        // The floor of 0.06 makes the first value, where the envelope is 0, exactly 0.06.
        v = std::max(e * v, 0.06f);
        values.push_back(v);
    }
    return values;
}

}  // namespace kit::peaks
