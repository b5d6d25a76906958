/*
 * Checks AudioEncoder: 24-bit WAV that decodes back to the same codes with a correct header for 1
 * to 6 channels, clipping and rounding of out-of-range, NaN and sub-step samples, AAC in M4A with
 * the expected rate, channels and length, and MediaError for settings or paths it cannot use.
 * encode opens an encoder, feeds it planar blocks and calls finish; the WAV checks read header
 * fields straight from the bytes with le, and the results are compared with ffprobe and with
 * decodeAll.
 */
#include "platform/media/audio_encoder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <cmath>

#include "platform/media/media_error.h"
#include "platform/media/media_oracles.h"
#include "support/temp_env.h"

using media_test::Planar;

namespace {

// Each block passes one pointer per channel offset by done frames; the last block is cut to frames
// − done, e.g. 4801 frames in blocks of 1000 end with 801, and finish is called once after all
// writes.
void encode(const QString& path, const AudioEncoder::Settings& settings, const Planar& audio, int64_t block = 1000) {
    AudioEncoder encoder(path, settings);
    const int64_t frames = int64_t(audio[0].size());
    for (int64_t done = 0; done < frames; done += block) {
        std::vector<const float*> planes;
        for (const auto& channel : audio) planes.push_back(channel.data() + done);
        encoder.write(planes.data(), std::min(block, frames - done));
    }
    encoder.finish();
}

// Exact 24-bit codes as floats, different on every channel.
Planar codes24(int channels, int frames) {
    Planar p(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames)));
    uint32_t state = 12345;
    for (auto& channel : p)
        for (float& v : channel) {
            state = state * 1664525u + 1013904223u;
            // state >> 8 keeps the top 24 bits (0 to 16777215); subtracting 2^23 centres them on
            // -8388608 to 8388607, and dividing by 2^23 gives floats that are exact 24-bit codes.
            // The state runs on across channels, so each channel gets different values.
            v = float(int32_t(state >> 8) - (1 << 23)) / 8388608.0f;
        }
    return p;
}

// Reads an unsigned little-endian value of `bytes` bytes at offset `at`; bytes 01 02 read with 2
// give 0x0201.
uint32_t le(const QByteArray& b, qsizetype at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint32_t(uint8_t(b[at + i])) << (8 * i);
    return v;
}

TEST(AudioEncoderTest, Wav24RoundTripsBitForBit) {
    for (int channels : {1, 2, 3, 6}) {
        SCOPED_TRACE(channels);
        const QString path = testsupport::makeTempDir() + "/out";  // no extension: the format is in the settings
        // 4801 frames at 3 bytes is 14403 data bytes for mono, an odd size that needs a pad byte.
        const Planar audio = codes24(channels, 4801);              // odd data size for one channel: a pad byte
        encode(path, {.format = AudioEncoder::Format::pcm24WAV, .sampleRate = 96000, .channels = channels}, audio);

        EXPECT_EQ(media_test::decodeAll(path), audio);
        const auto probed = media_test::ffprobe(path);
        ASSERT_TRUE(probed);
        EXPECT_EQ(probed->codec, "pcm_s24le");
        EXPECT_EQ(probed->sampleRate, 96000);
        EXPECT_EQ(probed->channels, channels);

        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const bool extensible = channels > 2;
        // Fixed RIFF offsets: fmt size at 16, format tag at 20 (1 PCM, 0xFFFE extensible), bits
        // per sample at 34; more than two channels are expected to use the 40-byte extensible fmt.
        EXPECT_EQ(le(bytes, 16, 4), extensible ? 40u : 16u);  // fmt chunk size
        EXPECT_EQ(le(bytes, 20, 2), extensible ? 0xFFFEu : 1u);
        EXPECT_EQ(le(bytes, 34, 2), 24u);
        // The RIFF size counts everything after its first 8 bytes.
        EXPECT_EQ(le(bytes, 4, 4), uint32_t(bytes.size() - 8));  // RIFF size, pad byte included
        EXPECT_EQ(media_test::wavData(path).size(), qsizetype(4801 * 3 * channels));
    }
}

