/*
 * Checks kit::peaks::compute, which turns an audio file into a normalised outline of bucket peaks,
 * against expectedPeaks, the same rule worked over samples held in memory. Test audio is seeded
 * noise shaped so the buckets differ, written as a float WAV by wavFile, or is made by ffmpeg when
 * that tool is installed. Further cases cover short, silent and unreadable inputs, a WAV whose
 * stated data length is false, and a stop token set before the call. The last test covers
 * kit::peaks::synthetic, which builds an outline from a seed string and an energy.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <cmath>
#include <cstring>
#include <numeric>
#include <random>

#include "platform/media/media_test_support.h"
#include "support/temp_env.h"
#include "ui/kit/waveform_peaks.h"

namespace {

using media_test::Planar;

// The outline rule applied to samples already in memory: `count` buckets of L / count
// frames, each the largest magnitude of every third sample of the first channel.
std::vector<float> expectedPeaks(const std::vector<float>& firstChannel, int count) {
    // per is length / count rounded down and at least 1: 441000 frames over 160 buckets give 2756,
    // which leaves 40 frames that no bucket reaches, while 100 frames give a per of 1.
    const int64_t length = int64_t(firstChannel.size());
    const int64_t per = std::max<int64_t>(length / count, 1);
    std::vector<float> values;
    // Buckets stop once one would start past the end, so fewer than count come back when there are
    // fewer frames than buckets: 100 frames give 100 buckets.
    for (int b = 0; b < count && b * per < length; ++b) {
        float peak = 0;
        // Only every third sample from the bucket's start is read, bounded both by the bucket and
        // by the end of the data.
        for (int64_t i = 0; i < per && b * per + i < length; i += 3)
            peak = std::max(peak, std::fabs(firstChannel[size_t(b * per + i)]));
        values.push_back(peak);
    }
    // Values are scaled so the largest bucket is 1; when every peak is 0 they stay 0, unscaled.
    const float top = *std::max_element(values.begin(), values.end());
    if (top > 0)
        for (float& v : values) v /= top;
    return values;
}

Planar noise(int channels, int frames, unsigned seed, float level = 0.8f) {
    // A fixed seed makes each file's samples the same on every run.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1, 1);
    Planar audio(size_t(channels), std::vector<float>(size_t(frames), 0.0f));
    for (auto& ch : audio)
        for (int i = 0; i < frames; ++i) {
            // A slow swell, so the buckets differ.
            const float envelope = 0.2f + 0.8f * float(std::sin(M_PI * i / frames));
            ch[size_t(i)] = level * envelope * dist(rng);
        }
    return audio;
}

QString wavFile(const QString& name, const Planar& audio, int rate = 44100) {
    // The file is written under a directory from makeTempDir, with 32-bit float samples.
    const QString path = testsupport::makeTempDir(QStringLiteral("peaks")) + QLatin1Char('/') + name;
    media_test::writeWav(path, audio, rate, media_test::WavSample::Float32);
    return path;
}

TEST(Peaks, TenSecondsGive160BucketsOf2756Frames) {
    Planar audio = noise(2, 441000, 7);
    // The last 40 frames are never read: a spike there must not show.
    audio[0][441000 - 5] = 1.0f;
    const QString path = wavFile(QStringLiteral("ten.wav"), audio);
    const auto peaks = kit::peaks::compute(path, 160);
    ASSERT_TRUE(peaks);
    ASSERT_EQ(peaks->size(), 160u);
    // The expectation uses only the first 160 × 2756 = 440960 frames of the first channel, the
    // part the buckets cover, so the spike in the tail is left out.
    std::vector<float> head(audio[0].begin(), audio[0].begin() + 160 * 2756);
    const auto expected = expectedPeaks(head, 160);
    for (size_t i = 0; i < 160; ++i) EXPECT_NEAR((*peaks)[i], expected[i], 1e-6) << i;
    // Normalisation puts the largest bucket at exactly 1.
    EXPECT_FLOAT_EQ(*std::max_element(peaks->begin(), peaks->end()), 1.0f);
}

TEST(Peaks, ShortSilentAndSecondChannelFiles) {
    const auto shortOne = kit::peaks::compute(wavFile(QStringLiteral("short.wav"), noise(1, 100, 3)), 160);
    ASSERT_TRUE(shortOne);
    // 100 frames across 160 buckets give one frame per bucket and stop after 100 buckets.
    EXPECT_EQ(shortOne->size(), 100u);

    const auto silent =
        kit::peaks::compute(wavFile(QStringLiteral("silent.wav"), Planar(1, std::vector<float>(44100, 0.0f))), 160);
    ASSERT_TRUE(silent);
    // Silence comes back as 160 zeros, since a top peak of 0 leaves the values unscaled.
    EXPECT_EQ(*silent, std::vector<float>(160, 0.0f));

    Planar right = noise(2, 44100, 5);
    // The left channel is silenced while the right keeps its noise, which shows that only the
    // first channel is measured.
    std::fill(right[0].begin(), right[0].end(), 0.0f);
    const auto onlyRight = kit::peaks::compute(wavFile(QStringLiteral("right.wav"), right), 160);
    ASSERT_TRUE(onlyRight);
    EXPECT_EQ(*onlyRight, std::vector<float>(160, 0.0f));
}

TEST(Peaks, MatchTheBucketsOfAnIndependentDecode) {
    if (!media_test::hasTool(QStringLiteral("ffmpeg"))) GTEST_SKIP() << "ffmpeg is not installed";
    const QString dir = testsupport::makeTempDir(QStringLiteral("flac"));
    const QString flac = dir + QStringLiteral("/tone.flac");
    // Makes seven seconds of a 220 Hz stereo tone at 48 kHz, with the volume rising from 0.2 to
    // 0.9 so the bucket peaks climb across the outline, encoded as FLAC.
    ASSERT_TRUE(
        media_test::ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                            QStringLiteral("sine=frequency=220:duration=7:sample_rate=48000"), QStringLiteral("-af"),
                            QStringLiteral("volume='0.2+0.7*t/7':eval=frame"), QStringLiteral("-ac"),
                            QStringLiteral("2"), QStringLiteral("-c:a"), QStringLiteral("flac"), flac}));
    const QString raw = dir + QStringLiteral("/left.f32");
    // ffmpeg decodes the left channel alone to raw little-endian 32-bit floats, a decode apart
    // from the one under test.
    ASSERT_TRUE(media_test::ffmpeg({QStringLiteral("-i"), flac, QStringLiteral("-af"), QStringLiteral("pan=mono|c0=c0"),
                                    QStringLiteral("-f"), QStringLiteral("f32le"), raw}));
    QFile file(raw);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    std::vector<float> left(size_t(bytes.size() / 4));
    // At four bytes per float this gives 7 × 48000 = 336000 samples, so each bucket is 336000 /
    // 160 = 2100 frames.
    std::memcpy(left.data(), bytes.constData(), left.size() * 4);
    ASSERT_EQ(left.size(), 7u * 48000u);

    const auto peaks = kit::peaks::compute(flac, 160);
    ASSERT_TRUE(peaks);
    const auto expected = expectedPeaks(left, 160);
    ASSERT_EQ(peaks->size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR((*peaks)[i], expected[i], 1e-4) << i;
}

TEST(Peaks, FilesWithoutAudioGiveNone) {
    const QString dir = testsupport::makeTempDir(QStringLiteral("bad"));
    // A text file with a .wav name, a path that does not exist and a folder must each give no
    // outline at all rather than an empty one.
    QFile text(dir + QStringLiteral("/notes.wav"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("these are not samples\n");
    text.close();
    EXPECT_FALSE(kit::peaks::compute(text.fileName(), 160));
    EXPECT_FALSE(kit::peaks::compute(dir + QStringLiteral("/missing.wav"), 160));
    EXPECT_FALSE(kit::peaks::compute(dir, 160));  // a folder
}

TEST(Peaks, ABogusStatedLengthReadsOnlyWhatIsThere) {
    // A WAV whose data chunk claims 4 GB while holding one second: the outline comes
    // from the real samples, in bounded reads, and ends early.
    const QString path = wavFile(QStringLiteral("bogus.wav"), noise(1, 44100, 9));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // The four bytes after the data chunk's tag hold its length; setting them all to 0xFF claims
    // 0xFFFFFFFF bytes.
    const qsizetype data = bytes.indexOf("data");
    ASSERT_GT(data, 0);
    for (int i = 0; i < 4; ++i) bytes[data + 4 + i] = char(0xFF);
    // The whole file is written back from its start, so only the length field changes.
    file.seek(0);
    file.write(bytes);
    file.close();
    const auto peaks = kit::peaks::compute(path, 160);
    ASSERT_TRUE(peaks);
    // Despite the claimed length, the outline has at most 160 buckets and is normalised from the
    // samples that exist.
    ASSERT_FALSE(peaks->empty());
    EXPECT_LE(peaks->size(), 160u);
    EXPECT_FLOAT_EQ(*std::max_element(peaks->begin(), peaks->end()), 1.0f);
}

TEST(Peaks, StopRequestEndsWithNone) {
    const QString path = wavFile(QStringLiteral("stop.wav"), noise(1, 44100, 11));
    std::stop_source stop;
    // The stop is requested before compute starts, so even a one-second file gives no outline.
    stop.request_stop();
    EXPECT_FALSE(kit::peaks::compute(path, 160, stop.get_token()));
}

TEST(SyntheticPeaks, DeterministicBoundedAndShaped) {
    // Zero buckets give an empty outline, whatever the seed.
    EXPECT_TRUE(kit::peaks::synthetic(QStringLiteral("x"), 0, 5).empty());
    const auto a = kit::peaks::synthetic(QStringLiteral("song-1"), 120, 10);
    // The same seed string gives the same values, and a different one gives different values.
    EXPECT_EQ(a, kit::peaks::synthetic(QStringLiteral("song-1"), 120, 10));
    EXPECT_NE(a, kit::peaks::synthetic(QStringLiteral("song-2"), 120, 10));
    ASSERT_EQ(a.size(), 120u);
    // The outline starts and ends at 0.06, the floor that every energy keeps below.
    EXPECT_FLOAT_EQ(a.front(), 0.06f);
    EXPECT_FLOAT_EQ(a.back(), 0.06f);
    for (int energy : {-3, 0, 2, 6, 10})
        for (float v : kit::peaks::synthetic(QStringLiteral("about"), 120, energy)) {
            EXPECT_GE(v, 0.06f);
            EXPECT_LE(v, 1.0f);
        }
    // Low energies all give the same outline; higher energies give taller bars.
    EXPECT_EQ(kit::peaks::synthetic(QStringLiteral("s"), 60, -1), kit::peaks::synthetic(QStringLiteral("s"), 60, 2));
    const auto calm = kit::peaks::synthetic(QStringLiteral("s"), 60, 2);
    const auto loud = kit::peaks::synthetic(QStringLiteral("s"), 60, 10);
    EXPECT_LT(std::accumulate(calm.begin(), calm.end(), 0.0f), std::accumulate(loud.begin(), loud.end(), 0.0f));
}

}  // namespace
