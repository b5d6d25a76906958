// Undoing batches: from the history after the batch was killed half-way, with songs that
// are gone or cannot be saved, with files that changed since, and stopped.
#include "batch/batch_undo.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <stop_token>

#include "batch/batch_apply.h"
#include "batch/batch_kill_fixture.h"
#include "batch/batch_log_text.h"
#include "batch/batch_plan.h"
#include "model/fmt.h"
#include "platform/error.h"
#include "store/sqlite_db.h"

namespace batchtest {
namespace {

std::vector<Song> withoutUndoStamps(std::vector<Song> songs) {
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
    const auto songsBefore = withoutUndoStamps(allSongs());
    const QString dataFolder = store->folder();
    store.reset();  // the other process works on the catalogue now

    killHelperWhen("paused", {dataFolder, backups->folder(), log->folder(), "4"});
    ASSERT_FALSE(HasFailure());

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
    EXPECT_EQ(withoutUndoStamps(allSongs()), songsBefore);
    EXPECT_TRUE(store->credits().empty());
    EXPECT_TRUE(undone.undoneAt);
    EXPECT_TRUE(undone.log.contains("✓ Catalog: " + Fmt::count(cut.songsBefore.size(), "song", "songs") + " restored"));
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
    EXPECT_EQ(added[2], "✓ Catalog: 1 song restored");
    EXPECT_TRUE(added[3].startsWith("✗ Catalog · Stuck: ")) << added[3].toStdString();
    EXPECT_TRUE(added[3].contains("injected failure"));
    // Not undone while a song is left: the record names it, and the next undo tries only it.
    const BatchRecord left = log->history().first();
    EXPECT_FALSE(left.undoneAt);
    ASSERT_TRUE(left.undoLeft);
    EXPECT_EQ(left.undoLeft->songIDs, QStringList{stuck.id});
    EXPECT_TRUE(left.undoLeft->backupIDs.isEmpty());

    store->db().exec("DROP TRIGGER fail_one;");
    const BatchRecord finished = BatchEngine::undo(*store, *backups, *log, left);
    EXPECT_EQ(stored(stuck.id).artist, "Someone");
    EXPECT_TRUE(finished.undoneAt);
    EXPECT_FALSE(finished.undoLeft);
    EXPECT_TRUE(finished.log.last() == "✓ Catalog: 1 song restored") << finished.log.join("\n").toStdString();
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
    // A file made anew holds other tags than the batch wrote: it is not touched.
    EXPECT_TRUE(undone.log.contains("✗ take-1.mp3: its tags changed since the batch, left as they are."))
        << undone.log.join("\n").toStdString();
    EXPECT_FALSE(undone.undoneAt);
    ASSERT_TRUE(undone.undoLeft);
    ASSERT_EQ(undone.undoLeft->backupIDs.size(), 1);
    EXPECT_EQ(backups->batch(record.id).size(), 2);
}

TEST_F(BatchUndoTest, AFileThatFailsIsLeftAndTheNextUndoTriesOnlyIt) {
    const QStringList paths = addSongsWithFiles(2);
    if (paths.isEmpty()) GTEST_SKIP() << "sox or lame is missing";
    const QString first = keepCopy(paths[0]);
    const QString second = keepCopy(paths[1]);
    const BatchRecord record =
        BatchEngine::apply(*store, *backups, *log, BatchEngine::plan(allSongs(), artistPreset(true), *store), "Damage");
    ASSERT_EQ(record.filesWritten.size(), 2);
    // 16 bytes in the middle of the second master's audio change after the batch.
    const QString written = folder + "/written.mp3";
    ASSERT_TRUE(QFile::copy(paths[1], written));
    {
        QFile f(paths[1]);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(f.size() / 2));
        ASSERT_EQ(f.write(QByteArray(16, '\x55')), 16);
    }
    const BatchRecord partly = BatchEngine::undo(*store, *backups, *log, record);
    EXPECT_TRUE(sameBytes(paths[0], first));
    const QString failure =
        "✗ take-1.mp3: Safety check failed, the original file was left untouched: the audio in "
        "“take-1.mp3” is not the same audio this backup was made from.";
    EXPECT_TRUE(partly.log.contains(failure)) << partly.log.join("\n").toStdString();
    EXPECT_FALSE(partly.undoneAt);
    ASSERT_TRUE(partly.undoLeft);
    EXPECT_EQ(partly.undoLeft->backupIDs.size(), 1);
    EXPECT_TRUE(partly.undoLeft->songIDs.isEmpty());
    EXPECT_EQ(log->history().first(), partly);

