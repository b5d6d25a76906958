// The audio check's loudness against libebur128 over the same file, decoded by the ffmpeg
// command-line tool (not by our decoder).
#include <ebur128.h>
#include <gtest/gtest.h>

#include <QProcess>
#include <cmath>
#include <cstring>
#include <memory>

#include "checks/audio/audio_check.h"
#include "checks/loudness/test_signals.h"
#include "support/temp_env.h"

namespace {

// The reference figures read from libebur128. Integrated loudness and range are kept as the
// library returns them, while both peaks are turned from linear values into decibels at the end of
// libebur128Of.
struct Oracle {
    double integrated = 0, range = 0, truePeak = 0, samplePeak = 0;
};

// Has the ffmpeg tool decode the file to interleaved 32-bit float PCM on stdout, then feeds every
// sample to one libebur128 state. Returns nullopt if ffmpeg fails or takes longer than 60 s.
// `channels` and `rate` must match the file, because ffmpeg's output is taken as raw samples and
// not inspected.
std::optional<Oracle> libebur128Of(const QString& path, int channels, int rate) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
                 {"-hide_banner", "-loglevel", "error", "-i", path, "-f", "f32le", "-acodec", "pcm_f32le", "-"});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) return std::nullopt;
    const QByteArray bytes = ffmpeg.readAllStandardOutput();
    // One float per 4 bytes, and a trailing partial float is dropped.
    std::vector<float> samples(size_t(bytes.size()) / sizeof(float));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    // Held in a unique_ptr with a custom deleter because ebur128_destroy takes a pointer to the
    // pointer.
    std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> state(
        ebur128_init(unsigned(channels), unsigned(rate),
                     EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_SAMPLE_PEAK | EBUR128_MODE_TRUE_PEAK),
        [](ebur128_state* s) { ebur128_destroy(&s); });
    // The samples are interleaved, so the frame count is the sample count divided by the channel
    // count.
    ebur128_add_frames_float(state.get(), samples.data(), samples.size() / size_t(channels));
    Oracle o;
    ebur128_loudness_global(state.get(), &o.integrated);
    ebur128_loudness_range(state.get(), &o.range);
    // Peaks are asked for per channel and the largest is kept. It is then converted with 20·log10,
    // so a linear peak of 0.5 gives about −6.02 dB.
    double samplePeak = 0, truePeak = 0;
    for (int c = 0; c < channels; ++c) {
        double p = 0;
        ebur128_sample_peak(state.get(), unsigned(c), &p);
        samplePeak = std::max(samplePeak, p);
        ebur128_true_peak(state.get(), unsigned(c), &p);
        truePeak = std::max(truePeak, p);
    }
    o.samplePeak = 20 * std::log10(samplePeak);
    o.truePeak = 20 * std::log10(truePeak);
    return o;
}

}  // namespace

// Checks the WAV and a FLAC encoded from it, so two decoding paths are compared against one
// reference. The tolerances are 0.05 for integrated loudness, 0.1 for range, 0.01 for sample peak
// and 0.2 for true peak.
TEST(AudioCheckLoudness, AgreesWithLibebur128) {
    if (!media_test::hasTool("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
    const QString dir = testsupport::makeTempDir("loudness");
    const QString wav = dir + "/master.wav", flac = dir + "/master.flac";
    // Eight seconds of stereo at 44.1 kHz, written as 24-bit samples.
    media_test::writeWav(wav, test_signals::musicLike(2, 44100, 8.0, 3), 44100, media_test::WavSample::Int24);
    ASSERT_TRUE(media_test::ffmpeg({"-i", wav, "-c:a", "flac", flac}));
    for (const QString& path : {wav, flac}) {
        SCOPED_TRACE(path.toStdString());
        // `true` asks the check for loudness, so `report` must be filled.
        const auto check = CatalogTools::check(path, true);
        const auto oracle = libebur128Of(path, 2, 44100);
        ASSERT_TRUE(check.report.has_value());
        ASSERT_TRUE(oracle.has_value());
        EXPECT_NEAR(check.report->integrated, oracle->integrated, 0.05);
        EXPECT_NEAR(check.report->range, oracle->range, 0.1);
        EXPECT_NEAR(check.report->samplePeak, oracle->samplePeak, 0.01);
        EXPECT_NEAR(check.report->truePeak, oracle->truePeak, 0.2);
        EXPECT_NEAR(check.duration, 8.0, 0.01);
    }
}
