// A batch while another program holds the catalogue's write lock for part of it: the group
// whose catalogue save finds the lock waits (the progress says so) and is saved once the lock
// goes; a batch stopped while it waits logs the songs it could not save and leaves them out of
// its record. Either way the files, the catalogue and the record, as saved, agree.
#include <gtest/gtest.h>

#include <QSet>
#include <optional>
#include <stop_token>
#include <thread>

#include "app/core/job_runner.h"
#include "batch/batch_apply.h"
#include "batch/batch_fixture.h"
#include "batch/batch_log_text.h"
#include "batch/batch_plan.h"
#include "support/write_lock.h"

namespace batchtest {
namespace {

struct LockCase {
    const char* name;
    bool stopWhileWaiting;  // else the other program lets go while the batch waits
    bool asAJob;            // the files written on the pool as the batch screen runs it, else in one call
};

void PrintTo(const LockCase& c, std::ostream* out) { *out << c.name; }

class BatchLockTest : public BatchTest, public ::testing::WithParamInterface<LockCase> {
protected:
    // The batch of `rows`, until it ends; `stop` stops it.
    BatchRecord apply(const std::vector<BatchRow>& rows, const BatchApply::Progress& progress, std::stop_source& stop) {
        if (!GetParam().asAJob)
            return BatchEngine::apply(*store, *backups, *log, rows, "Locked", progress, Work{stop.get_token(), {}});
        auto batch = BatchApply::start(*store, *backups, *log, rows, "Locked", progress);
        const std::stop_callback stopping(stop.get_token(), [&batch] { batch->cancel(); });
        JobRunner runner;
        const auto job = runner.run(
            {"Applying"},
            [batch](const JobContext& work) {
                batch->writeFiles(work, [&work](std::function<void()> step) { work.post(std::move(step)); });
            },
            [] {});
        EXPECT_TRUE(runner.waitFor(job, 120'000));
        EXPECT_TRUE(batch->finished());
        return batch->record();
    }
};

TEST_P(BatchLockTest, FilesCatalogAndRecordAgreeAfterALockHeldAcrossPartOfTheBatch) {
    const LockCase& c = GetParam();
    QStringList paths;
    for (int i = 0; i < 12; ++i) {  // groups of 4 and 8 files
        const QString path = makeAudio(media, QString("take-%1.mp3").arg(i, 2, 10, QLatin1Char('0')), Audio::mp3);
        if (path.isEmpty()) GTEST_SKIP() << "sox or lame is missing";
        addSong(QString("Take %1").arg(i), path);
        paths.append(path);
    }
    BatchPreset preset;
    preset.values["artist"] = "Batch Artist";
    preset.toCatalog = true;
    preset.toFiles = true;
    const auto rows = BatchEngine::plan(allSongs(), preset, *store);

    // Another program takes the catalogue as the first group's songs are about to be saved,
    // and lets go (or the user stops the batch) once the batch says it waits for it.
    std::optional<testsupport::WriteLock> lock;
    std::jthread otherProgram;
    std::stop_source stop;
    int waits = 0;
    const auto progress = [&](size_t, size_t, const QString& text) {
        if (!lock) {
            lock.emplace(store->dbPath());
            EXPECT_TRUE(lock->held());
        }
        if (text != BatchLogText::waitingForCatalog() || ++waits > 1) return;
        if (c.stopWhileWaiting)
            stop.request_stop();
        else
            otherProgram = std::jthread([&lock] { lock->release(); });
    };
    const BatchRecord record = apply(rows, progress, stop);
    if (otherProgram.joinable()) otherProgram.join();
    EXPECT_GE(waits, 1);

    // What the catalogue and the files hold is what the record, as saved, names.
    const std::optional<BatchRecord> saved = log->load(record.id);
    ASSERT_TRUE(saved);
    QSet<QString> songsNamed;
    for (const Song& song : saved->songsBefore) songsNamed.insert(song.id);
    size_t songsChanged = 0;
    for (const Song& song : allSongs()) {
        const bool changed = song.artist.toQString() == QStringLiteral("Batch Artist");
        songsChanged += changed ? 1 : 0;
        EXPECT_EQ(changed, songsNamed.contains(song.id)) << song.title.toQString().toStdString();
    }
    size_t filesChanged = 0;
    for (const QString& path : paths) {
        const bool changed = ffprobeTags(path)["artist"] == QStringLiteral("Batch Artist");
        filesChanged += changed ? 1 : 0;
        EXPECT_EQ(changed, saved->filesWritten.contains(path)) << path.toStdString();
    }
    const QStringList failed = saved->log.filter(QStringLiteral("✗"));
    if (c.stopWhileWaiting) {
        // The first group's files were written and its songs could not be saved; in one call,
        // no file after that group was written either.
        EXPECT_GT(filesChanged, 0u);
        if (!c.asAJob) {
            EXPECT_LT(filesChanged, size_t(paths.size()));
        }
        EXPECT_LT(songsChanged, size_t(paths.size()));
        EXPECT_FALSE(failed.isEmpty());
        for (const QString& line : failed)
            EXPECT_TRUE(line.endsWith(BatchLogText::notChangedWhileLocked())) << line.toStdString();
    } else {
        EXPECT_EQ(songsChanged, size_t(paths.size()));
        EXPECT_EQ(filesChanged, size_t(paths.size()));
        EXPECT_TRUE(failed.isEmpty()) << failed.join('\n').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Lock, BatchLockTest,
                         ::testing::Values(LockCase{"LetGoWhileTheBatchWaits", false, false},
                                           LockCase{"StoppedWhileTheBatchWaits", true, false},
                                           LockCase{"LetGoWhileTheJobWaits", false, true},
                                           LockCase{"StoppedWhileTheJobWaits", true, true}),
                         [](const ::testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace batchtest
