#pragma once

#include <QString>
#include <cstdint>
#include <memory>

// Decodes the first audio stream of a local file to planar 32-bit float at the file's own
// sample rate and channel count. Integer PCM is scaled so that full scale is 1.0, and the
// encoder delay and padding of MP3 and AAC are removed. Audio arrives in blocks of the
// caller's size, so a long file never has to be held in memory. Integer PCM (and lossless
// codecs that decode to integers, such as FLAC) can also be read as the integers themselves.
//
//     AudioDecoder decoder(path);                   // throws MediaError{Open}
//     while (int64_t n = decoder.read(planes, cap)) // throws MediaError{Decode}
//         ...
class AudioDecoder {
public:
    struct Format {
        double sampleRate = 0;
        int channels = 0;
        // Length in frames as the container states it (exact for PCM and FLAC with a
        // stream length, an estimate for compressed formats); -1 when unknown. Read to
        // the end of the stream rather than stopping here.
        int64_t estimatedFrames = -1;
        // For audio that decodes to integers (PCM, FLAC, ALAC): the bits each sample holds (8,
        // 16, 24, 32); 0 for audio that decodes to floating point (MP3, AAC, float PCM).
        int integerBits = 0;
    };

    explicit AudioDecoder(const QString& path);
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    const Format& format() const;

    // Writes up to maxFrames frames, channel c to planes[c][0 ...], and returns the number
    // written; 0 means the stream has ended. Throws MediaError{Decode} when the data is
    // damaged or the file cannot be read further; frames returned before stay valid.
    int64_t read(float* const* planes, int64_t maxFrames);

    // The same for audio with integerBits > 0, as integers at full scale 2^31 (the sample's
    // bits at the top of a 32-bit word): no sample is rounded. Throws MediaError{Decode} also
    // when the stream turns out not to hold integers.
    int64_t readIntegers(int32_t* const* planes, int64_t maxFrames);

private:
    struct State;
    std::unique_ptr<State> state_;
};
