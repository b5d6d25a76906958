#pragma once

#include <QString>
#include <cstdint>
#include <memory>

// Encodes planar 32-bit float audio (full scale 1.0, the layout AudioDecoder delivers)
// into a new local file, block by block, so a long recording never has to be held in
// memory. Two formats:
//  - AAC in an MP4 (.m4a) container, with FFmpeg's own "aac" encoder at a fixed bit
//    rate; the sample rate is the input's, at most `maxAacSampleRate` (higher rates are
//    resampled down); the encoder's priming is recorded so decoders remove it.
//  - 24-bit little-endian integer PCM in a WAV file at the input's rate: samples are
//    rounded to the nearest code (halves away from zero) and clipped to full scale; plain
//    PCM up to two channels, the extensible format above. A source of up to 24 bits decoded
//    by AudioDecoder comes back bit for bit, as float or as integers.
//
//     AudioEncoder encoder(path, {.format = AudioEncoder::Format::aacM4A,
//                                 .sampleRate = 48000, .channels = 2});  // throws MediaError{Open}
//     encoder.write(planes, frames);                                     // throws MediaError{Open}
//     encoder.finish();                                                  // throws MediaError{Open}
//
// The file at `path` is created or truncated; its name need not carry an extension
// (the format is named in the settings), so callers may encode under a temporary name
// and rename the finished file. A file that was not finished, or whose write failed, is
// incomplete: the caller removes it.
class AudioEncoder {
public:
    enum class Format { aacM4A, pcm24WAV };

    struct Settings {
        Format format = Format::pcm24WAV;
        double sampleRate = 0;  // Hz of the audio handed to write()
        int channels = 0;
        int aacBitRate = 256'000;          // bits per second, AAC only
        double maxAacSampleRate = 48'000;  // Hz, AAC only
    };

    // Throws MediaError{Open} when the settings cannot be encoded (no rate, no channel,
    // more channels than the format takes) or the file cannot be created.
    AudioEncoder(const QString& path, const Settings& settings);
    ~AudioEncoder();
    AudioEncoder(const AudioEncoder&) = delete;
    AudioEncoder& operator=(const AudioEncoder&) = delete;

    // Sample rate of the file being written (AAC may be lower than the input's).
    double outputSampleRate() const;

    // Encodes `frames` frames, channel c from planes[c][0 ...]. Throws MediaError{Open}
    // when the file cannot be written (a full disk, say) or the encoder fails.
    void write(const float* const* planes, int64_t frames);
    // The same for integers at full scale 2^31, as AudioDecoder::readIntegers gives them: the
    // WAV's codes come from them without a detour through float.
    void write(const int32_t* const* planes, int64_t frames);

    // Encodes what is still buffered, completes the file and closes it. Throws like write().
    void finish();

private:
    struct Aac;
    struct Wav;
    std::unique_ptr<Aac> aac_;
    std::unique_ptr<Wav> wav_;
};
