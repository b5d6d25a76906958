/*
 * Decodes one audio stream of a file into caller-supplied planes, a block at a time. The
 * constructor opens the input, picks the best audio stream, tells the demuxer to skip every other
 * stream, opens a single-threaded decoder and fills Format; for MP4 it also works out where the
 * audio ends. read() and readIntegers() both run State::deliver(), which pulls frames through
 * nextFrame(), which in turn pulls packets through readPacketIntoDecoder(). A frame that is only
 * partly delivered is kept in State between calls, and an error that arrives after some frames
 * were delivered is held back until the next call.
 */
#include "platform/media/audio_decoder.h"

#include <QFileInfo>
#include <algorithm>
#include <exception>
#include <utility>

#include "platform/media/ffmpeg_library.h"
#include "platform/media/media_error.h"
#include "platform/media/media_input.h"
#include "platform/media/sample_conversion.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

// Decoders skip an isolated bad packet; this many in a row means the rest of the file is damaged.
constexpr int kMaxConsecutiveBadPackets = 4;

}  // namespace

struct AudioDecoder::State {
    media_input::FormatContext input;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    // Index of the chosen stream; packets of any other stream are released unread.
    int streamIndex = -1;
    Format format;
    QString fileName;
    int64_t frameUsed = 0;  // frames of `frame` already delivered
    int64_t frameEnd = 0;   // frames of `frame` that belong to the audio
    // MP4 states the exact end of the audio in its edit list; FFmpeg drops the encoder's
    // priming samples but decodes the padding after that end. In samples; -1 when unknown.
    int64_t audioEnd = -1;
    // True while `frame` still holds samples not yet delivered, which can carry over from one
    // read() call to the next.
    bool frameValid = false;
    bool flushed = false;  // end of input sent to the decoder
    // Set at the end of the stream and after an error is thrown, so that every later call returns
    // 0.
    bool ended = false;
    // Failures in a row, from sending packets and from receiving frames alike; reset whenever a
    // frame arrives.
    int badPackets = 0;
    std::exception_ptr pendingError;  // raised on the call after the frames before it were delivered

    ~State() {
        ffmpeg().av_frame_free(&frame);
        ffmpeg().av_packet_free(&packet);
        ffmpeg().avcodec_free_context(&codec);
    }

    [[noreturn]] void fail(const QString& what, int code) const {
        throw MediaError(
            MediaError::Kind::Decode,
            QStringLiteral("“%1” could not be decoded: %2 (%3).").arg(fileName, what, media_input::errorText(code)));
    }

    // Feeds the decoder until it has a frame; false at the end of the stream.
    bool nextFrame() {
        // Asks for a frame first, because one packet can yield several frames; only on EAGAIN is
        // another packet read.
        while (true) {
            int rc = ffmpeg().avcodec_receive_frame(codec, frame);
            if (rc >= 0) {
                badPackets = 0;
                if (frame->nb_samples <= 0) continue;
                // The caller's planes are sized from Format, so a frame whose channel count, rate
                // or sample format differs from it ends decoding.
                if (frame->ch_layout.nb_channels != format.channels || frame->sample_rate != codec->sample_rate ||
                    !sample_conversion::supports(frame->format))
                    fail(QStringLiteral("the stream changes its layout"), AVERROR_INVALIDDATA);
                frameEnd = frame->nb_samples;
                // Cuts the padding after the MP4 end. The timestamp is rescaled to samples: with
                // audioEnd 1000, a 1024-sample frame starting at 900 keeps clamp(100, 0, 1024) =
                // 100 samples, and one starting at 1100 keeps 0.
                if (audioEnd >= 0 && frame->best_effort_timestamp != AV_NOPTS_VALUE) {
                    const int64_t start =
                        ffmpeg().av_rescale_q(frame->best_effort_timestamp, input.ctx->streams[streamIndex]->time_base,
                                              AVRational{1, codec->sample_rate});
                    frameEnd = std::clamp<int64_t>(audioEnd - start, 0, frame->nb_samples);
                }
                // A frame lying wholly past the end is released and the loop goes on, so the
                // frames that follow are dropped in the same way until the decoder runs dry.
                if (frameEnd == 0) {
                    ffmpeg().av_frame_unref(frame);
                    continue;
                }
                return true;
            }
            // The decoder reports EOF only after the null packet from readPacketIntoDecoder() has
            // been sent and every frame drained.
            if (rc == AVERROR_EOF) return false;
            // Any other error counts as a bad packet; the fifth one in a row throws.
            if (rc != AVERROR(EAGAIN)) {
                if (++badPackets > kMaxConsecutiveBadPackets) fail(QStringLiteral("damaged audio data"), rc);
                continue;  // the decoder dropped this packet; try the next one
            }
            // Once the flush has been sent, EAGAIN means no frame will come.
            if (flushed) return false;
            readPacketIntoDecoder();
        }
    }

