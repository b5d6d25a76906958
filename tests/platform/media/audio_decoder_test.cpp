/*
 * Checks what AudioDecoder delivers: integer WAV of each width scaled so the most negative code is
 * -1, identical samples whatever the read block size, encoder delay and padding removed from MP3,
 * AAC and ALAC, FLAC bit-exact against its WAV source, and MediaError for files that cannot be
 * opened or that break mid-way. Every file is made in a fresh temporary folder, either by writeWav
 * or by ffmpeg from a WAV. decodeAll drives each test: it reads into one buffer per channel until
 * read returns zero. Tests that need ffmpeg are skipped without it.
 */
#include "platform/media/audio_decoder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <cmath>
#include <numbers>

#include "platform/media/media_error.h"
#include "platform/media/media_test_support.h"
#include "support/temp_env.h"

using media_test::Planar;
using media_test::WavSample;

namespace {

// Decodes a whole file in blocks of `block` frames.
Planar decodeAll(const QString& path, int64_t block = 4096) {
    AudioDecoder decoder(path);
    const int channels = decoder.format().channels;
    Planar out(static_cast<size_t>(channels));
    std::vector<std::vector<float>> buffers(static_cast<size_t>(channels),
                                            std::vector<float>(static_cast<size_t>(block)));
    std::vector<float*> planes;
    for (auto& b : buffers) planes.push_back(b.data());
    // read fills each plane with up to block frames and returns how many; only those n samples of
    // each buffer are appended, and a return of zero ends the loop.
    while (int64_t n = decoder.read(planes.data(), block))
        for (int c = 0; c < channels; ++c)
            out[size_t(c)].insert(out[size_t(c)].end(), planes[size_t(c)], planes[size_t(c)] + n);
    return out;
}

// Channel c is shifted by c radians so channels differ; sample i is amplitude·sin(2π·freq·i/rate +
// phase + c).
Planar sine(int channels, int frames, double rate, double freq, double amplitude, double phase = 0) {
    Planar p(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames)));
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            p[size_t(c)][size_t(i)] = float(amplitude * std::sin(2 * std::numbers::pi * freq * i / rate + phase + c));
    return p;
}

// tolerance is the largest difference allowed for that sample width: one Int8 step of 1/128,
// tighter for wider integers, and none for Float32.
struct ScaleCase {
    WavSample format;
    float tolerance;
};

class WavScaling : public ::testing::TestWithParam<ScaleCase> {};

}  // namespace

// Integer PCM must come out with full scale at 1.0: the most negative code is exactly -1.
TEST_P(WavScaling, FullScaleIsOne) {
    const QString path = testsupport::makeTempDir() + "/scale.wav";
    Planar audio{{-1.0f, 0.5f, 0.25f, 0.0f, -0.5f}, {0.0f, -0.25f, 0.125f, -1.0f, 0.75f}};
    media_test::writeWav(path, audio, 44100, GetParam().format);

    AudioDecoder decoder(path);
    EXPECT_EQ(decoder.format().sampleRate, 44100);
    EXPECT_EQ(decoder.format().channels, 2);
    EXPECT_EQ(decoder.format().estimatedFrames, 5);
    const Planar decoded = decodeAll(path);
    ASSERT_EQ(decoded.size(), 2u);
    ASSERT_EQ(decoded[0].size(), 5u);
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(decoded[c][i], audio[c][i], GetParam().tolerance) << c << "/" << i;
    // Checked exactly for every width, on top of the tolerance above.
    EXPECT_EQ(decoded[0][0], -1.0f);
}

INSTANTIATE_TEST_SUITE_P(Formats, WavScaling,
                         ::testing::Values(ScaleCase{WavSample::Int8, 1.0f / 128}, ScaleCase{WavSample::Int16, 1e-4f},
                                           ScaleCase{WavSample::Int24, 1e-6f}, ScaleCase{WavSample::Int32, 1e-7f},
                                           ScaleCase{WavSample::Float32, 0.0f}));

// Block size must not change the samples delivered, including a block that ends mid-frame
// of the decoder and a block of one frame.
TEST(AudioDecoder, BlocksOfAnySizeDeliverTheSameSamples) {
    const QString path = testsupport::makeTempDir() + "/blocks.wav";
    // 10007 frames is prime, so no tested block size divides it and each run ends on a short
    // block; three channels go beyond stereo.
    const Planar audio = sine(3, 10007, 48000, 440, 0.5);
    media_test::writeWav(path, audio, 48000, WavSample::Int24);
    // A block of 2^20 frames is larger than the file, so one read gives the whole file as the
    // reference.
    const Planar whole = decodeAll(path, 1 << 20);
    for (int64_t block : {1, 7, 1000, 4096}) {
        const Planar pieces = decodeAll(path, block);
        EXPECT_EQ(pieces, whole) << block;
    }
    ASSERT_EQ(whole.size(), 3u);
    EXPECT_EQ(whole[2].size(), 10007u);
}

struct CompressedCase {
    const char* name;
    const char* extension;
    // Arguments placed between ffmpeg's input and output to choose the codec and bit rate.
    QStringList codecArgs;
};

class CompressedDelay : public ::testing::TestWithParam<CompressedCase> {};

