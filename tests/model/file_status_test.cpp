#include "model/file_status.h"

#include <gtest/gtest.h>

#include <QFile>
#include <atomic>
#include <functional>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

#include "model/audio_formats.h"
#include "model/file_link.h"
#include "support/temp_env.h"

namespace {

struct FakeClock {
    double now = 1000;
    // Runs once, at the next reading of the clock.
    std::function<void()> atNextReading;
    FileStatus::Clock clock() {
        return [this] {
            if (const std::function<void()> run = std::exchange(atNextReading, {})) run();
            return now;
        };
    }
};

void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

}  // namespace

TEST(FileStatus, AnswersFromTheCacheForTwentySeconds) {
    FakeClock time;
    FileStatus status(time.clock());
    const QString path = testsupport::makeTempDir("fs") + "/a.wav";

    EXPECT_FALSE(status.exists(path));
    touch(path);
    time.now += 19.9;
    EXPECT_FALSE(status.exists(path));  // still the cached answer
    time.now += 0.1;                    // exactly 20 seconds: stale
    EXPECT_TRUE(status.exists(path));

    QFile::remove(path);
    EXPECT_TRUE(status.exists(path));
    status.forget(path);
    EXPECT_FALSE(status.exists(path));

    touch(path);
    status.clear();
    EXPECT_TRUE(status.exists(path));
}

// A look over a whole catalogue's files leaves an answer per file; the stale ones go when
// asked, the fresh ones are still given.
TEST(FileStatus, StaleAnswersAreForgottenFreshOnesKept) {
    FakeClock time;
    FileStatus status(time.clock());
    const QString folder = testsupport::makeTempDir("fs");
    EXPECT_FALSE(status.exists(folder + "/old.wav"));
    time.now += 15;
    EXPECT_EQ(status.existsAll({folder + "/new.wav", folder + "/newer.wav"}), (std::vector<char>{0, 0}));
    time.now += 10;  // 25 seconds after the first answer, 10 after the others
    status.forgetStale();
    EXPECT_EQ(status.kept(), 2);
    touch(folder + "/new.wav");
    EXPECT_FALSE(status.exists(folder + "/new.wav"));  // still the answer kept
    time.now += 10;
    status.forgetStale();
    EXPECT_EQ(status.kept(), 0);
}

// The stale answers are sorted out while files are looked at (the clock is read in between):
// an answer forgotten meanwhile stays forgotten, and one made meanwhile wins over the one kept.
TEST(FileStatus, LooksAtFilesWhileStaleAnswersAreSortedOutWin) {
    FakeClock time;
    FileStatus status(time.clock());
    const QString folder = testsupport::makeTempDir("fs");
    const QString old = folder + "/old.wav", forgotten = folder + "/forgotten.wav", asked = folder + "/asked.wav";
    EXPECT_FALSE(status.exists(old));
    time.now += 15;
    EXPECT_FALSE(status.exists(forgotten));
    EXPECT_FALSE(status.exists(asked));
    time.now += 10;  // the first answer is stale, the others fresh
    touch(forgotten);
    touch(asked);
    time.atNextReading = [&] {
        status.forget(forgotten);
        status.forget(asked);
        EXPECT_TRUE(status.exists(asked));
    };
    status.forgetStale();
    EXPECT_FALSE(time.atNextReading) << "the clock was read while the answers were sorted out";
    EXPECT_EQ(status.kept(), 1);
    EXPECT_TRUE(status.exists(asked));
    EXPECT_TRUE(status.exists(forgotten));
}

// A look over many files asked to stop before its end keeps no answer for the files it did
// not examine: they are not taken for missing afterwards.
TEST(FileStatus, ALookAskedToStopKeepsNoAnswerForWhatItDidNotExamine) {
    FileStatus status;
    const QString folder = testsupport::makeTempDir("fs");
    QStringList paths;
    for (int i = 0; i < 3; ++i) {
        paths << folder + QStringLiteral("/%1.wav").arg(i);
        touch(paths.back());
    }
    std::stop_source stop;
    stop.request_stop();
    status.existsAll(paths, stop.get_token());
    EXPECT_EQ(status.kept(), 0);
    EXPECT_EQ(status.existsAll(paths), (std::vector<char>{1, 1, 1}));
}

TEST(FileStatus, EmptyPathIsMissingAndFoldersExist) {
    FileStatus status;
    EXPECT_FALSE(status.exists(""));
    EXPECT_TRUE(status.exists(testsupport::makeTempDir("folder")));
    status.forget("/never/asked");  // no effect, no failure
    status.clear();
    status.clear();
}

