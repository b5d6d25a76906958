// A batch killed (SIGKILL) inside a write group, with some of the group's files in their
// masters' places and others not, and the next start: the record names every file the batch
// replaced, the history shows it as interrupted, the next start removes the hidden new files
// the kill left and keeps the record so, and the undo puts every file back byte for byte, but
// for files retagged by hand since, which it leaves and names. A file the batch never
// replaced, at whatever step of its writes it was killed, is neither touched nor named.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

#include "batch/batch_journal.h"
#include "batch/batch_kill_fixture.h"
#include "batch/batch_log_text.h"
#include "batch/batch_undo.h"

namespace batchtest {
namespace {

// The masters of the batch killed inside a write group.
constexpr int kFiles = 28;

TEST_F(BatchKillTest, KilledInsideAWriteGroupThenStartedAgain) {
    // Killed on the second file of the second write group.
    const std::map<QString, QString> originals = killAt("Replace", 6, kFiles);
    if (originals.empty()) GTEST_SKIP() << "sox or lame is missing";
    ASSERT_FALSE(HasFailure());

    const QStringList changed = changedFiles(originals);
    ASSERT_GE(changed.size(), 5) << "the first group and a file of the second are in place";
    ASSERT_LT(changed.size(), kFiles);
    EXPECT_FALSE(leftovers(media).isEmpty()) << "the kill left the new files of the writes under way";

    // Read back, the record names every file the batch replaced and says it was cut short.
    const auto history = log->history();
    ASSERT_EQ(history.size(), 1);
    const BatchRecord& cut = history.first();
    for (const QString& path : changed) EXPECT_TRUE(cut.filesWritten.contains(path)) << path.toStdString();
    EXPECT_TRUE(BatchLogText::wasInterrupted(cut.log));
    EXPECT_TRUE(cut.log.last().startsWith("✗ Interrupted: ")) << cut.log.last().toStdString();
    EXPECT_GE(backups->batch(cut.id).size(), changed.size());

    // The next start keeps the record so, removes its journal and the hidden new files.
    EXPECT_EQ(runHelper({"recover", log->folder(), backups->folder()}), "1");
    EXPECT_TRUE(leftovers(media).isEmpty()) << leftovers(media).join(", ").toStdString();
    EXPECT_TRUE(QDir(log->folder()).entryList({"*.journal"}, QDir::Files).isEmpty());
    const auto kept = log->loadAsSaved(cut.id);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->filesWritten, cut.filesWritten);
    EXPECT_EQ(kept->log, cut.log);
    EXPECT_EQ(runHelper({"recover", log->folder(), backups->folder()}), "0");

    const BatchRecord undone = BatchEngine::undo(*store, *backups, *log, *kept);
    EXPECT_TRUE(undone.undoneAt);
    for (const auto& [path, copy] : originals) EXPECT_TRUE(sameBytes(path, copy)) << path.toStdString();
    for (const Song& song : store->songs()) EXPECT_EQ(song.artist, "Someone") << song.title.toStdString();
}

// 4 masters in one write group, killed as the second of them is about to take its master's
// place: every one was backed up, and that one at least was never replaced.
class BatchKillInTheFirstGroup : public BatchKillTest {
protected:
    void SetUp() override {
        BatchKillTest::SetUp();
        originals = killAt("Replace", 2, 4);
        if (originals.empty()) GTEST_SKIP() << "sox or lame is missing";
        ASSERT_FALSE(HasFailure());
        cut = log->history().value(0);
        ASSERT_FALSE(cut.id.isEmpty());
        QSet<QString> backedUp;
        for (const TagBackupRecord& backup : backups->batch(cut.id)) backedUp.insert(backup.path);
        for (const auto& [path, copy] : originals)
            if (sameBytes(path, copy) && backedUp.contains(path)) neverReplaced.append(path);
        ASSERT_FALSE(neverReplaced.isEmpty());
    }