    // The audio mended, the next undo restores the file left, and only it.
    ASSERT_TRUE(QFile::remove(paths[1]));
    ASSERT_TRUE(QFile::copy(written, paths[1]));
    const BatchRecord finished = BatchEngine::undo(*store, *backups, *log, partly);
    EXPECT_TRUE(sameBytes(paths[1], second));
    EXPECT_TRUE(finished.undoneAt);
    EXPECT_FALSE(finished.undoLeft);
    const QStringList added = finished.log.mid(partly.log.size());
    EXPECT_EQ(added.filter("File restored").size(), 1) << finished.log.join("\n").toStdString();
    EXPECT_TRUE(added.contains("✓ File restored: take-1.mp3"));
}

TEST_F(BatchUndoTest, AnUndoneBatchRefusesASecondUndo) {
    for (int i = 0; i < 3; ++i) addSong(QString("Song %1").arg(i));
    BatchPreset techno;
    techno.values["genre"] = "Techno";
    techno.toCatalog = true;
    const BatchRecord applied =
        BatchEngine::apply(*store, *backups, *log, BatchEngine::plan(allSongs(), techno, *store), "Genres");
    const BatchRecord undone = BatchEngine::undo(*store, *backups, *log, applied);
    ASSERT_TRUE(undone.undoneAt);
    for (Song song : allSongs()) {
        EXPECT_EQ(song.genre, "");
        song.genre = "Jazz";
        store->save(song);
    }
    // Neither the record as returned by the undo nor the one held from before it undoes again.
    for (const BatchRecord& again : {undone, applied}) {
        try {
            BatchEngine::undo(*store, *backups, *log, again);
            ADD_FAILURE() << "a second undo ran";
        } catch (const AppError& error) {
            EXPECT_EQ(error.text(), "“Genres” was already undone; it can't be undone again.");
        }
    }
    for (const Song& song : allSongs()) EXPECT_EQ(song.genre, "Jazz");
    EXPECT_EQ(log->history().first().log, undone.log);
}

TEST_F(BatchUndoTest, LaterChangesSurviveTheUndoOfAnOlderBatch) {
    const QStringList paths = addSongsWithFiles(2);
    if (paths.isEmpty()) GTEST_SKIP() << "sox or lame is missing";
    const QString second = keepCopy(paths[1]);
    const BatchRecord older =
        BatchEngine::apply(*store, *backups, *log, BatchEngine::plan(allSongs(), artistPreset(true), *store), "Older");
    ASSERT_EQ(older.filesWritten.size(), 2);

    // After it: a newer batch retags the first song and its file; the second song's genre
    // is edited by hand, a field the older batch did not touch.
    const auto titled = [&](const QString& title) {
        for (const Song& song : allSongs())
            if (song.title == title) return song;
        return Song{};
    };
    const Song first = titled("Take 0");
    const Song other = titled("Take 1");
    BatchPreset newer = artistPreset(true);
    newer.values["artist"] = "Newer Artist";
    BatchEngine::apply(*store, *backups, *log, BatchEngine::plan({stored(first.id)}, newer, *store), "Newer");
    const QString firstAfterNewer = keepCopy(paths[0]);
    Song edited = stored(other.id);
    edited.genre = "Pop";
    store->save(edited);

    const BatchRecord undone = BatchEngine::undo(*store, *backups, *log, older);
    EXPECT_EQ(stored(first.id).artist, "Newer Artist");
    EXPECT_TRUE(sameBytes(paths[0], firstAfterNewer));
    EXPECT_EQ(stored(other.id).artist, "Someone");
    EXPECT_EQ(stored(other.id).genre, "Pop");
    EXPECT_TRUE(sameBytes(paths[1], second));
    const QStringList added = undone.log.mid(older.log.size());
    EXPECT_TRUE(added.contains("✗ Catalog · Take 0: changed since the batch, left as it is (Artist)"))
        << undone.log.join("\n").toStdString();
    EXPECT_TRUE(added.contains("✗ take-0.mp3: its tags changed since the batch, left as they are."));
    EXPECT_TRUE(added.contains("✓ File restored: take-1.mp3"));
    EXPECT_FALSE(undone.undoneAt);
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
    EXPECT_EQ(stopped.log.last(), "Stopped after 0 of 2 files.");
    EXPECT_FALSE(sameBytes(paths[0], copy));

    const BatchRecord finished = BatchEngine::undo(*store, *backups, *log, log->history().first());
    EXPECT_TRUE(finished.undoneAt);
    EXPECT_TRUE(sameBytes(paths[0], copy));
    EXPECT_EQ(stored(store->songs().front().id).artist, "Someone");
}

// How a written file's tag backup is lost after the batch.
struct LostBackup {
    const char* name;
    bool deleted;  // else overwritten with random bytes
};

void PrintTo(const LostBackup& c, std::ostream* out) { *out << c.name; }

class BatchUndoWithoutABackup : public BatchUndoTest, public ::testing::WithParamInterface<LostBackup> {};

// A batch over 8 masters, one of whose tag backups is then lost. The undo restores the 7 others,
// names the 8th as left without its backup, and leaves the batch undoable for it: each next undo
// names it again and changes nothing else, until the backup is back, when the undo restores it.
TEST_P(BatchUndoWithoutABackup, NamesTheFileLeftAndIsNotCalledUndone) {
    const QStringList paths = addSongsWithFiles(8);
    if (paths.isEmpty()) GTEST_SKIP() << "sox or lame is missing";
    std::map<QString, QString> originals;
    for (const QString& path : paths) originals[path] = keepCopy(path);
    const BatchRecord record =
        BatchEngine::apply(*store, *backups, *log, BatchEngine::plan(allSongs(), artistPreset(true), *store), "Eight");
    ASSERT_EQ(record.filesWritten.size(), 8);
    const QList<TagBackupRecord> made = backups->batch(record.id);
    ASSERT_EQ(made.size(), 8);
    const TagBackupRecord& lost = made[3];
    const QString lostFile = backups->backupFile(lost);
    const QString kept = folder + "/kept.tagbackup";
    ASSERT_TRUE(QFile::copy(lostFile, kept));
    if (GetParam().deleted) {
        ASSERT_TRUE(QFile::remove(lostFile));
    } else {
        QFile damaged(lostFile);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QByteArray noise(100, '\0');
        for (qsizetype i = 0; i < noise.size(); ++i) noise[i] = char((i * 151 + 89) % 256);
        ASSERT_EQ(damaged.write(noise), 100);
    }
    const QString asWritten = folder + "/as-written.mp3";
    ASSERT_TRUE(QFile::copy(lost.path, asWritten));
    const QString missingLine = "✗ " + lost.fileName + ": its tag backup is missing or damaged, left as it is.";

    BatchRecord undone = BatchEngine::undo(*store, *backups, *log, record);
    QStringList added = undone.log.mid(record.log.size());
    EXPECT_EQ(added.filter("✓ File restored: ").size(), 7) << added.join("\n").toStdString();
    EXPECT_TRUE(added.contains(missingLine)) << added.join("\n").toStdString();
    for (const QString& path : paths)
        EXPECT_TRUE(sameBytes(path, path == lost.path ? asWritten : originals[path])) << path.toStdString();
    EXPECT_FALSE(undone.undoneAt);
    ASSERT_TRUE(undone.undoLeft);
    EXPECT_EQ(undone.undoLeft->files, QStringList{lost.path});
    EXPECT_EQ(log->load(record.id), undone);

    // Each next undo names it again, and only it.
    const BatchRecord again = BatchEngine::undo(*store, *backups, *log, undone);
    added = again.log.mid(undone.log.size());
    EXPECT_EQ(added.filter(".mp3").size(), 1) << added.join("\n").toStdString();
    EXPECT_TRUE(added.contains(missingLine));
    EXPECT_FALSE(again.undoneAt);
    EXPECT_TRUE(sameBytes(lost.path, asWritten));

    // With its backup back, the next undo restores it, and the batch is undone.
    QFile::remove(lostFile);
    ASSERT_TRUE(QFile::copy(kept, lostFile));
    const BatchRecord finished = BatchEngine::undo(*store, *backups, *log, again);
    added = finished.log.mid(again.log.size());
    EXPECT_EQ(added.filter(".mp3"), QStringList{"✓ File restored: " + lost.fileName});
    EXPECT_TRUE(finished.undoneAt);
    EXPECT_TRUE(sameBytes(lost.path, originals[lost.path]));
}

INSTANTIATE_TEST_SUITE_P(Lost, BatchUndoWithoutABackup,
                         ::testing::Values(LostBackup{"Deleted", true}, LostBackup{"OverwrittenWithNoise", false}),
                         [](const ::testing::TestParamInfo<LostBackup>& info) { return std::string(info.param.name); });

// How one of the two tag backups of a master the batch wrote twice is lost after the batch.
enum class Loss {
    deleted,
    anotherMastersCopy,  // its file replaced by a copy of the other master's backup file
    damagedInPlace,      // the bytes it saved after the audio overwritten; still listed
};

// What the undo does with the master written twice.
enum class Outcome {
    putBack,            // back to its bytes before the batch, named once as restored
    leftWithoutBackup,  // left as the batch left it, named once as without its backup
    leftRestoreFailed,  // left as the batch left it, named once for the failed restore
    leftChangedSince,   // left as retagged, named once as changed since the batch
};

struct LostOfTwo {
    const char* name;
    bool older;  // else the newer
    Loss loss;
    Outcome outcome;
    bool retagged = false;  // by another program after the batch
};

void PrintTo(const LostOfTwo& c, std::ostream* out) { *out << c.name; }

class BatchUndoOfAMasterWrittenTwice : public BatchUndoTest, public ::testing::WithParamInterface<LostOfTwo> {};

// Two songs share a master and the batch writes each one's own title into it, so it writes the
// master twice, differently, and keeps two backups of it: the older holds what the file held
// before the batch, the newer what the batch's first write made. A second master is written
// once. One backup of the shared master is lost. The older backup alone puts the file back
// whole, whatever became of the newer; without it no backup can, and the file is left as the
// batch left it and named once, for one true reason, at this undo and at the next. The other
// master is put back and named once. With the lost backup given back, the next undo puts the
// file back. A master retagged by another program after the batch is left as it is and named
// once, whichever backup was lost: as changed since, or, when no backup could put it back
// anyway, as without its backup.
TEST_P(BatchUndoOfAMasterWrittenTwice, GoesBackOnlyByTheStateBeforeTheBatchAndIsNamedOnce) {
    const LostOfTwo& c = GetParam();
    const QStringList paths = addSongsWithFiles(2);
    if (paths.isEmpty()) GTEST_SKIP() << "sox or lame is missing";
    const QString shared = paths[0];
    addSong("Take 0, again", shared);
    std::map<QString, QString> originals;
    for (const QString& path : paths) originals[path] = keepCopy(path);
    BatchPreset preset = artistPreset(true);
    preset.syncCodes = true;
    const BatchRecord record =
        BatchEngine::apply(*store, *backups, *log, BatchEngine::plan(allSongs(), preset, *store), "Twice");
    ASSERT_EQ(record.filesWritten.size(), 3);
    const QString asLeft = folder + "/as-the-batch-left-it.mp3";
    ASSERT_TRUE(QFile::copy(shared, asLeft));
    const QList<TagBackupRecord> made = backups->batch(record.id);
    QList<TagBackupRecord> ofShared = made;
    ofShared.removeIf([&](const TagBackupRecord& backup) { return backup.path != shared; });
    ASSERT_EQ(ofShared.size(), 2);  // newest first
    const auto other = std::find_if(made.begin(), made.end(), [&](const auto& b) { return b.path == paths[1]; });
    ASSERT_NE(other, made.end());

    const QString lostFile = backups->backupFile(ofShared[c.older ? 1 : 0]);
    const QString kept = folder + "/kept.tagbackup";
    ASSERT_TRUE(QFile::copy(lostFile, kept));
    switch (c.loss) {
        case Loss::deleted:
            ASSERT_TRUE(QFile::remove(lostFile));
            break;
        case Loss::anotherMastersCopy:
            ASSERT_TRUE(QFile::remove(lostFile));
            ASSERT_TRUE(QFile::copy(backups->backupFile(*other), lostFile));
            break;
        case Loss::damagedInPlace: {
            QFile damaged(lostFile);
            ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
            ASSERT_GT(damaged.size(), 64);
            ASSERT_TRUE(damaged.seek(damaged.size() - 64));
            ASSERT_EQ(damaged.write(QByteArray(64, 'x')), 64);
            break;
        }
    }

    const QString name = QFileInfo(shared).fileName();
    const QString otherName = QFileInfo(paths[1]).fileName();
    const QString restoredLine = "✓ File restored: " + name;
    const QString missingLine = BatchLogText::fileBackupMissing(name);
    // The lines of an undo after `before` that name the shared master, after checking that
    // it names the other master at most `otherTimes`.
    const auto namedBy = [&](const BatchRecord& undone, const BatchRecord& before, qsizetype otherTimes) {
        const QStringList added = undone.log.mid(before.log.size());
        EXPECT_EQ(added.filter(otherName).size(), otherTimes) << added.join("\n").toStdString();
        return added.filter(name);
    };

    if (c.retagged) {
        ASSERT_TRUE(runTool("mid3v2", {"-a", "Another Program", shared}));
        ASSERT_TRUE(QFile::remove(asLeft));
        ASSERT_TRUE(QFile::copy(shared, asLeft));
    }

    const BatchRecord undone = BatchEngine::undo(*store, *backups, *log, record);
    const QStringList lines = namedBy(undone, record, 1);
    ASSERT_EQ(lines.size(), 1) << undone.log.join("\n").toStdString();
    EXPECT_TRUE(sameBytes(paths[1], originals[paths[1]]));
    if (c.outcome == Outcome::putBack) {
        EXPECT_EQ(lines, QStringList{restoredLine});
        EXPECT_TRUE(sameBytes(shared, originals[shared]));
        EXPECT_TRUE(undone.undoneAt);
        return;
    }
    const QString changedLine = BatchLogText::fileChangedSince(name);
    if (c.outcome == Outcome::leftWithoutBackup)
        EXPECT_EQ(lines, QStringList{missingLine});
    else if (c.outcome == Outcome::leftChangedSince)
        EXPECT_EQ(lines, QStringList{changedLine});
    else
        EXPECT_TRUE(lines[0].startsWith("✗ " + name + ": Safety check failed")) << lines[0].toStdString();
    EXPECT_TRUE(sameBytes(shared, asLeft));
    EXPECT_FALSE(undone.undoneAt);
    ASSERT_TRUE(undone.undoLeft);
    EXPECT_EQ(undone.undoLeft->files, QStringList{shared});

    // The next undo says the same, once, and changes nothing.
    const BatchRecord again = BatchEngine::undo(*store, *backups, *log, undone);
    EXPECT_EQ(namedBy(again, undone, 0), lines);
    EXPECT_TRUE(sameBytes(shared, asLeft));
    EXPECT_FALSE(again.undoneAt);

    // With its backup back, the next one puts the file back, unless it was retagged since.
    QFile::remove(lostFile);
    ASSERT_TRUE(QFile::copy(kept, lostFile));
    const BatchRecord finished = BatchEngine::undo(*store, *backups, *log, again);
    if (c.retagged) {
        EXPECT_EQ(namedBy(finished, again, 0), QStringList{changedLine});
        EXPECT_TRUE(sameBytes(shared, asLeft));
        EXPECT_FALSE(finished.undoneAt);
        return;
    }
    EXPECT_EQ(namedBy(finished, again, 0), QStringList{restoredLine});
    EXPECT_TRUE(sameBytes(shared, originals[shared]));
    EXPECT_TRUE(finished.undoneAt);
}

INSTANTIATE_TEST_SUITE_P(
    Lost, BatchUndoOfAMasterWrittenTwice,
    ::testing::Values(
        LostOfTwo{"TheNewerDeleted", false, Loss::deleted, Outcome::putBack},
        LostOfTwo{"TheNewerReplacedByAnotherMastersCopy", false, Loss::anotherMastersCopy, Outcome::putBack},
        LostOfTwo{"TheNewerDamagedInPlace", false, Loss::damagedInPlace, Outcome::putBack},
        LostOfTwo{"TheOlderDeleted", true, Loss::deleted, Outcome::leftWithoutBackup},
        LostOfTwo{"TheOlderReplacedByAnotherMastersCopy", true, Loss::anotherMastersCopy, Outcome::leftWithoutBackup},
        LostOfTwo{"TheOlderDamagedInPlace", true, Loss::damagedInPlace, Outcome::leftRestoreFailed},
        LostOfTwo{"TheNewerDeletedAndRetaggedSince", false, Loss::deleted, Outcome::leftChangedSince, true},
        LostOfTwo{"TheNewerReplacedByAnotherMastersCopyAndRetaggedSince", false, Loss::anotherMastersCopy,
                  Outcome::leftChangedSince, true},
        LostOfTwo{"TheOlderDeletedAndRetaggedSince", true, Loss::deleted, Outcome::leftWithoutBackup, true}),
    [](const ::testing::TestParamInfo<LostOfTwo>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace batchtest
