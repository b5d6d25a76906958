/*
 * Writes audio to a file either as AAC in an M4A container through FFmpeg or as 24-bit PCM in a
 * WAV file through QFile. The constructor checks the sample rate and channel count and then opens
 * exactly one of the two backends, Aac or Wav. The write() overloads pass each block to that
 * backend, and finish() has to be called last. In the AAC path, samples go through a resampler
 * when the rate changes, then into a FIFO that cuts them into encoder-sized frames, and the
 * packets the encoder returns are written to the muxer. In the WAV path, a header with zero sizes
 * is written when the file is opened and rewritten with the real sizes in finish().
 */
#include "platform/media/audio_encoder.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

#include "platform/media/ffmpeg_library.h"
#include "platform/media/media_error.h"
#include "platform/media/media_input.h"
#include "platform/media/sample_kernels.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace {

// Every error is reported as MediaError of kind Open, including those that happen while writing.
MediaError failure(const QString& fileName, const QString& what) {
    return MediaError(MediaError::Kind::Open, QStringLiteral("“%1” could not be written: %2.").arg(fileName, what));
}

MediaError failure(const QString& fileName, const QString& what, int code) {
    return failure(fileName, QStringLiteral("%1 (%2)").arg(what, media_input::errorText(code)));
}

// The library reports on every file it writes (statistics, container remarks); only
// errors are worth a line on the console.
void quietenLibraryLog() {
    // The log level belongs to the whole library, and call_once sets it only once, even when
    // several encoders are created on different threads.
    static std::once_flag once;
    std::call_once(once, [] { ffmpeg().av_log_set_level(AV_LOG_ERROR); });
}

bool isWholeRate(double rate) {
    return std::isfinite(rate) && rate >= 1 && rate <= double(std::numeric_limits<int>::max()) &&
           rate == std::floor(rate);
}

}  // namespace

// ---- AAC in MP4 ----

struct AudioEncoder::Aac {
    QString fileName;
    AVFormatContext* out = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    SwrContext* resampler = nullptr;  // only when the rate changes
    // Collects samples until they make up a full encoder frame.
    AVAudioFifo* fifo = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    std::vector<std::vector<float>> resampled;  // one plane per channel
    int channels = 0;
    // Timestamp of the next frame, counted in samples at the codec's time base of 1/rate.
    int64_t nextPts = 0;

    // Every pointer starts out null, so this cleanup also works on an object that open() left half
    // set up. The file is closed if it was opened, but no trailer is written here.
    ~Aac() {
        ffmpeg().av_packet_free(&packet);
        ffmpeg().av_frame_free(&frame);
        if (fifo) ffmpeg().av_audio_fifo_free(fifo);
        ffmpeg().swr_free(&resampler);
        ffmpeg().avcodec_free_context(&codec);
        if (out) {
            if (out->pb) ffmpeg().avio_closep(&out->pb);
            ffmpeg().avformat_free_context(out);
        }
    }

    [[noreturn]] void fail(const QString& what, int code) const { throw failure(fileName, what, code); }

    // The rate FFmpeg's AAC encoder takes that is closest at or above `wanted`, up to `most`.
    static int outputRate(const AVCodec* encoder, int wanted, int most) {
        std::vector<int> rates;
        for (const int* r = encoder->supported_samplerates; r && *r; ++r) rates.push_back(*r);
        std::sort(rates.begin(), rates.end());
        for (int r : rates)
            if (r >= wanted && r <= most) return r;
        int best = 0;
        for (int r : rates)
            if (r <= most) best = r;
        return best;
    }

