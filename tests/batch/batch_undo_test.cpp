// Undoing batches: from the history after the batch was killed half-way, with songs that
// are gone or cannot be saved, with files that changed since, and stopped.
#include "batch/batch_undo.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <stop_token>

#include "batch/batch_apply.h"
#include "batch/batch_fixture.h"
#include "batch/batch_plan.h"
#include "store/sqlite_db.h"

namespace batchtest {
namespace {

std::vector<Song> withoutStamps(std::vector<Song> songs) {
    for (Song& song : songs) song.updatedAt = Date{};
    std::sort(songs.begin(), songs.end(), [](const Song& a, const Song& b) { return a.id < b.id; });
    return songs;
}

class BatchUndoTest : public BatchTest {
protected:
    QStringList addSongsWithFiles(int count) {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            const QString path = makeAudio(media, QString("take-%1.mp3").arg(i), Audio::mp3);
            if (path.isEmpty()) return {};
            addSong(QString("Take %1").arg(i), path);
            paths.append(path);
        }
        return paths;
    }
    QString keepCopy(const QString& path) {
        const QString copy = folder + "/original-" + QFileInfo(path).fileName();
        EXPECT_TRUE(QFile::copy(path, copy));
        return copy;
    }
    static BatchPreset artistPreset(bool toFiles) {
        BatchPreset preset;
        preset.values["artist"] = "Batch Artist";
        preset.toCatalog = true;
        preset.toFiles = toFiles;
        return preset;
    }
};

TEST_F(BatchUndoTest, KilledHalfWayAndUndoneFromTheHistory) {
    const QStringList paths = addSongsWithFiles(8);
    if (paths.isEmpty()) GTEST_SKIP() << "sox or lame is missing";
    std::map<QString, QString> originals;
    for (const QString& path : paths) originals[path] = keepCopy(path);
    const auto songsBefore = withoutStamps(allSongs());
    const QString dataFolder = store->folder();
    store.reset();  // the other process works on the catalogue now

    QProcess helper;
    helper.start(BATCH_APPLY_HELPER, {dataFolder, backups->folder(), log->folder(), "4"});
    ASSERT_TRUE(helper.waitForStarted(10000));
    QByteArray out;
    while (!out.contains("paused") && helper.waitForReadyRead(30000)) out += helper.readAllStandardOutput();
    ASSERT_TRUE(out.contains("paused")) << helper.readAllStandardError().toStdString();
    helper.kill();  // SIGKILL: no chance to finish anything
    helper.waitForFinished();

    store = std::make_unique<CatalogStore>(dataFolder);
    const auto history = log->history();
    ASSERT_EQ(history.size(), 1);
    const BatchRecord& cut = history.first();
    EXPECT_FALSE(cut.undoneAt);
    EXPECT_FALSE(cut.log.last().startsWith("Finished"));
    // Killed just after the catalogue took the changes of at least four songs: the record
    // names them already, and the files written so far carry the batch's backups.
    EXPECT_GE(cut.songsBefore.size(), 4u);
    EXPECT_EQ(size_t(cut.createdCreditIDs.size()), cut.songsBefore.size());
    int changedSongs = 0;
    for (const Song& song : store->songs()) changedSongs += song.artist == "Cut Short" ? 1 : 0;
    EXPECT_GE(changedSongs, 4);
    int changedFiles = 0;
    for (const auto& [path, copy] : originals) changedFiles += sameBytes(path, copy) ? 0 : 1;
    EXPECT_GE(changedFiles, 4);
    EXPECT_GE(backups->batch(cut.id).size(), changedFiles);

    const BatchRecord undone = BatchEngine::undo(*store, *backups, *log, cut);
    for (const auto& [path, copy] : originals) EXPECT_TRUE(sameBytes(path, copy)) << path.toStdString();
    EXPECT_EQ(withoutStamps(allSongs()), songsBefore);
    EXPECT_TRUE(store->credits().empty());
    EXPECT_TRUE(undone.undoneAt);
    EXPECT_TRUE(undone.log.contains(QString("✓ Catalog: %1 song(s) restored").arg(cut.songsBefore.size())));
}

TEST_F(BatchUndoTest, CountsOnlyTheSongsItRestored) {
    const Song kept = addSong("Kept");
    const Song gone = addSong("Gone");
    const Song stuck = addSong("Stuck");
    const BatchRecord record =
        BatchEngine::apply(*store, *backups, *log, BatchEngine::plan(allSongs(), artistPreset(false), *store), "Names");
    ASSERT_EQ(record.songsBefore.size(), 3u);
    store->deleteSongs({gone.id});
    store->db().exec(
        "CREATE TRIGGER fail_one BEFORE INSERT ON songs WHEN NEW.title = 'Stuck' "
        "BEGIN SELECT RAISE(ABORT, 'injected failure'); END;");

    const BatchRecord undone = BatchEngine::undo(*store, *backups, *log, log->history().first());
    EXPECT_EQ(stored(kept.id).artist, "Someone");
    EXPECT_EQ(stored(stuck.id).artist, "Batch Artist");
    EXPECT_FALSE(store->song(gone.id));  // not brought back

    // The record gains an empty line and the undo lines; no file lines without files.
    const QStringList added = undone.log.mid(record.log.size());
    ASSERT_EQ(added.size(), 4) << undone.log.join("\n").toStdString();
    EXPECT_EQ(added[0], "");
    EXPECT_TRUE(added[1].startsWith("Undo of “Names” — "));
    EXPECT_EQ(added[2], "✓ Catalog: 1 song(s) restored");
    EXPECT_TRUE(added[3].startsWith("✗ Catalog · Stuck: ")) << added[3].toStdString();
    EXPECT_TRUE(added[3].contains("injected failure"));
    EXPECT_TRUE(log->history().first().undoneAt);
}

TEST_F(BatchUndoTest, FilesChangedSinceAreLeftAndNamed) {
    const QStringList paths = addSongsWithFiles(2);
    if (paths.isEmpty()) GTEST_SKIP() << "sox or lame is missing";
    const QString copy = keepCopy(paths[0]);
    const BatchRecord record =
        BatchEngine::apply(*store, *backups, *log, BatchEngine::plan(allSongs(), artistPreset(true), *store), "Files");
    ASSERT_EQ(record.filesWritten.size(), 2);
    // The second file's audio is replaced by other audio after the batch.
    ASSERT_TRUE(runTool("sox", {"-n", "-r", "22050", "-c", "1", folder + "/other.wav", "synth", "0.5", "sine", "300"}));
    QFile::remove(paths[1]);
    ASSERT_TRUE(runTool("lame", {"--quiet", folder + "/other.wav", paths[1]}));
    const QByteArray replaced = [&] {
        QFile f(paths[1]);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    const BatchRecord undone = BatchEngine::undo(*store, *backups, *log, record);
    EXPECT_TRUE(sameBytes(paths[0], copy));
    QFile now(paths[1]);
    ASSERT_TRUE(now.open(QIODevice::ReadOnly));
    EXPECT_EQ(now.readAll(), replaced);
    EXPECT_TRUE(undone.log.contains("✓ File restored: take-0.mp3"));
    const QString failure =
        "✗ take-1.mp3: Safety check failed, the original file was left untouched: the audio in "
        "“take-1.mp3” is not the same audio this backup was made from.";
    EXPECT_TRUE(undone.log.contains(failure)) << undone.log.join("\n").toStdString();
}

TEST_F(BatchUndoTest, AStoppedUndoIsNotMarkedAndCanBeRunAgain) {
    const QStringList paths = addSongsWithFiles(2);
    if (paths.isEmpty()) GTEST_SKIP() << "sox or lame is missing";
    const QString copy = keepCopy(paths[0]);
    BatchEngine::apply(*store, *backups, *log, BatchEngine::plan(allSongs(), artistPreset(true), *store), "Twice");

    std::stop_source stop;
    stop.request_stop();
    const BatchRecord stopped = BatchEngine::undo(*store, *backups, *log, log->history().first(), {stop.get_token()});
    EXPECT_FALSE(stopped.undoneAt);
    EXPECT_EQ(stopped.log.last(), "Stopped after 0 of 2 file(s).");
    EXPECT_FALSE(sameBytes(paths[0], copy));

    const BatchRecord finished = BatchEngine::undo(*store, *backups, *log, log->history().first());
    EXPECT_TRUE(finished.undoneAt);
    EXPECT_TRUE(sameBytes(paths[0], copy));
    EXPECT_EQ(stored(store->songs().front().id).artist, "Someone");
}

}  // namespace
}  // namespace batchtest