    // Up to maxFrames frames, each stretch of a decoded frame handed to
    // convert(first frame in it, count, offset in the caller's planes).
    template <typename Convert>
    int64_t deliver(int64_t maxFrames, Convert convert) {
        // Rethrows the error held back by the previous call; `ended` makes every later call return
        // 0.
        if (pendingError) {
            ended = true;
            std::rethrow_exception(std::exchange(pendingError, nullptr));
        }
        int64_t written = 0;
        while (written < maxFrames && !ended) {
            if (!frameValid) {
                bool more = false;
                try {
                    more = nextFrame();
                } catch (const MediaError&) {
                    // With nothing delivered yet in this call, the error is thrown at once;
                    // otherwise the frames already converted are returned and the error waits for
                    // the next call.
                    if (written == 0) {
                        ended = true;
                        throw;
                    }
                    pendingError = std::current_exception();
                    break;
                }
                if (!more) {
                    ended = true;
                    break;
                }
                frameValid = true;
                frameUsed = 0;
            }
            // Example: frameEnd 1024, frameUsed 1000, maxFrames 100 and written 0 gives take 24;
            // the next frame then supplies the other 76.
            const int64_t take = std::min<int64_t>(frameEnd - frameUsed, maxFrames - written);
            convert(frameUsed, take, written);
            frameUsed += take;
            written += take;
            if (frameUsed >= frameEnd) {
                ffmpeg().av_frame_unref(frame);
                frameValid = false;
            }
        }
        return written;
    }

    // Reads until one packet of the chosen stream has been handed to the decoder, or until the end
    // of the file.
    void readPacketIntoDecoder() {
        while (true) {
            int rc = ffmpeg().av_read_frame(input.ctx, packet);
            if (rc == AVERROR_EOF) {
                // The null packet puts the decoder into draining mode; `flushed` tells nextFrame()
                // not to ask for more packets.
                ffmpeg().avcodec_send_packet(codec, nullptr);
                flushed = true;
                return;
            }
            // Read errors other than EOF are not counted as bad packets: they throw at once.
            if (rc < 0) fail(QStringLiteral("the file could not be read further"), rc);
            if (packet->stream_index != streamIndex) {
                ffmpeg().av_packet_unref(packet);
                continue;
            }
            rc = ffmpeg().avcodec_send_packet(codec, packet);
            ffmpeg().av_packet_unref(packet);
            // A packet the decoder rejects counts toward the same limit as a failed frame.
            if (rc < 0 && rc != AVERROR(EAGAIN)) {
                if (++badPackets > kMaxConsecutiveBadPackets) fail(QStringLiteral("damaged audio data"), rc);
                continue;
            }
            return;
        }
    }
};