    void open(const QString& path, const Settings& s) {
        fileName = QFileInfo(path).fileName();
        channels = s.channels;
        const AVCodec* encoder = ffmpeg().avcodec_find_encoder_by_name("aac");
        if (!encoder) throw failure(fileName, QStringLiteral("this system's FFmpeg has no AAC encoder"));
        const int inRate = int(s.sampleRate);
        // `wanted` is the input rate capped at maxAacSampleRate, so it never exceeds `most`.
        // Example: 96000 Hz input with a cap of 48000 asks for 48000.
        const int rate = outputRate(encoder, std::min(inRate, int(s.maxAacSampleRate)), int(s.maxAacSampleRate));
        if (rate <= 0) throw failure(fileName, QStringLiteral("no AAC sample rate fits %1 Hz").arg(inRate));

        int rc = ffmpeg().avformat_alloc_output_context2(&out, nullptr, "ipod", nullptr);
        if (rc < 0 || !out) fail(QStringLiteral("the M4A container is not available"), rc);
        codec = ffmpeg().avcodec_alloc_context3(encoder);
        frame = ffmpeg().av_frame_alloc();
        packet = ffmpeg().av_packet_alloc();
        stream = ffmpeg().avformat_new_stream(out, nullptr);
        if (!codec || !frame || !packet || !stream) fail(QStringLiteral("out of memory"), AVERROR(ENOMEM));

        codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
        codec->sample_rate = rate;
        codec->bit_rate = s.aacBitRate;
        codec->time_base = AVRational{1, rate};
        codec->thread_count = 1;  // conversions run side by side
        ffmpeg().av_channel_layout_default(&codec->ch_layout, channels);
        // Containers that want the codec setup in the stream header get it from the encoder as
        // global extradata.
        if (out->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        rc = ffmpeg().avcodec_open2(codec, encoder, nullptr);
        if (rc < 0) fail(QStringLiteral("AAC cannot encode %1 channels at %2 Hz").arg(channels).arg(rate), rc);
        rc = ffmpeg().avcodec_parameters_from_context(stream->codecpar, codec);
        if (rc < 0) fail(QStringLiteral("the stream could not be set up"), rc);
        // The muxer may pick a different time base in avformat_write_header(), which is why send()
        // rescales every packet.
        stream->time_base = codec->time_base;

        // The input and output layout and sample format are the same, so the resampler only
        // changes the rate.
        if (rate != inRate) {
            rc = ffmpeg().swr_alloc_set_opts2(&resampler, &codec->ch_layout, AV_SAMPLE_FMT_FLTP, rate,
                                              &codec->ch_layout, AV_SAMPLE_FMT_FLTP, inRate, 0, nullptr);
            if (rc >= 0) rc = ffmpeg().swr_init(resampler);
            if (rc < 0) fail(QStringLiteral("the audio could not be resampled"), rc);
            resampled.assign(size_t(channels), {});
        }
        // Falls back to 1024 when the encoder states no frame size; the FIFO starts with room for
        // four frames.
        const int frameSize = codec->frame_size > 0 ? codec->frame_size : 1024;
        fifo = ffmpeg().av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, channels, frameSize * 4);
        if (!fifo) fail(QStringLiteral("out of memory"), AVERROR(ENOMEM));

        // The "file:" prefix with an absolute path keeps FFmpeg from reading a file name that
        // contains ":" as the name of another protocol.
        const QByteArray url = "file:" + QFile::encodeName(QFileInfo(path).absoluteFilePath());
        rc = ffmpeg().avio_open(&out->pb, url.constData(), AVIO_FLAG_WRITE);
        if (rc < 0) fail(QStringLiteral("the file could not be created"), rc);
        rc = ffmpeg().avformat_write_header(out, nullptr);
        if (rc < 0) fail(QStringLiteral("the M4A header could not be written"), rc);
    }

    void write(const float* const* planes, int64_t frames) {
        const int frameSize = codec->frame_size > 0 ? codec->frame_size : 1024;
        // FFmpeg counts samples in int, and the FIFO should stay small: long blocks go in pieces.
        constexpr int64_t kPiece = 65'536;
        // Long blocks go in pieces: 200000 frames go in as 65536, 65536, 65536 and 3392, and after
        // each piece every full frame in the FIFO is encoded.
        for (int64_t done = 0; done < frames;) {
            const int n = int(std::min(frames - done, kPiece));
            std::vector<const uint8_t*> in(static_cast<size_t>(channels));
            // Each channel's pointer is moved forward by the frames already queued.
            for (int c = 0; c < channels; ++c) in[size_t(c)] = reinterpret_cast<const uint8_t*>(planes[c] + done);
            queue(in.data(), n);
            done += n;
            while (ffmpeg().av_audio_fifo_size(fifo) >= frameSize) encodeFromFifo(frameSize);
        }
    }