TEST(FileStatus, AnEntryAheadOfTheClockCountsAsFresh) {
    FakeClock time;
    FileStatus status(time.clock());
    const QString path = testsupport::makeTempDir("fs") + "/b.wav";
    EXPECT_FALSE(status.exists(path));
    touch(path);
    time.now -= 100;
    EXPECT_FALSE(status.exists(path));
}

TEST(FileStatus, ManyThreadsAskForgetAndClearTogether) {
    FileStatus status;
    const QString dir = testsupport::makeTempDir("threads");
    touch(dir + "/present.wav");
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                if (!status.exists(dir + "/present.wav")) ++wrong;
                if (status.exists(dir + QStringLiteral("/absent-%1.wav").arg(i % 7))) ++wrong;
                if (i % 50 == t) status.clear();
                if (i % 17 == 0) status.forget(dir + "/present.wav");
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
}

// The batch gives the answers one-by-one asking would: fresh cached answers as they
// are, stale and unknown paths examined afresh, and what it learned kept for later.
TEST(FileStatus, ManyPathsAtOnceAnswerLikeOneByOne) {
    FakeClock time;
    FileStatus status(time.clock());
    const QString dir = testsupport::makeTempDir("batch");
    const QString present = dir + "/present.wav", cachedMissing = dir + "/late.wav", stale = dir + "/stale.wav",
                  gone = dir + "/gone.wav", never = dir + "/never.wav";
    touch(present);
    touch(gone);
    EXPECT_FALSE(status.exists(cachedMissing));  // cached as missing at t = 1000
    touch(cachedMissing);
    time.now += 15;
    EXPECT_FALSE(status.exists(stale));  // cached at t = 1015
    EXPECT_TRUE(status.exists(gone));
    touch(stale);
    QFile::remove(gone);
    time.now += 10;  // the first answer is stale now, the others fresh

    const QStringList paths = {present, "", cachedMissing, stale, gone, present, dir, never, cachedMissing};
    const std::vector<char> expected = {1, 0, 1, 0, 1, 1, 1, 0, 1};
    EXPECT_EQ(status.existsAll(paths), expected);
    EXPECT_TRUE(status.existsAll({}).empty());

    // The answers just examined were stored: changes on disk stay unseen until they age.
    QFile::remove(present);
    touch(never);
    EXPECT_TRUE(status.exists(present));
    EXPECT_FALSE(status.exists(never));
    EXPECT_EQ(status.existsAll({present, never}), (std::vector<char>{1, 0}));
    time.now += FileStatus::ttl;
    EXPECT_EQ(status.existsAll({present, never}), (std::vector<char>{0, 1}));
}

// Enough paths to be examined on several threads: each answer lands at its own place.
TEST(FileStatus, ALargeBatchKeepsEveryAnswerInPlace) {
    FileStatus status;
    const QString dir = testsupport::makeTempDir("large");
    QStringList paths;
    std::vector<char> expected;
    for (int i = 0; i < 12000; ++i) {
        const QString path = dir + QStringLiteral("/f%1.wav").arg(i % 9000);  // some paths twice
        if (i % 9000 % 3 == 0 && i < 9000) touch(path);
        paths << path;
        expected.push_back(i % 9000 % 3 == 0 ? 1 : 0);
    }
    EXPECT_EQ(status.existsAll(paths), expected);
    for (int i = 0; i < 12000; i += 997) EXPECT_EQ(status.exists(paths[i]), expected[size_t(i)] != 0) << i;
}

TEST(AudioFormats, ExtensionDecidesCaseInsensitively) {
    const struct {
        const char* path;
        bool audio;
    } cases[] = {
        {"/m/a.WAV", true},  {"/m/a.aiff", true},     {"/m/a.ogg", true},  {"/m/a.Flac", true},
        {"/m/a.zip", false}, {"/m/a.wav.bak", false}, {"/m/noext", false}, {"/m/dir.mp3/", true},
        {"", false},         {"/m/.wav", false},      {"/m/a.", false},
    };
    for (const auto& c : cases) EXPECT_EQ(AudioFormats::isAudio(c.path), c.audio) << c.path;
    EXPECT_EQ(AudioFormats::extensions().size(), 15);
}

TEST(FileLink, DerivedPathValues) {
    FileLink link;
    link.path = "/music/masters/Night Drive.WAV";
    EXPECT_EQ(link.fileName(), "Night Drive.WAV");
    EXPECT_TRUE(link.isAudio());
    EXPECT_EQ(link.url().toLocalFile(), link.path);
    EXPECT_FALSE(link.exists());
}
