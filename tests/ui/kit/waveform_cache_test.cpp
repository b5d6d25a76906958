/*
 * Tests WaveformCache, whose peaks() answers null until a background job for that path has
 * finished; the job then stores the outline and announces the path through peaksReady. An empty or
 * missing path starts no job. A finished result, even an empty one from a file that cannot be
 * decoded, is kept and handed back on later calls.
 */
#include "ui/kit/waveform_cache.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>

#include "platform/media/media_test_support.h"
#include "support/temp_env.h"

namespace {

// One second of mono audio at 8000 Hz: a ramp from 0 to 0.99 that restarts every 100 samples,
// written as 16-bit WAV.
QString toneFile() {
    const QString path = testsupport::makeTempDir(QStringLiteral("wave")) + QStringLiteral("/tone.wav");
    media_test::Planar audio(1, std::vector<float>(8000, 0.0f));
    for (size_t i = 0; i < audio[0].size(); ++i) audio[0][i] = float(i % 100) / 100.0f;
    media_test::writeWav(path, audio, 8000, media_test::WavSample::Int16);
    return path;
}

TEST(WaveformCache, EmptyAndMissingPathsStartNothing) {
    WaveformCache cache;
    QSignalSpy ready(&cache, &WaveformCache::peaksReady);
    EXPECT_FALSE(cache.peaks(QString()));
    const QString missing = testsupport::tempRoot() + QStringLiteral("/nothing-here.wav");
    EXPECT_FALSE(cache.peaks(missing));
    EXPECT_FALSE(cache.isLoading(missing));
    EXPECT_TRUE(cache.waitForIdle());
    EXPECT_FALSE(cache.peaks(missing));  // asked again, still nothing stored
    EXPECT_EQ(ready.count(), 0);
}

TEST(WaveformCache, OneJobPerPathThenKeptForTheRun) {
    WaveformCache cache;
    QSignalSpy ready(&cache, &WaveformCache::peaksReady);
    const QString path = toneFile();
    EXPECT_FALSE(cache.peaks(path));
    EXPECT_TRUE(cache.isLoading(path));
    // Asking again while loading starts no second job, which the single peaksReady below confirms.
    EXPECT_FALSE(cache.peaks(path));
    ASSERT_TRUE(cache.waitForIdle());
    ASSERT_EQ(ready.count(), 1);
    EXPECT_EQ(ready.at(0).at(0).toString(), path);
    const auto peaks = cache.peaks(path);
    ASSERT_TRUE(peaks);
    EXPECT_EQ(peaks->size(), size_t(WaveformCache::bucketCount));
    // A finished outline stays, even when the file goes away.
    QFile::remove(path);
    // The same stored pointer comes back; the file is not read again.
    EXPECT_EQ(cache.peaks(path), peaks);
}

TEST(WaveformCache, UndecodableFileEndsAsAnEmptyOutline) {
    WaveformCache cache;
    const QString path = testsupport::makeTempDir(QStringLiteral("junk")) + QStringLiteral("/junk.flac");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    EXPECT_FALSE(cache.peaks(path));
    ASSERT_TRUE(cache.waitForIdle());
    const auto peaks = cache.peaks(path);
    ASSERT_TRUE(peaks);
    // The empty outline is stored as the result, so the file is not loaded again.
    EXPECT_TRUE(peaks->empty());
    EXPECT_FALSE(cache.isLoading(path));
}

}  // namespace