    // Resamples when needed and appends to the FIFO; `in` null flushes the resampler.
    void queue(const uint8_t* const* in, int frames) {
        // Without a resampler, samples go straight into the FIFO, and a flush has nothing to do.
        if (!resampler) {
            if (!in) return;
            if (ffmpeg().av_audio_fifo_write(fifo, reinterpret_cast<void**>(const_cast<uint8_t**>(in)), frames) <
                frames)
                fail(QStringLiteral("out of memory"), AVERROR(ENOMEM));
            return;
        }
        while (true) {
            // An upper bound on the output for this input (or, when flushing, for what the
            // resampler still holds); the planes are sized to it so that one swr_convert() call
            // takes all the input.
            const int room = ffmpeg().swr_get_out_samples(resampler, in ? frames : 0);
            if (room <= 0) return;
            std::vector<uint8_t*> outPlanes(static_cast<size_t>(channels));
            for (int c = 0; c < channels; ++c) {
                resampled[size_t(c)].resize(size_t(room));
                outPlanes[size_t(c)] = reinterpret_cast<uint8_t*>(resampled[size_t(c)].data());
            }
            const int made = ffmpeg().swr_convert(resampler, outPlanes.data(), room, const_cast<const uint8_t**>(in),
                                                  in ? frames : 0);
            if (made < 0) fail(QStringLiteral("the audio could not be resampled"), made);
            if (made > 0 && ffmpeg().av_audio_fifo_write(fifo, reinterpret_cast<void**>(outPlanes.data()), made) < made)
                fail(QStringLiteral("out of memory"), AVERROR(ENOMEM));
            if (in || made == 0) return;  // one call takes all input; flushing repeats until empty
        }
    }

    // Gives the frame a fresh buffer each time, so data the encoder may still refer to is not
    // overwritten.
    void encodeFromFifo(int frames) {
        ffmpeg().av_frame_unref(frame);
        frame->nb_samples = frames;
        frame->format = AV_SAMPLE_FMT_FLTP;
        frame->sample_rate = codec->sample_rate;
        int rc = ffmpeg().av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout);
        if (rc >= 0) rc = ffmpeg().av_frame_get_buffer(frame, 0);
        if (rc < 0) fail(QStringLiteral("out of memory"), rc);
        if (ffmpeg().av_audio_fifo_read(fifo, reinterpret_cast<void**>(frame->data), frames) < frames)
            fail(QStringLiteral("the audio buffer ran short"), AVERROR_BUG);
        // Example with 1024-sample frames: the timestamps run 0, 1024, 2048 and so on.
        frame->pts = nextPts;
        nextPts += frames;
        send(frame);
    }

    // Sends a frame (null at the end) and writes every packet the encoder has ready.
    void send(const AVFrame* f) {
        // A null frame starts draining; the receive loop then runs until EOF.
        int rc = ffmpeg().avcodec_send_frame(codec, f);
        if (rc < 0) fail(QStringLiteral("the AAC encoder failed"), rc);
        while (true) {
            rc = ffmpeg().avcodec_receive_packet(codec, packet);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return;
            if (rc < 0) fail(QStringLiteral("the AAC encoder failed"), rc);
            // Moves timestamps from the codec's 1/rate into whatever time base the muxer settled
            // on.
            ffmpeg().av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            rc = ffmpeg().av_interleaved_write_frame(out, packet);
            if (rc < 0) fail(QStringLiteral("the audio could not be stored"), rc);
        }
    }

    // Flushes the resampler, encodes what is left in the FIFO, drains the encoder, writes the
    // trailer, and then checks for a write error before closing the file.
    void finish() {
        queue(nullptr, 0);
        const int frameSize = codec->frame_size > 0 ? codec->frame_size : 1024;
        // The last frame may be short: 2500 samples left with a frame size of 1024 are encoded as
        // 1024, 1024 and 452.
        while (ffmpeg().av_audio_fifo_size(fifo) > 0)
            encodeFromFifo(std::min(frameSize, ffmpeg().av_audio_fifo_size(fifo)));
        send(nullptr);
        int rc = ffmpeg().av_write_trailer(out);
        if (rc < 0) fail(QStringLiteral("the M4A index could not be written"), rc);
        if (out->pb->error < 0) fail(QStringLiteral("the disk refused the data"), out->pb->error);
        rc = ffmpeg().avio_closep(&out->pb);
        if (rc < 0) fail(QStringLiteral("the file could not be closed"), rc);
    }
};

// ---- 24-bit PCM in WAV ----