// MP3 and AAC encoders put silence before the audio (and pad the end); the decoder must
// remove it, so a cosine starting at full amplitude starts at full amplitude again and the
// length matches the source.
TEST_P(CompressedDelay, EncoderDelayIsRemoved) {
    if (!media_test::hasTool("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
    const QString dir = testsupport::makeTempDir();
    const QString source = dir + "/source.wav";
    const int rate = 44100, frames = 44100;
    // A phase of π/2 makes a cosine that starts at 0.5, so any silence left at the start would
    // show as samples near zero.
    media_test::writeWav(source, sine(1, frames, rate, 220, 0.5, std::numbers::pi / 2), rate, WavSample::Int16);
    const QString encoded = dir + "/encoded." + GetParam().extension;
    ASSERT_TRUE(media_test::ffmpeg(QStringList{"-i", source} + GetParam().codecArgs + QStringList{encoded}));

    const Planar decoded = decodeAll(encoded);
    ASSERT_EQ(decoded.size(), 1u);
    // Decoded length must be within two frames of the 44100 written.
    EXPECT_NEAR(double(decoded[0].size()), frames, 2) << GetParam().name;
    ASSERT_GT(decoded[0].size(), 100u);
    // Over the first 20 samples the 220 Hz cosine falls no lower than 0.5·cos(2π·220·20/44100) ≈
    // 0.40, so 0.35 allows codec error but not leading silence.
    for (size_t i = 0; i < 20; ++i) EXPECT_GT(decoded[0][i], 0.35f) << GetParam().name << " sample " << i;
}

INSTANTIATE_TEST_SUITE_P(Codecs, CompressedDelay,
                         ::testing::Values(CompressedCase{"mp3", "mp3", {"-c:a", "libmp3lame", "-b:a", "192k"}},
                                           CompressedCase{"aac", "m4a", {"-c:a", "aac", "-b:a", "192k"}},
                                           CompressedCase{"alac", "m4a", {"-c:a", "alac"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Lossless decoding through the adapter gives back the integer samples exactly.
TEST(AudioDecoder, FlacDecodesBitExactTo24BitSource) {
    if (!media_test::hasTool("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
    const QString dir = testsupport::makeTempDir();
    const Planar audio = sine(2, 30000, 96000, 1000, 0.9);
    media_test::writeWav(dir + "/a.wav", audio, 96000, WavSample::Int24);
    ASSERT_TRUE(media_test::ffmpeg({"-i", dir + "/a.wav", "-c:a", "flac", dir + "/a.flac"}));
    AudioDecoder decoder(dir + "/a.flac");
    EXPECT_EQ(decoder.format().sampleRate, 96000);
    // For this FLAC the estimate is the exact frame count.
    EXPECT_EQ(decoder.format().estimatedFrames, 30000);
    // Equality of whole Planars: both decodes must give the same float samples and lengths.
    EXPECT_EQ(decodeAll(dir + "/a.flac"), decodeAll(dir + "/a.wav"));
}

TEST(AudioDecoder, UnreadableInputsFailToOpenWithAMessage) {
    const QString dir = testsupport::makeTempDir();
    QFile text(dir + "/notes.wav");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(4000, 'x'));
    text.close();
    QFile empty(dir + "/empty.flac");
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();

    // A missing file, a directory, 4000 bytes of text named .wav, an empty .flac and an endless
    // device; each must throw MediaError of kind Open with a message, and a constructor that
    // returns is recorded as a failure while the loop goes on.
    for (const QString& path :
         {dir + "/missing.wav", dir, text.fileName(), empty.fileName(), QStringLiteral("/dev/zero")}) {
        try {
            AudioDecoder decoder(path);
            ADD_FAILURE() << "opened " << path.toStdString();
        } catch (const MediaError& e) {
            EXPECT_EQ(e.kind(), MediaError::Kind::Open) << path.toStdString();
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
}

// A file whose second half is destroyed delivers its first half, then ends or reports a
// decode error; it never crashes or delivers garbage as a whole file.
TEST(AudioDecoder, FileDamagedHalfWayDeliversTheFirstHalf) {
    if (!media_test::hasTool("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
    const QString dir = testsupport::makeTempDir();
    const int rate = 44100, frames = 4 * rate;
    media_test::writeWav(dir + "/a.wav", sine(2, frames, rate, 1000, 0.5), rate, WavSample::Int16);
    ASSERT_TRUE(media_test::ffmpeg({"-i", dir + "/a.wav", "-c:a", "flac", dir + "/a.flac"}));
    QFile file(dir + "/a.flac");
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 size = file.size();
    QByteArray garbage(size - size / 2, '\0');
    uint32_t seed = 12345;
    // A fixed linear congruential sequence, top byte of each state, so the damage is the same on
    // every run.
    for (char& b : garbage) b = char((seed = seed * 1664525u + 1013904223u) >> 24);
    file.seek(size / 2);
    file.write(garbage);
    file.close();

    AudioDecoder decoder(dir + "/a.flac");
    std::vector<float> l(4096), r(4096);
    float* planes[] = {l.data(), r.data()};
    int64_t total = 0;
    bool failed = false;
    try {
        while (int64_t n = decoder.read(planes, 4096)) total += n;
    } catch (const MediaError& e) {
        failed = true;
        EXPECT_EQ(e.kind(), MediaError::Kind::Decode);
    }
    // With 176400 frames the total must be within 22050 frames, half a second, of the midpoint
    // 88200.
    EXPECT_GT(total, frames / 2 - rate / 2);
    EXPECT_LT(total, frames / 2 + rate / 2);
    if (failed) {
        // Once a decode error was thrown, further reads must return 0.
        EXPECT_EQ(decoder.read(planes, 4096), 0);
    }
}
