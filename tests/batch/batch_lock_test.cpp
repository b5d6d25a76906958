// A batch while another program holds the catalogue's write lock for part of it: the group
// whose catalogue save finds the lock waits (the progress says so) and is saved once the lock
// goes, and no file of a later group takes its master's place before; a batch stopped while it
// waits logs the songs it could not save and leaves them out of its record. Either way the
// files, the catalogue and the record, as saved, agree. The same for an undo.
#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

#include "app/core/job_runner.h"
#include "batch/batch_apply.h"
#include "batch/batch_fixture.h"
#include "batch/batch_log_text.h"
#include "batch/batch_plan.h"
#include "batch/batch_undo.h"
#include "store/catalog_snapshot.h"
#include "support/write_lock.h"

namespace batchtest {
namespace {

struct LockCase {
    const char* name;
    bool stopWhileWaiting;  // else the other program lets go while the batch waits
    bool asAJob;            // the files written on the pool as the batch screen runs it, else in one call
};

void PrintTo(const LockCase& c, std::ostream* out) { *out << c.name; }

// The files of the batch's first write group.
constexpr int kFirstGroup = 4;

class BatchLockTest : public BatchTest, public ::testing::WithParamInterface<LockCase> {
protected:
    // The batch of `rows`, until it ends; `stop` stops it.
    BatchRecord apply(const std::vector<BatchRow>& rows, const BatchApply::Progress& progress, std::stop_source& stop,
                      const WriteCheckpoints& checkpoints) {
        auto batch = BatchApply::start(*store, *backups, *log, rows, "Locked", progress);
        batch->setCheckpoints(&checkpoints);
        if (!GetParam().asAJob) {
            batch->writeFiles(Work{stop.get_token(), {}}, [](const std::function<void()>& step) { step(); });
            EXPECT_FALSE(batch->recordError());
            return batch->record();
        }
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
    std::mutex waitedMutex;
    std::condition_variable waitedSignal;
    int waits = 0;
    const auto progress = [&](size_t, size_t, const QString& text) {
        if (!lock) {
            lock.emplace(store->dbPath());
            EXPECT_TRUE(lock->held());
        }
        if (text != BatchLogText::waitingForCatalog()) return;
        {
            std::lock_guard locked(waitedMutex);
            if (++waits > 1) return;
        }
        waitedSignal.notify_all();
        if (c.stopWhileWaiting)
            stop.request_stop();
        else
            otherProgram = std::jthread([&lock] { lock->release(); });
    };
    // The songs the catalogue holds with the batch's value, as the main thread saves them.
    std::atomic<int> songsSaved{0};
    QObject::connect(store.get(), &CatalogStore::changed, [&] {
        int saved = 0;
        for (const Song& song : allSongs()) saved += song.artist == QStringLiteral("Batch Artist") ? 1 : 0;
        songsSaved = saved;
    });
    // A file of a later group about to replace its master: once the batch has found the lock
    // (which holds the first group's songs back), the first group's songs must be in.
    std::atomic<int> replacing{0};
    std::atomic<int> replacedAhead{0};
    WriteCheckpoints checkpoints;
    checkpoints.reached = [&](WriteStage stage, const QString&) {
        if (stage != WriteStage::Replace || ++replacing <= kFirstGroup) return;
        std::unique_lock locked(waitedMutex);
        EXPECT_TRUE(waitedSignal.wait_for(locked, std::chrono::minutes(1), [&] { return waits > 0; }));
        if (songsSaved < kFirstGroup) ++replacedAhead;
    };
    const BatchRecord record = apply(rows, progress, stop, checkpoints);
    if (otherProgram.joinable()) otherProgram.join();
    EXPECT_GE(waits, 1);
    EXPECT_EQ(replacedAhead, 0) << "files of later groups replaced while the first group's songs waited";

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
        // The first group's files were written and its songs could not be saved; no file after
        // that group was written either.
        EXPECT_EQ(filesChanged, size_t(kFirstGroup));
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

// An undo (run as the batch screen runs it) while another program holds the catalogue: the
// step whose songs find the lock changes nothing, the undo says it waits, and no file is put
// back meanwhile. Let go, the undo puts everything back; stopped while it waits, it puts back
// nothing at all (files and catalogue both as the batch left them), and the next undo does all.
struct UndoLockCase {
    const char* name;
    bool stopWhileWaiting;  // else the other program lets go while the undo waits
};

void PrintTo(const UndoLockCase& c, std::ostream* out) { *out << c.name; }

class BatchUndoLockTest : public BatchTest, public ::testing::WithParamInterface<UndoLockCase> {};

TEST_P(BatchUndoLockTest, NoFileIsPutBackWhileTheSongsWaitForTheCatalog) {
    std::map<QString, QString> originals;
    for (int i = 0; i < 3; ++i) {
        const QString path = makeAudio(media, QString("take-%1.mp3").arg(i), Audio::mp3);
        if (path.isEmpty()) GTEST_SKIP() << "sox or lame is missing";
        addSong(QString("Take %1").arg(i), path);
        originals[path] = folder + "/original-" + QString::number(i);
        ASSERT_TRUE(QFile::copy(path, originals[path]));
    }
    BatchPreset preset;
    preset.values["artist"] = "Batch Artist";
    preset.toCatalog = true;
    preset.toFiles = true;
    const BatchRecord applied =
        BatchEngine::apply(*store, *backups, *log, BatchEngine::plan(allSongs(), preset, *store), "Locked");
    std::map<QString, QString> asWritten;
    for (const auto& [path, original] : originals) {
        asWritten[path] = original + ".written";
        ASSERT_TRUE(QFile::copy(path, asWritten[path]));
    }

    std::optional<testsupport::WriteLock> lock(std::in_place, store->dbPath());
    ASSERT_TRUE(lock->held());
    std::jthread otherProgram;
    std::shared_ptr<BatchUndo> undo;
    std::atomic<int> waits{0};
    const auto report = [&](const BatchUndo::Progress& progress) {
        if (progress.step != BatchUndo::Progress::Step::waitingForCatalog || ++waits > 1) return;
        if (GetParam().stopWhileWaiting)
            undo->cancel();
        else
            otherProgram = std::jthread([&lock] { lock->release(); });
    };
    undo = BatchUndo::load(*backups, *log, BatchSummary::of(applied), report);
    std::optional<BatchRecord> undone;
    JobRunner runner;
    CatalogSnapshotPtr snapshot = store->snapshot();
    const auto job = runner.run(
        {"Undoing"},
        [&](const JobContext& work) {
            return undo->run(*store, std::move(snapshot), work,
                             [&work](std::function<void()> step) { work.post(std::move(step)); });
        },
        [&](BatchRecord record) { undone = std::move(record); });
    ASSERT_TRUE(runner.waitFor(job, 120'000));
    if (otherProgram.joinable()) otherProgram.join();
    ASSERT_TRUE(undone);
    // The log's lines as the sheet keeps them, made as the undo went, are the record's.
    EXPECT_EQ(undo->takeLogLines(), BatchLogLines(undone->log));
    EXPECT_EQ(waits, 1);
    const QStringList failed = undone->log.filter(QStringLiteral("✗"));
    EXPECT_TRUE(failed.isEmpty()) << failed.join('\n').toStdString();

    const bool stopped = GetParam().stopWhileWaiting;
    for (const Song& song : allSongs()) EXPECT_EQ(song.artist, stopped ? "Batch Artist" : "Someone");
    for (const auto& [path, original] : originals)
        EXPECT_TRUE(sameBytes(path, stopped ? asWritten[path] : original)) << path.toStdString();
    EXPECT_EQ(undone->undoneAt.has_value(), !stopped);
    if (!stopped) return;

    ASSERT_TRUE(undone->undoLeft);
    EXPECT_EQ(undone->undoLeft->songIDs.size(), 3);
    EXPECT_EQ(undone->undoLeft->files.size(), 3);
    lock.reset();
    const BatchRecord finished = BatchEngine::undo(*store, *backups, *log, *undone);
    EXPECT_TRUE(finished.undoneAt);
    for (const Song& song : allSongs()) EXPECT_EQ(song.artist, "Someone");
    for (const auto& [path, original] : originals) EXPECT_TRUE(sameBytes(path, original)) << path.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Lock, BatchUndoLockTest,
                         ::testing::Values(UndoLockCase{"LetGoWhileTheUndoWaits", false},
                                           UndoLockCase{"StoppedWhileTheUndoWaits", true}),
                         [](const ::testing::TestParamInfo<UndoLockCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace batchtest