struct AudioEncoder::Wav {
    // RIFF sizes are 32-bit.
    static constexpr uint64_t kMaxRiffBytes = 0xFFFFFFFFull;
    static constexpr int kBytesPerSample = 3;

    QFile file;
    QString fileName;
    int channels = 0;
    uint32_t rate = 0;
    qint64 headerBytes = 0;
    // Bytes of sample data written so far, without the pad byte.
    uint64_t dataBytes = 0;
    std::vector<std::vector<int32_t>> codes;  // one plane of 24-bit codes per channel
    // Pointers to the planes in `codes`, passed to the sample kernels.
    std::vector<int32_t*> codeRows;
    QByteArray buffer;

    [[noreturn]] void fail(const QString& what) const { throw failure(fileName, what); }

    // Writes the lowest `bytes` bytes little-endian: 0x1234 with 2 bytes gives 0x34 then 0x12.
    static void put(QByteArray& out, uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.append(char((value >> (8 * i)) & 0xff));
    }

    QByteArray header() const {
        // With more than two channels, the format tag is 0xFFFE and the header carries a channel
        // mask; otherwise it is tag 1.
        const bool extensible = channels > 2;
        // Example: stereo gives a block of 6 bytes, and at 48000 Hz a byte rate of 288000.
        const uint64_t blockAlign = uint64_t(channels) * kBytesPerSample;
        QByteArray fmt;
        put(fmt, extensible ? 0xFFFE : 1, 2);
        put(fmt, uint64_t(channels), 2);
        put(fmt, rate, 4);
        put(fmt, uint64_t(rate) * blockAlign, 4);
        put(fmt, blockAlign, 2);
        put(fmt, 8 * kBytesPerSample, 2);
        if (extensible) {
            AVChannelLayout layout{};
            ffmpeg().av_channel_layout_default(&layout, channels);
            // The mask comes from FFmpeg's default layout for this channel count, and it is 0 when
            // that layout is not in native order.
            const uint64_t mask = layout.order == AV_CHANNEL_ORDER_NATIVE ? layout.u.mask : 0;
            ffmpeg().av_channel_layout_uninit(&layout);
            // Size of the extension, then the valid bits, the channel mask and the subformat.
            put(fmt, 22, 2);
            put(fmt, 8 * kBytesPerSample, 2);
            put(fmt, mask & 0xFFFFFFFFull, 4);
            put(fmt, 1, 2);  // KSDATAFORMAT_SUBTYPE_PCM
            // Fills the rest of the 16-byte subformat field that the 2-byte value above begins.
            fmt.append("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
        }
        // RIFF chunks have an even length: odd sample data gets one pad byte, which the RIFF size
        // counts but the data size does not. For example, a single mono frame is 3 bytes and gets
        // a pad byte.
        const uint64_t pad = dataBytes & 1;
        QByteArray out("RIFF");
        // Counts "WAVE" (4 bytes), the fmt chunk header (8), the fmt body, the data chunk header
        // (8), the data and the pad. Example: a 16-byte fmt body with 6 bytes of data gives
        // 4+8+16+8+6 = 42.
        put(out, 4 + 8 + uint64_t(fmt.size()) + 8 + dataBytes + pad, 4);
        out.append("WAVEfmt ");
        put(out, uint64_t(fmt.size()), 4);
        out.append(fmt);
        out.append("data");
        put(out, dataBytes, 4);
        return out;
    }

    void open(const QString& path, const Settings& s) {
        fileName = QFileInfo(path).fileName();
        channels = s.channels;
        rate = uint32_t(s.sampleRate);
        // Keeps the block size, channels × 3, within its 16-bit field: at most 21845 channels.
        if (channels > 0xFFFF / kBytesPerSample) fail(QStringLiteral("too many channels for a WAV file"));
        file.setFileName(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) fail(file.errorString());
        // The header's length depends only on the channel count, so the zero-size header written
        // here can be overwritten in place by finish().
        const QByteArray head = header();
        headerBytes = head.size();
        if (file.write(head) != head.size()) fail(file.errorString());
    }

    // Room for the 24-bit codes of `frames` frames, one plane per channel.
    int32_t* const* codePlanes(int64_t frames) {
        codes.resize(size_t(channels));
        codeRows.resize(size_t(channels));
        for (int c = 0; c < channels; ++c) {
            codes[size_t(c)].resize(size_t(frames));
            codeRows[size_t(c)] = codes[size_t(c)].data();
        }
        return codeRows.data();
    }

    void write(const float* const* planes, int64_t frames) {
        int32_t* const* rows = codePlanes(frames);
        for (int c = 0; c < channels; ++c) sample_kernels::floatTo24(planes[c], frames, rows[c]);
        writeCodes(frames);
    }

    void write(const int32_t* const* planes, int64_t frames) {
        int32_t* const* rows = codePlanes(frames);
        for (int c = 0; c < channels; ++c) sample_kernels::int32To24(planes[c], frames, rows[c]);
        writeCodes(frames);
    }

    // The codes of codePlanes(), interleaved as 3-byte samples, to the file.
    void writeCodes(int64_t frames) {
        const uint64_t bytes = uint64_t(frames) * uint64_t(channels) * kBytesPerSample;
        // The header and a possible pad byte are counted too, so that the 32-bit RIFF size written
        // in finish() cannot overflow.
        if (dataBytes + bytes + uint64_t(headerBytes) + 1 > kMaxRiffBytes)
            fail(QStringLiteral("the audio is too long for a WAV file"));
        buffer.resize(qsizetype(bytes) + 1);  // pack24 stores whole words: one byte to spare
        sample_kernels::pack24(codeRows.data(), channels, frames, reinterpret_cast<unsigned char*>(buffer.data()));
        // Only `bytes` bytes are written, not the spare byte.
        if (file.write(buffer.constData(), qint64(bytes)) != qint64(bytes)) fail(file.errorString());
        dataBytes += bytes;
    }

    void finish() {
        if ((dataBytes & 1) && file.write("\0", 1) != 1) fail(file.errorString());
        const QByteArray head = header();
        // Rewrites the header at the start with the final sizes.
        if (!file.seek(0) || file.write(head) != head.size() || !file.flush()) fail(file.errorString());
        file.close();
        if (file.error() != QFileDevice::NoError) fail(file.errorString());
    }
};

// ---- The encoder ----

AudioEncoder::AudioEncoder(const QString& path, const Settings& settings) {
    // Both checks run before any file is created.
    const QString fileName = QFileInfo(path).fileName();
    if (!isWholeRate(settings.sampleRate))
        throw failure(fileName, QStringLiteral("the sample rate %1 Hz cannot be stored").arg(settings.sampleRate));
    if (settings.channels <= 0) throw failure(fileName, QStringLiteral("the audio has no channel"));
    // Any format other than aacM4A gives a WAV file.
    if (settings.format == Format::aacM4A) {
        quietenLibraryLog();
        aac_ = std::make_unique<Aac>();
        aac_->open(path, settings);
    } else {
        wav_ = std::make_unique<Wav>();
        wav_->open(path, settings);
    }
}

AudioEncoder::~AudioEncoder() = default;

// For AAC this is the rate the encoder really uses, which can differ from the input rate when the
// audio is resampled; for WAV it is the input rate.
double AudioEncoder::outputSampleRate() const { return aac_ ? double(aac_->codec->sample_rate) : double(wav_->rate); }

// Blocks of zero or fewer frames are ignored; exactly one of aac_ and wav_ is set.
void AudioEncoder::write(const float* const* planes, int64_t frames) {
    if (frames <= 0) return;
    if (aac_) aac_->write(planes, frames);
    if (wav_) wav_->write(planes, frames);
}

// WAV turns the integers into 24-bit codes directly; for AAC the whole block is converted to float
// first, and Aac::write() then splits it into pieces.
void AudioEncoder::write(const int32_t* const* planes, int64_t frames) {
    if (frames <= 0) return;
    if (wav_) wav_->write(planes, frames);
    if (aac_) {
        // AAC encodes float: the integers are scaled to it here.
        std::vector<std::vector<float>> floats(size_t(aac_->channels), std::vector<float>(size_t(frames)));
        std::vector<const float*> rows;
        for (int c = 0; c < aac_->channels; ++c) {
            sample_kernels::int32ToFloat(planes[c], 1, frames, floats[size_t(c)].data());
            rows.push_back(floats[size_t(c)].data());
        }
        aac_->write(rows.data(), frames);
    }
}

// Without this call, the WAV header keeps its zero sizes and the M4A file gets no trailer, because
// the destructors only release resources.
void AudioEncoder::finish() {
    if (aac_) aac_->finish();
    if (wav_) wav_->finish();
}
