#include "checks/loudness/loudness_meter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <thread>

#include "checks/loudness/analyze.h"
#include "platform/media/audio_decoder.h"
#include "support/temp_env.h"

using media_test::WavSample;
using test_signals::Planar;
using test_signals::sineSegments;

namespace {

QString writeWav(const Planar& audio, int rate, WavSample format = WavSample::Int24) {
    const QString path = testsupport::makeTempDir() + "/audio.wav";
    media_test::writeWav(path, audio, rate, format);
    return path;
}

}  // namespace

// The Part's reference file: 6 s stereo 48 kHz 24-bit, 1 kHz at -23 dBFS.
TEST(LoudnessMeter, MeasuresA24BitWavFile) {
    const auto path = writeWav(sineSegments(2, 48000, 1000, {{6.0, 20 * std::log10(0.0707945784384138)}}), 48000);
    const auto measured = LoudnessMeter::measure(path);
    const LoudnessReport& report = measured.report;
    EXPECT_TRUE(measured.warning.isEmpty());
    EXPECT_NEAR(report.integrated, -22.99, 0.02);
    EXPECT_EQ(report.range, 0);
    EXPECT_NEAR(report.samplePeak, -23.0, 0.01);
    EXPECT_EQ(report.truePeak, report.samplePeak);
    EXPECT_DOUBLE_EQ(report.duration, 6.0);
}

TEST(LoudnessMeter, SilentAndShortFiles) {
    const auto silent = LoudnessMeter::measure(writeWav(test_signals::silence(2, 44100 * 2 + 441), 44100)).report;
    EXPECT_EQ(silent, (LoudnessReport{-99, 0, -99, -99, 2.01}));

    const auto brief = LoudnessMeter::measure(writeWav(sineSegments(1, 48000, 440, {{0.3, -6}}), 48000)).report;
    EXPECT_EQ(brief.integrated, -99);
    EXPECT_EQ(brief.range, 0);
    EXPECT_NEAR(brief.samplePeak, -6, 0.01);
    EXPECT_DOUBLE_EQ(brief.duration, 0.3);
}

// High-rate files: 96 kHz is oversampled twice, 192 kHz reports the sample peak as true peak.
TEST(LoudnessMeter, HighRateFiles) {
    const auto at96 =
        LoudnessMeter::measure(
            writeWav(sineSegments(2, 96000, 24000, {{1.0, -6.02}}, std::numbers::pi / 4), 96000, WavSample::Float32))
            .report;
    EXPECT_NEAR(at96.samplePeak, -9.03, 0.01);
    // Two phases interpolate a quarter sample either side of each sample, 22.5 degrees of
    // this sine away from its crest: -0.69 dB.
    EXPECT_NEAR(at96.truePeak, -6.02 + 20 * std::log10(std::cos(std::numbers::pi / 8)), 0.1);

    const auto at192 =
        LoudnessMeter::measure(
            writeWav(sineSegments(2, 192000, 48000, {{0.5, -6.02}}, std::numbers::pi / 4), 192000, WavSample::Float32))
            .report;
    EXPECT_EQ(at192.truePeak, at192.samplePeak);
    EXPECT_DOUBLE_EQ(at192.duration, 0.5);
}

TEST(LoudnessMeter, SixChannelFileWithOnlyLfe) {
    Planar audio = test_signals::silence(6, 48000 * 2);
    audio[3] = sineSegments(1, 48000, 60, {{2.0, -12}})[0];
    const auto report = LoudnessMeter::measure(writeWav(audio, 48000)).report;
    EXPECT_EQ(report.integrated, -99);
    EXPECT_NEAR(report.samplePeak, -12, 0.01);
}

// Progress is reported once per second of audio, rising, ending at 1.
TEST(LoudnessMeter, ProgressOncePerSecondEndingAtOne) {
    const auto path = writeWav(sineSegments(2, 44100, 1000, {{3.5, -20}}), 44100, WavSample::Int16);
    std::vector<double> fractions;
    LoudnessMeter::measure(path, [&](double f) { fractions.push_back(f); });
    ASSERT_EQ(fractions.size(), 4u);
    EXPECT_NEAR(fractions[0], 1 / 3.5, 1e-9);
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_EQ(fractions.back(), 1.0);
}

// A file that cannot be measured says why, naming the file; it is never taken for silence.
TEST(LoudnessMeter, FilesThatCannotBeMeasuredSayWhy) {
    const QString dir = testsupport::makeTempDir();
    QFile text(dir + "/readme.mp3");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("This is not audio at all, just a few words of text.\n");
    text.close();
    const QString empty = dir + "/empty.wav";
    media_test::writeWav(empty, test_signals::silence(2, 0), 44100, WavSample::Int16);

    const auto reason = [](const QString& path) {
        try {
            LoudnessMeter::measure(path);
        } catch (const LoudnessError& error) {
            return error.text();
        }
        return QString();
    };
    EXPECT_EQ(reason(dir + "/missing.wav"), "The file \u201Cmissing.wav\u201D does not exist.");
    EXPECT_TRUE(reason(dir).contains("is not a regular file")) << reason(dir).toStdString();
    EXPECT_TRUE(reason(text.fileName()).contains("\u201Creadme.mp3\u201D")) << reason(text.fileName()).toStdString();
    EXPECT_EQ(reason(empty), "\u201Cempty.wav\u201D holds no audio to measure.");
}

