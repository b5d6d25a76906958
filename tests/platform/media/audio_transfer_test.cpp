#include "platform/media/audio_transfer.h"

#include <gtest/gtest.h>

#include <stop_token>

#include "platform/media/media_oracles.h"
#include "support/temp_env.h"

using media_test::Planar;
using media_test::WavSample;

namespace {

// Converts `source` to a 24-bit WAV at `target` through the transfer; false when stopped.
bool toWav24(const QString& source, const QString& target, std::stop_token stop = {}) {
    AudioDecoder decoder(source);
    AudioEncoder encoder(target, {.format = AudioEncoder::Format::pcm24WAV,
                                  .sampleRate = decoder.format().sampleRate,
                                  .channels = decoder.format().channels});
    if (!transferAudio(decoder, encoder, stop)) return false;
    encoder.finish();
    return true;
}

struct LosslessCase {
    const char* name;
    WavSample sample;
    QStringList codec;  // how ffmpeg makes the source from a WAV of that sample size
    int channels;
    int integerBits;
};

// Integer masters go across as integers, over several blocks: a 24-bit FLAC or WAV becomes
// the very samples ffmpeg writes for it, a 16-bit one the same samples at 24 bits.
TEST(AudioTransfer, LosslessMastersBecomeTheSameSamplesAt24Bits) {
    if (!media_test::hasTool("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
    const LosslessCase cases[] = {
        {"24-bit FLAC", WavSample::Int24, {"-c:a", "flac"}, 2, 24},
        {"16-bit FLAC", WavSample::Int16, {"-c:a", "flac"}, 3, 16},
        {"24-bit WAV", WavSample::Int24, {"-c:a", "pcm_s24le"}, 3, 24},
    };
    for (const LosslessCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = testsupport::makeTempDir("transfer");
        // Three seconds at 48 kHz: more than two blocks, the last one short.
        media_test::writeWav(dir + "/source.wav", media_test::sine(c.channels, 144'123, 48000, 997, 0.9), 48000,
                             c.sample);
        const QString master = dir + "/master." + (c.codec[1] == "flac" ? "flac" : "wav");
        ASSERT_TRUE(media_test::ffmpeg(QStringList{"-i", dir + "/source.wav"} + c.codec + QStringList{master}));
        EXPECT_EQ(AudioDecoder(master).format().integerBits, c.integerBits);
        ASSERT_TRUE(toWav24(master, dir + "/ours.wav"));
        ASSERT_TRUE(media_test::ffmpeg({"-i", master, "-c:a", "pcm_s24le", dir + "/ffmpeg.wav"}));
        EXPECT_EQ(media_test::wavData(dir + "/ours.wav"), media_test::wavData(dir + "/ffmpeg.wav"));
        EXPECT_EQ(media_test::decodeAll(dir + "/ours.wav"), media_test::decodeAll(master));
    }
}

// Audio that decodes to float goes across as float, rounded once to 24 bits.
TEST(AudioTransfer, FloatSourcesAreRoundedOnce) {
    const QString dir = testsupport::makeTempDir("transfer");
    const Planar audio = media_test::sine(2, 100'001, 44100, 440, 0.7);
    media_test::writeWav(dir + "/float.wav", audio, 44100, WavSample::Float32);
    EXPECT_EQ(AudioDecoder(dir + "/float.wav").format().integerBits, 0);
    ASSERT_TRUE(toWav24(dir + "/float.wav", dir + "/out.wav"));
    const Planar back = media_test::decodeAll(dir + "/out.wav");
    ASSERT_EQ(back.size(), audio.size());
    for (size_t c = 0; c < audio.size(); ++c) {
        ASSERT_EQ(back[c].size(), audio[c].size());
        for (size_t i = 0; i < audio[c].size(); i += 997)
            EXPECT_EQ(back[c][i], std::round(audio[c][i] * 8388608.0f) / 8388608.0f) << i;
    }
}

TEST(AudioTransfer, AStopEndsItBetweenBlocks) {
    const QString dir = testsupport::makeTempDir("transfer");
    media_test::writeWav(dir + "/in.wav", media_test::sine(1, 200'000, 44100, 440, 0.5), 44100, WavSample::Int16);
    std::stop_source stop;
    stop.request_stop();
    EXPECT_FALSE(toWav24(dir + "/in.wav", dir + "/out.wav", stop.get_token()));
}

}  // namespace
