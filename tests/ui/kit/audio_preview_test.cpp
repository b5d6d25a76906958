/*
 * These tests check AudioPreview against a NullAudioOutputFactory driven by a FakeClock, so
 * playback moves only when a test advances the clock. A beep callback counts refused files.
 * audioFile writes mono 16-bit WAV at 8 kHz with every sample 0.25, so two seconds is 16000
 * samples. play() advances the clock and then waits in real time for the progress timer to report
 * a change.
 */
#include "ui/kit/audio_preview.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include "platform/media/media_test_support.h"
#include "support/temp_env.h"
#include "ui/kit/audio_output.h"

namespace {

class AudioPreviewTest : public ::testing::Test {
protected:
    // Members initialise in declaration order, so clock_ exists before the factory takes it, and
    // the factory before the preview.
    AudioPreviewTest()
        : factory_(std::make_shared<NullAudioOutputFactory>(clock_)), preview_(factory_, [this] { ++beeps_; }) {}

    // A mono file of `seconds` at 8 kHz.
    static QString audioFile(const QString& name, double seconds) {
        const QString path = testsupport::makeTempDir(QStringLiteral("preview")) + QLatin1Char('/') + name;
        media_test::Planar audio(1, std::vector<float>(size_t(seconds * 8000), 0.25f));
        media_test::writeWav(path, audio, 8000, media_test::WavSample::Int16);
        return path;
    }
    // Lets the null output play `ms`, then waits for the progress timer to report it.
    void play(qint64 ms) {
        const double before = preview_.progress();
        // The milliseconds are multiplied by 1000 for advance, and the same scale later makes
        // 2'000'000 two seconds.
        clock_.advance(ms * 1000);
        // Progress is reported by a timer, not by the advance, so the test waits up to three
        // seconds for it to change.
        EXPECT_TRUE(QTest::qWaitFor([&] { return preview_.progress() != before; }, 3000));
    }

    FakeClock clock_;
    std::shared_ptr<NullAudioOutputFactory> factory_;
    int beeps_ = 0;
    AudioPreview preview_;
};

// 500 ms of a 2 s file gives 0.25. A second toggle of the same path stops playback and resets
// progress, and the spy sees two changes: start and stop.
TEST_F(AudioPreviewTest, ToggleStartsAndStops) {
    const QString p = audioFile(QStringLiteral("p.wav"), 2);
    QSignalSpy paths(&preview_, &AudioPreview::playingPathChanged);
    preview_.toggle(p);
    EXPECT_EQ(preview_.playingPath(), p);
    play(500);
    EXPECT_NEAR(preview_.progress(), 0.25, 0.01);
    preview_.toggle(p);
    EXPECT_FALSE(preview_.playingPath());
    EXPECT_EQ(preview_.progress(), 0);
    EXPECT_EQ(paths.count(), 2);
    EXPECT_EQ(beeps_, 0);
}

// Each file gets its own output from the factory, and progress restarts at zero for the second.
TEST_F(AudioPreviewTest, SwitchingFilesStopsTheFirst) {
    const QString p = audioFile(QStringLiteral("p.wav"), 2);
    const QString q = audioFile(QStringLiteral("q.wav"), 2);
    preview_.toggle(p);
    play(1000);
    EXPECT_GT(preview_.progress(), 0.4);
    preview_.toggle(q);
    EXPECT_EQ(preview_.playingPath(), q);
    EXPECT_EQ(preview_.progress(), 0);
    EXPECT_EQ(factory_->created(), 2);
}

// Each bad entry is refused on its own: text named .mp3, a FIFO, a directory, a relative name, an
// empty path, a file URL and a missing file. Every refusal beeps exactly once and leaves nothing
// playing.
TEST_F(AudioPreviewTest, UnplayableFilesBeepAndLeaveNothingPlaying) {
    const QString p = audioFile(QStringLiteral("p.wav"), 2);
    const QString dir = testsupport::makeTempDir(QStringLiteral("bad"));
    QFile text(dir + QStringLiteral("/notes.mp3"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no audio here");
    text.close();
    const QString fifo = dir + QStringLiteral("/pipe.wav");
    // A FIFO exists on disk but carries no audio.
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QStringList bad = {text.fileName(),
                             fifo,
                             dir,
                             QStringLiteral("p.wav"),
                             QString(),
                             QStringLiteral("file:///etc/passwd"),
                             dir + QStringLiteral("/missing.wav")};
    int expectedBeeps = 0;
    for (const QString& path : bad) {
        preview_.toggle(p);
        ASSERT_EQ(preview_.playingPath(), p);
        preview_.toggle(path);  // stops p first, then fails at once
        EXPECT_FALSE(preview_.playingPath()) << path.toStdString();
        EXPECT_EQ(preview_.progress(), 0);
        EXPECT_EQ(beeps_, ++expectedBeeps) << path.toStdString();
    }
}

// Two seconds on the clock carry the 0.5 s file past its end, and it returns to idle by itself.
TEST_F(AudioPreviewTest, ReachingTheEndReturnsToIdle) {
    const QString p = audioFile(QStringLiteral("short.wav"), 0.5);
    QSignalSpy paths(&preview_, &AudioPreview::playingPathChanged);
    preview_.toggle(p);
    clock_.advance(2'000'000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !preview_.playingPath(); }, 2000));
    EXPECT_EQ(preview_.progress(), 0);
    EXPECT_EQ(paths.count(), 2);
}

TEST_F(AudioPreviewTest, QuittingStopsThePreview) {
    preview_.toggle(audioFile(QStringLiteral("p.wav"), 2));
    ASSERT_TRUE(preview_.playingPath());
    // The quit signal is invoked directly, as the application would emit it.
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
    EXPECT_FALSE(preview_.playingPath());
}

// Stopping with nothing playing emits neither signal and creates no output.
TEST_F(AudioPreviewTest, StopWhenIdleChangesNothing) {
    QSignalSpy paths(&preview_, &AudioPreview::playingPathChanged);
    QSignalSpy progress(&preview_, &AudioPreview::progressChanged);
    preview_.stop();
    EXPECT_EQ(paths.count(), 0);
    EXPECT_EQ(progress.count(), 0);
    EXPECT_EQ(factory_->created(), 0);
}

}  // namespace