// A file that breaks off half-way is measured up to the break.
TEST(LoudnessMeter, FileFailingHalfWayIsMeasuredUpToTheFailure) {
    if (!media_test::hasTool("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
    const QString dir = testsupport::makeTempDir();
    const QString wav = writeWav(sineSegments(2, 44100, 1000, {{4.0, -18}}), 44100);
    ASSERT_TRUE(media_test::ffmpeg({"-i", wav, "-c:a", "flac", dir + "/a.flac"}));
    QFile file(dir + "/a.flac");
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 size = file.size();
    QByteArray garbage(size - size / 2, '\0');
    uint32_t seed = 99;
    for (char& b : garbage) b = char((seed = seed * 1664525u + 1013904223u) >> 24);
    file.seek(size / 2);
    file.write(garbage);
    file.close();

    const auto measured = LoudnessMeter::measure(dir + "/a.flac");
    EXPECT_NEAR(measured.report.duration, 2.0, 0.4);
    EXPECT_NEAR(measured.report.integrated, -18.0, 0.1);  // a stereo sine reads its peak level
    EXPECT_NEAR(measured.report.samplePeak, -18, 0.01);
}

// A stream that breaks off in a way the decoder reports (here: stereo frames followed by
// mono ones) stops the measurement with a warning that says why; the report covers the
// audio before the break.
TEST(LoudnessMeter, DecodingErrorsPartWayAreReported) {
    if (!media_test::hasTool("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
    const QString dir = testsupport::makeTempDir();
    const auto flacBytes = [&](int channels) {
        const QString flac = dir + QStringLiteral("/%1.flac").arg(channels);
        EXPECT_TRUE(media_test::ffmpeg(
            {"-i", writeWav(sineSegments(channels, 44100, 1000, {{4.0, -18}}), 44100), "-c:a", "flac", flac}));
        QFile file(flac);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    };
    const QByteArray stereo = flacBytes(2), mono = flacBytes(1);
    // Frames of both files start with the same sync, block size and rate bytes.
    const QByteArray sync = stereo.mid(stereo.indexOf(QByteArray("\xFF\xF8", 2), 42), 3);
    const qsizetype cut = stereo.indexOf(sync, stereo.size() / 2), join = mono.indexOf(sync, mono.size() / 2);
    ASSERT_GT(cut, 0);
    ASSERT_GT(join, 0);
    QFile spliced(dir + "/a.flac");
    ASSERT_TRUE(spliced.open(QIODevice::WriteOnly));
    spliced.write(stereo.left(cut) + mono.mid(join));
    spliced.close();

    const auto measured = LoudnessMeter::measure(spliced.fileName());
    EXPECT_NEAR(measured.report.duration, 2.0, 0.4);
    EXPECT_NEAR(measured.report.samplePeak, -18, 0.01);
    EXPECT_TRUE(measured.warning.startsWith("\u201Ca.flac\u201D could not be decoded: the stream changes its layout"))
        << measured.warning.toStdString();
    EXPECT_TRUE(measured.warning.endsWith("Only the audio before the damage was measured."));
}

// Compressed files are read to the end of their stream, whatever length the container
// states, and give the same loudness as their source within the codec's error.
TEST(LoudnessMeter, CompressedFilesAreReadToTheEnd) {
    if (!media_test::hasTool("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
    const QString dir = testsupport::makeTempDir();
    const QString wav = writeWav(test_signals::musicLike(2, 44100, 12.0, 5), 44100);
    const auto source = LoudnessMeter::measure(wav).report;
    // An MP3 without a Xing header: its length is only estimated from the bit rate.
    const QString mp3 = dir + "/vbr.mp3";
    ASSERT_TRUE(media_test::ffmpeg({"-i", wav, "-c:a", "libmp3lame", "-q:a", "2", "-write_xing", "0", mp3}));
    // The case that matters: the container's length falls short of the audio.
    EXPECT_LT(AudioDecoder(mp3).format().estimatedFrames, 11.9 * 44100);
    const QString m4a = dir + "/a.m4a";
    ASSERT_TRUE(media_test::ffmpeg({"-i", wav, "-c:a", "aac", "-b:a", "256k", m4a}));
    for (const QString& path : {mp3, m4a}) {
        std::vector<double> fractions;
        const auto report = LoudnessMeter::measure(path, [&](double f) { fractions.push_back(f); }).report;
        ASSERT_FALSE(fractions.empty());
        EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
        EXPECT_LE(*std::max_element(fractions.begin(), fractions.end()), 1.0);
        EXPECT_EQ(fractions.back(), 1.0);
        EXPECT_NEAR(report.duration, 12.0, 0.06) << path.toStdString();
        EXPECT_NEAR(report.integrated, source.integrated, 0.2) << path.toStdString();
        EXPECT_NEAR(report.range, source.range, 0.5) << path.toStdString();
    }
}

// Measurements share nothing: files measured on several threads at once give the same
// reports as one after the other.
TEST(LoudnessMeter, ParallelMeasurementsAgreeWithSequentialOnes) {
    std::vector<QString> paths;
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        const QString path = testsupport::makeTempDir() + "/song.wav";
        media_test::writeWav(path, test_signals::musicLike(2, 44100, 4.0, seed), 44100, WavSample::Int24);
        paths.push_back(path);
    }
    std::vector<LoudnessReport> sequential, parallel(paths.size());
    for (const QString& path : paths) sequential.push_back(LoudnessMeter::measure(path).report);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < paths.size(); ++i)
        threads.emplace_back([&, i] { parallel[i] = LoudnessMeter::measure(paths[i]).report; });
    for (auto& t : threads) t.join();
    for (size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(parallel[i], sequential[i]) << i;
}