    std::map<QString, QString> originals;
    BatchRecord cut;
    QStringList neverReplaced;  // backed up by the batch
};

// The next start removes the batch's backups of the files it never replaced, whose states the
// files still hold, with what the record says the batch wrote there: they would only sit in
// the batch's undo.
TEST_F(BatchKillInTheFirstGroup, TheNextStartRemovesTheBackupsOfFilesNeverReplaced) {
    EXPECT_EQ(runHelper({"recover", log->folder(), backups->folder()}), "1");
    const std::optional<BatchRecord> kept = log->load(cut.id);
    ASSERT_TRUE(kept);
    QSet<QString> left;
    for (const TagBackupRecord& backup : backups->batch(cut.id)) {
        EXPECT_TRUE(kept->filesWritten.contains(backup.path)) << backup.path.toStdString() << " keeps its backup";
        left.insert(backup.id);
    }
    EXPECT_FALSE(left.isEmpty());
    for (const QString& id : kept->tagsWritten.keys()) EXPECT_TRUE(left.contains(id)) << id.toStdString();
    for (const QString& path : neverReplaced) EXPECT_TRUE(sameBytes(path, originals[path]));
}

// A file the batch never replaced is retagged by another program, which keeps no tag backup:
// the next start cannot tell whether the batch replaced it and keeps the batch's backup of it.
// The undo neither touches nor names it, and calls the batch undone.
TEST_F(BatchKillInTheFirstGroup, AnUndoPassesOverAKeptBackupOfAFileNeverReplaced) {
    const QString retagged = neverReplaced.first();
    ASSERT_TRUE(runTool("mid3v2", {"-a", "Another Program", retagged}));
    const QString asRetagged = retagged + ".retagged";
    ASSERT_TRUE(QFile::copy(retagged, asRetagged));
    EXPECT_EQ(runHelper({"recover", log->folder(), backups->folder()}), "1");
    const std::optional<BatchRecord> kept = log->load(cut.id);
    ASSERT_TRUE(kept);
    ASSERT_FALSE(kept->filesWritten.contains(retagged));
    const QList<TagBackupRecord> made = backups->batch(cut.id);
    ASSERT_TRUE(std::any_of(made.begin(), made.end(), [&](const auto& b) { return b.path == retagged; }))
        << "the next start keeps the backup of a file it cannot tell";

    const BatchRecord undone = BatchEngine::undo(*store, *backups, *log, *kept);
    const QStringList undoLines = undone.log.mid(kept->log.size());
    EXPECT_TRUE(undoLines.filter(QFileInfo(retagged).fileName()).isEmpty()) << undoLines.join("\n").toStdString();
    EXPECT_TRUE(sameBytes(retagged, asRetagged));
    EXPECT_TRUE(undone.undoneAt);
    for (const auto& [path, copy] : originals) {
        if (path == retagged) continue;
        EXPECT_TRUE(sameBytes(path, copy)) << path.toStdString();
    }
}

// Where a kill stops the batch: at a write stage, the `pass`th time the batch's writes reach it.
struct KillCase {
    const char* name;
    const char* stage;
    int pass;
};

void PrintTo(const KillCase& c, std::ostream* out) { *out << c.name; }

class BatchKillAtEveryStage : public BatchKillTest, public ::testing::WithParamInterface<KillCase> {};

// 14 masters (write groups of 4, 8 and 2). After the kill the user retags by hand (one tag
// write, as the file tab makes it) a file the batch replaced, when there is one, and one it
// never replaced (backed up, where the kill left one so); then the next start recovers the
// batch and the user undoes it. The hand edits stay; every file the batch never replaced
// keeps its bytes and its inode; the others are put back; the record names as written exactly
// the files the batch replaced, and the undo's log names only those.
TEST_P(BatchKillAtEveryStage, AnUndoAfterTheNextStartChangesAndNamesOnlyWhatTheBatchReplaced) {
    const KillCase& c = GetParam();
    const std::map<QString, QString> originals = killAt(c.stage, c.pass, 14);
    if (originals.empty()) GTEST_SKIP() << "sox or lame is missing";
    ASSERT_FALSE(HasFailure());
    const QStringList changed = changedFiles(originals);
    const BatchRecord cut = log->history().value(0);
    ASSERT_FALSE(cut.id.isEmpty());

    // A file replaced that only the journal names (the group cut short), where there is one;
    // a file backed up and never replaced, where there is one.
    QString replaced;
    const QStringList logged = log->loadAsSaved(cut.id).value_or(BatchRecord{}).filesWritten;
    for (const QString& path : changed)
        if (replaced.isEmpty() || !logged.contains(path)) replaced = path;
    QString unreached;
    QSet<QString> backedUp;
    for (const TagBackupRecord& backup : backups->batch(cut.id)) backedUp.insert(backup.path);
    for (const auto& [path, copy] : originals)
        if (!changed.contains(path) && (unreached.isEmpty() || backedUp.contains(path))) unreached = path;
    ASSERT_FALSE(unreached.isEmpty());

    QStringList byHand = {unreached};
    if (!replaced.isEmpty()) byHand.append(replaced);
    std::map<QString, QString> handEdited;
    for (const QString& path : byHand) {
        editByHand(path, *backups);
        handEdited[path] = path + ".by-hand";
        ASSERT_TRUE(QFile::copy(path, handEdited[path]));
    }
    std::map<QString, ino_t> inodes;
    for (const auto& [path, copy] : originals)
        if (!changed.contains(path)) inodes[path] = inodeOf(path);

    EXPECT_EQ(runHelper({"recover", log->folder(), backups->folder()}), "1");
    const std::optional<BatchRecord> kept = log->load(cut.id);
    ASSERT_TRUE(kept);
    EXPECT_EQ(QSet<QString>(kept->filesWritten.begin(), kept->filesWritten.end()),
              QSet<QString>(changed.begin(), changed.end()));
    const BatchRecord undone = BatchEngine::undo(*store, *backups, *log, *kept);
    const QStringList undoLines = undone.log.mid(kept->log.size());

    for (const auto& [path, copy] : originals) {
        const QString name = QFileInfo(path).fileName();
        const QStringList named = undoLines.filter(name);
        if (handEdited.count(path)) {
            EXPECT_TRUE(sameBytes(path, handEdited[path])) << name.toStdString() << " keeps its hand edit";
        } else if (changed.contains(path)) {
            EXPECT_TRUE(sameBytes(path, copy)) << name.toStdString() << " is put back";
        } else {
            EXPECT_TRUE(sameBytes(path, copy)) << name.toStdString() << " keeps its bytes";
            EXPECT_EQ(inodeOf(path), inodes[path]) << name.toStdString() << " is not rewritten";
        }
        if (path == replaced)
            EXPECT_EQ(named, QStringList{BatchLogText::fileChangedSince(name)});
        else if (changed.contains(path))
            EXPECT_EQ(named, QStringList{"✓ File restored: " + name});
        else
            EXPECT_TRUE(named.isEmpty()) << name.toStdString()
                                         << ", never replaced, is named: " << named.join(" | ").toStdString();
    }
    EXPECT_EQ(undone.undoneAt.has_value(), replaced.isEmpty());
    if (!replaced.isEmpty()) {
        ASSERT_TRUE(undone.undoLeft);
        EXPECT_EQ(undone.undoLeft->files, QStringList{replaced});
        EXPECT_EQ(undone.undoLeft->backupIDs.size(), 1);
    }
    for (const Song& song : store->songs()) EXPECT_EQ(song.artist, "Someone") << song.title.toStdString();
    EXPECT_TRUE(store->credits().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Kill, BatchKillAtEveryStage,
    ::testing::Values(KillCase{"FirstGroupBuilding", "Build", 1}, KillCase{"FirstGroupAssembling", "Assemble", 1},
                      KillCase{"FirstGroupVerifying", "Verify", 1}, KillCase{"FirstGroupBackingUp", "Backup", 1},
                      KillCase{"FirstGroupFlushing", "Flush", 1}, KillCase{"FirstGroupReplacing", "Replace", 2},
                      KillCase{"FirstGroupFlushingFolders", "Folders", 1}, KillCase{"LaterGroupBuilding", "Build", 6},
                      KillCase{"LaterGroupAssembling", "Assemble", 6}, KillCase{"LaterGroupVerifying", "Verify", 6},
                      KillCase{"LaterGroupBackingUp", "Backup", 6}, KillCase{"LaterGroupFlushing", "Flush", 2},
                      KillCase{"LaterGroupReplacing", "Replace", 6},
                      KillCase{"LaterGroupFlushingFolders", "Folders", 2}),
    [](const ::testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace batchtest