// Every failure here throws MediaError of kind Open; whatever was already allocated is freed by
// State's destructor through state_.
AudioDecoder::AudioDecoder(const QString& path) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.fileName = QFileInfo(path).fileName();
    const QString openError = media_input::open(path, s.input);
    if (!openError.isEmpty()) throw MediaError(MediaError::Kind::Open, openError);

    const AVCodec* decoder = nullptr;
    // Also returns the decoder for the stream in `decoder`.
    s.streamIndex = ffmpeg().av_find_best_stream(s.input.ctx, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (s.streamIndex < 0 || !decoder)
        throw MediaError(MediaError::Kind::Open,
                         QStringLiteral("“%1” holds no audio that can be decoded.").arg(s.fileName));
    // Streams marked AVDISCARD_ALL are skipped by the demuxer instead of being read and then
    // dropped.
    for (unsigned i = 0; i < s.input.ctx->nb_streams; ++i)
        if (int(i) != s.streamIndex) s.input.ctx->streams[i]->discard = AVDISCARD_ALL;

    const AVStream* stream = s.input.ctx->streams[s.streamIndex];
    s.codec = ffmpeg().avcodec_alloc_context3(decoder);
    s.packet = ffmpeg().av_packet_alloc();
    s.frame = ffmpeg().av_frame_alloc();
    if (!s.codec || !s.packet || !s.frame)
        throw MediaError(MediaError::Kind::Open, QStringLiteral("Out of memory opening “%1”.").arg(s.fileName));
    int rc = ffmpeg().avcodec_parameters_to_context(s.codec, stream->codecpar);
    if (rc >= 0) {
        s.codec->pkt_timebase = stream->time_base;
        s.codec->thread_count = 1;  // callers measure several files side by side
        rc = ffmpeg().avcodec_open2(s.codec, decoder, nullptr);
    }
    if (rc < 0)
        throw MediaError(
            MediaError::Kind::Open,
            QStringLiteral("The audio of “%1” cannot be decoded (%2).").arg(s.fileName, media_input::errorText(rc)));

    s.format.sampleRate = s.codec->sample_rate;
    s.format.channels = s.codec->ch_layout.nb_channels;
    s.format.integerBits = sample_conversion::integerBits(s.codec->sample_fmt, s.codec->bits_per_raw_sample);
    if (s.format.sampleRate <= 0 || s.format.channels <= 0)
        throw MediaError(MediaError::Kind::Open,
                         QStringLiteral("“%1” states no sample rate or channel count.").arg(s.fileName));
    // The stream's own duration is preferred; the container's duration is in AV_TIME_BASE units
    // (microseconds). Example: 2,000,000 µs at 48000 Hz gives 96000 frames.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration >= 0) {
        s.format.estimatedFrames =
            ffmpeg().av_rescale_q(stream->duration, stream->time_base, AVRational{1, s.codec->sample_rate});
    } else if (s.input.ctx->duration != AV_NOPTS_VALUE && s.input.ctx->duration >= 0) {
        s.format.estimatedFrames = ffmpeg().av_rescale_q(s.input.ctx->duration, AVRational{1, AV_TIME_BASE},
                                                         AVRational{1, s.codec->sample_rate});
    }
    // iformat->name is a comma-separated list of names, so "mp4" is searched as one entry of it.
    const bool isMP4 = QString::fromUtf8(s.input.ctx->iformat->name).split(u',').contains(QStringLiteral("mp4"));
    if (isMP4 && stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
        // audioEnd is start plus duration, rescaled to samples: with time base 1/44100, start 0
        // and duration 441000, it is 441000, the sample index that deliver() stops at.
        const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
        s.audioEnd =
            ffmpeg().av_rescale_q(start + stream->duration, stream->time_base, AVRational{1, s.codec->sample_rate});
    }
}

AudioDecoder::~AudioDecoder() = default;

const AudioDecoder::Format& AudioDecoder::format() const { return state_->format; }

int64_t AudioDecoder::read(float* const* planes, int64_t maxFrames) {
    State& s = *state_;
    return s.deliver(maxFrames, [&](int64_t first, int64_t count, int64_t offset) {
        sample_conversion::toPlanarFloat(*s.frame, s.format.channels, first, count, planes, offset);
    });
}

// readIntegers() checks the sample format of each stretch before converting it, and throws Decode
// when the frame does not hold integers.
int64_t AudioDecoder::readIntegers(int32_t* const* planes, int64_t maxFrames) {
    State& s = *state_;
    return s.deliver(maxFrames, [&](int64_t first, int64_t count, int64_t offset) {
        if (!sample_conversion::isInteger(s.frame->format))
            s.fail(QStringLiteral("the stream holds no integer samples"), AVERROR_INVALIDDATA);
        sample_conversion::toPlanarInt32(*s.frame, s.format.channels, first, count, planes, offset);
    });
}