TEST(AudioEncoderTest, Wav24ClipsToFullScale) {
    const QString path = testsupport::makeTempDir() + "/clip.wav";
    // Above and below full scale clip to the extreme codes, NaN becomes 0, and half a code step,
    // 0.5/2^23, must round up to code 1.
    const Planar audio{{1.5f, -2.0f, 1.0f, -1.0f, std::nanf(""), 0.5f / 8388608.0f}};
    encode(path, {.format = AudioEncoder::Format::pcm24WAV, .sampleRate = 44100, .channels = 1}, audio);
    const QByteArray data = media_test::wavData(path);
    // Six samples at 3 bytes each.
    ASSERT_EQ(data.size(), 18);
    const int32_t expected[] = {8388607, -8388608, 8388607, -8388608, 0, 1};
    for (int i = 0; i < 6; ++i) {
        // Shifting left by 8 and then arithmetically right by 8 sign-extends the 24-bit value,
        // e.g. 0x800000 becomes -8388608.
        const int32_t code = int32_t(le(data, i * 3, 3) << 8) >> 8;
        EXPECT_EQ(code, expected[i]) << i;
    }
}

TEST(AudioEncoderTest, AacRateChannelsAndLength) {
    const struct {
        double inRate;
        int channels;
        int outRate;
    } rows[] = {{96000, 2, 48000}, {44100, 1, 44100}, {22050, 2, 22050}, {48000, 6, 48000}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.inRate);
        const QString path = testsupport::makeTempDir() + "/aac.m4a";
        const int frames = int(r.inRate * 1.5);
        AudioEncoder::Settings settings{
            .format = AudioEncoder::Format::aacM4A, .sampleRate = r.inRate, .channels = r.channels};
        encode(path, settings, media_test::sine(r.channels, frames, r.inRate, 440, 0.5), 4096);
        const auto probed = media_test::ffprobe(path);
        ASSERT_TRUE(probed);
        EXPECT_EQ(probed->codec, "aac");
        EXPECT_TRUE(probed->container.contains("m4a")) << probed->container.toStdString();
        EXPECT_EQ(probed->sampleRate, r.outRate);
        EXPECT_EQ(probed->channels, r.channels);
        // Duration may be off by one AAC frame of 1024 samples at the output rate.
        EXPECT_NEAR(probed->durationSeconds, 1.5, 1024.0 / r.outRate);
        // The priming is recorded: our decoder returns the length written.
        const Planar decoded = media_test::decodeAll(path);
        EXPECT_NEAR(double(decoded[0].size()), 1.5 * r.outRate, 1);
    }
}

TEST(AudioEncoderTest, SettingsAndFilesItCannotUse) {
    const QString dir = testsupport::makeTempDir();
    // True only when the constructor or finish throws MediaError with text; a clean finish counts
    // as not failing.
    const auto fails = [](const QString& path, const AudioEncoder::Settings& s) {
        try {
            AudioEncoder encoder(path, s);
            encoder.finish();
        } catch (const MediaError& e) {
            return !e.text().isEmpty();
        }
        return false;
    };
    using F = AudioEncoder::Format;
    // Zero and fractional sample rates, zero channels, a folder that does not exist for either
    // format, and 24 channels for AAC must each be refused.
    EXPECT_TRUE(fails(dir + "/a.wav", {.format = F::pcm24WAV, .sampleRate = 0, .channels = 2}));
    EXPECT_TRUE(fails(dir + "/b.wav", {.format = F::pcm24WAV, .sampleRate = 44100.5, .channels = 2}));
    EXPECT_TRUE(fails(dir + "/c.wav", {.format = F::pcm24WAV, .sampleRate = 44100, .channels = 0}));
    EXPECT_TRUE(fails(dir + "/missing/d.wav", {.format = F::pcm24WAV, .sampleRate = 44100, .channels = 2}));
    EXPECT_TRUE(fails(dir + "/missing/e.m4a", {.format = F::aacM4A, .sampleRate = 44100, .channels = 2}));
    EXPECT_TRUE(fails(dir + "/f.m4a", {.format = F::aacM4A, .sampleRate = 44100, .channels = 24}));
}

}  // namespace
