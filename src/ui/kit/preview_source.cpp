/*
 * Decodes an audio file on demand and serves it as a read-only stream of interleaved samples. Each
 * refill asks the decoder for one block into per-channel float planes. It then interleaves up to
 * two of those channels into pending_, as float or 16-bit integers depending on the current
 * format. readData drains pending_ and refills it when it runs out. Once a read yields no frames
 * or throws, ended_ stays set for good.
 */
#include "ui/kit/preview_source.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/media/audio_decoder.h"
#include "platform/media/media_error.h"

namespace {

// Each plane holds exactly this many frames, and no read asks the decoder for more.
constexpr int64_t previewBlockFrames = 4096;

}  // namespace

PreviewSource::PreviewSource(const QString& path) : decoder_(std::make_unique<AudioDecoder>(path)) {
    const AudioDecoder::Format& f = decoder_->format();
    // A file reporting no channels is treated as mono, so there is always at least one plane and
    // an output channel count of 1 or 2.
    fileChannels_ = std::max(1, f.channels);
    format_.setSampleRate(int(std::lround(f.sampleRate)));
    // A six-channel file gets two output channels; refill then copies only planes 0 and 1.
    format_.setChannelCount(std::min(fileChannels_, 2));
    format_.setSampleFormat(QAudioFormat::Float);
    // Duration stays 0 unless both values are known; for example, 441000 frames at 44100 Hz gives
    // 10 seconds.
    if (f.estimatedFrames > 0 && f.sampleRate > 0) duration_ = double(f.estimatedFrames) / f.sampleRate;
    planes_.assign(size_t(fileChannels_), std::vector<float>(size_t(previewBlockFrames)));
    // These pointers stay valid because planes_ is never resized after this.
    for (auto& plane : planes_) pointers_.push_back(plane.data());
    open(QIODevice::ReadOnly);
}

PreviewSource::~PreviewSource() = default;

void PreviewSource::useInt16() { format_.setSampleFormat(QAudioFormat::Int16); }

bool PreviewSource::atEnd() const { return ended_ && pendingAt_ >= pending_.size(); }

qint64 PreviewSource::bytesAvailable() const {
    // While decoding continues, 4096 is added so a drained buffer still reports more to come; it
    // is a hint, not a byte count.
    return (pending_.size() - pendingAt_) + QIODevice::bytesAvailable() + (ended_ ? 0 : 4096);
}

bool PreviewSource::refill() {
    if (ended_) return false;
    int64_t frames = 0;
    try {
        frames = decoder_->read(pointers_.data(), previewBlockFrames);
    } catch (const MediaError&) {
        // A decoding error is handled like the end of the file: the stream stops.
        frames = 0;
    }
    if (frames <= 0) {
        ended_ = true;
        return false;
    }
    const int out = format_.channelCount();
    const bool asFloat = format_.sampleFormat() == QAudioFormat::Float;
    // For example, 4096 stereo float frames take 4096 × 2 × 4 = 32768 bytes.
    pending_.resize(qsizetype(frames) * out * (asFloat ? 4 : 2));
    pendingAt_ = 0;
    char* dst = pending_.data();
    for (int64_t i = 0; i < frames; ++i)
        for (int c = 0; c < out; ++c) {
            const float v = planes_[size_t(c)][size_t(i)];
            if (asFloat) {
                std::memcpy(dst, &v, 4);
                dst += 4;
            } else {
                const float clipped = std::clamp(v, -1.0f, 1.0f);
                // Values past ±1 are clipped first, so -1 maps to -32767 and 0.5 maps to
                // lround(16383.5) = 16384.
                const qint16 s = qint16(std::lround(clipped * 32767.0f));
                std::memcpy(dst, &s, 2);
                dst += 2;
            }
        }
    return true;
}

qint64 PreviewSource::readData(char* data, qint64 maxSize) {
    qint64 written = 0;
    while (written < maxSize) {
        // A refill happens only once pending_ is drained; if it fails, the bytes copied so far are
        // returned, possibly 0.
        if (pendingAt_ >= pending_.size() && !refill()) break;
        const qint64 n = std::min<qint64>(maxSize - written, pending_.size() - pendingAt_);
        std::memcpy(data + written, pending_.constData() + pendingAt_, size_t(n));
        pendingAt_ += n;
        written += n;
    }
    return written;
}
