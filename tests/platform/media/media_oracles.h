#pragma once

// What independent readers say about an encoded file: FFmpeg's command-line tools for the
// stream and its loudness, and our own decoder for the samples.

#include <QString>
#include <optional>

#include "platform/media/media_test_support.h"

namespace media_test {

// The whole file decoded by AudioDecoder, in blocks of `block` frames.
Planar decodeAll(const QString& path, int64_t block = 4096);

// A sine of `frames` frames on every channel (channel c shifted by c radians).
Planar sine(int channels, int frames, double rate, double freq, double amplitude);

// The first audio stream as ffprobe reports it.
struct ProbedStream {
    QString codec;  // "aac", "pcm_s24le", …
    int sampleRate = 0;
    int channels = 0;
    double durationSeconds = 0;
    QString container;  // format name, e.g. "wav", "mov,mp4,m4a,3gp,3g2,mj2"
};
std::optional<ProbedStream> ffprobe(const QString& path);

// Integrated loudness (LUFS) by ffmpeg's ebur128 filter; none when it cannot be read.
std::optional<double> ffmpegLoudness(const QString& path);

// The bytes of the "data" chunk of a WAV file (empty when there is none).
QByteArray wavData(const QString& path);

}  // namespace media_test
