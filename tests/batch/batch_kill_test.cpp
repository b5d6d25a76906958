// A batch killed (SIGKILL) inside a write group, with some of the group's files in their
// masters' places and others not, and the next start: the record names every file the batch
// replaced, the history shows it as interrupted, the next start removes the hidden new files
// the kill left and keeps the record so, and the undo puts every file back byte for byte, but
// for files retagged by hand since, which it leaves and names.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "audio/writer/file_rewrite.h"
#include "batch/batch_fixture.h"
#include "batch/batch_journal.h"
#include "batch/batch_log_text.h"
#include "batch/batch_undo.h"
#include "tagsync/master_files.h"

namespace batchtest {
namespace {

QStringList leftovers(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.removeIf([](const QString& name) { return !NewFile::isTemporaryName(name); });
    return names;
}

// Runs the helper to its end and returns what it printed.
QByteArray runHelper(const QStringList& arguments) {
    QProcess helper;
    helper.start(BATCH_APPLY_HELPER, arguments);
    EXPECT_TRUE(helper.waitForFinished(60000));
    EXPECT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().toStdString();
    return helper.readAllStandardOutput().trimmed();
}

// The masters of the batch that is killed.
constexpr int kFiles = 28;

class BatchKillTest : public BatchTest {
protected:
    // 28 MP3 masters and a batch over them in another process, killed inside its second write
    // group (groups of 4, then 8, then 16: on the group's second file). The catalogue is open
    // again afterwards. Returns each master's path with a copy of its original; none when the
    // tools are missing.
    std::map<QString, QString> killInsideAWriteGroup() {
        std::map<QString, QString> originals;
        for (int i = 0; i < kFiles; ++i) {
            const QString path = makeAudio(media, QString("take-%1.mp3").arg(i, 2, 10, QLatin1Char('0')), Audio::mp3);
            if (path.isEmpty()) return {};
            addSong(QString("Take %1").arg(i), path);
            originals[path] = folder + "/original-" + QString::number(i);
            EXPECT_TRUE(QFile::copy(path, originals[path]));
        }
        const QString dataFolder = store->folder();
        store.reset();  // the other process works on the catalogue now

        QProcess helper;
        helper.start(BATCH_APPLY_HELPER, {"replace", dataFolder, backups->folder(), log->folder(), "6"});
        EXPECT_TRUE(helper.waitForStarted(10000));
        QByteArray out;
        while (!out.contains("inside") && helper.waitForReadyRead(60000)) out += helper.readAllStandardOutput();
        EXPECT_TRUE(out.contains("inside")) << helper.readAllStandardError().toStdString();
        helper.kill();  // SIGKILL: no chance to finish anything
        helper.waitForFinished();
        store = std::make_unique<CatalogStore>(dataFolder);
        return originals;
    }

    static QStringList changedFiles(const std::map<QString, QString>& originals) {
        QStringList changed;
        for (const auto& [path, copy] : originals)
            if (!sameBytes(path, copy)) changed.append(path);
        return changed;
    }
};

TEST_F(BatchKillTest, KilledInsideAWriteGroupThenStartedAgain) {
    const std::map<QString, QString> originals = killInsideAWriteGroup();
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
    QFile saved(log->recordFile(cut.id));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const auto kept = BatchRecords::decode(saved.readAll());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->filesWritten, cut.filesWritten);
    EXPECT_EQ(kept->log, cut.log);
    EXPECT_EQ(runHelper({"recover", log->folder(), backups->folder()}), "0");

    const BatchRecord undone = BatchEngine::undo(*store, *backups, *log, *kept);
    EXPECT_TRUE(undone.undoneAt);
    for (const auto& [path, copy] : originals) EXPECT_TRUE(sameBytes(path, copy)) << path.toStdString();
    for (const Song& song : store->songs()) EXPECT_EQ(song.artist, "Someone") << song.title.toStdString();
}

// After a kill inside a write group, the user retags by hand (one tag write, as the file tab
// makes it) a file the batch replaced and one of the group it backed up but never reached.
// The record names exactly the files replaced; after the next start, the undo leaves both
// hand edits and names them, and puts every other master back byte for byte.
TEST_F(BatchKillTest, HandEditsAfterAKillInsideAWriteGroupSurviveTheUndo) {
    const std::map<QString, QString> originals = killInsideAWriteGroup();
    if (originals.empty()) GTEST_SKIP() << "sox or lame is missing";
    ASSERT_FALSE(HasFailure());
    const QStringList changed = changedFiles(originals);
    ASSERT_FALSE(changed.isEmpty());

    const BatchRecord cut = log->history().value(0);
    ASSERT_FALSE(cut.id.isEmpty());
    EXPECT_EQ(QSet<QString>(cut.filesWritten.begin(), cut.filesWritten.end()),
              QSet<QString>(changed.begin(), changed.end()));
    // Of the group cut short (journalled, not logged): a file it replaced and one it did not.
    QFile raw(log->recordFile(cut.id));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QStringList logged = BatchRecords::decode(raw.readAll()).value_or(BatchRecord{}).filesWritten;
    QString replaced;
    QString unreached;
    for (const BatchJournal::Entry& entry :
         BatchJournal::read(log->journalFile(cut.id)).value_or(std::vector<BatchJournal::Entry>{})) {
        if (!changed.contains(entry.path))
            unreached = entry.path;
        else if (!logged.contains(entry.path))
            replaced = entry.path;
    }
    ASSERT_FALSE(replaced.isEmpty()) << "the kill left a file of the group replaced but not logged";
    ASSERT_FALSE(unreached.isEmpty()) << "the kill left a file of the group journalled but not replaced";
    const QStringList byHand = {replaced, unreached};
    for (const QString& path : byHand) {
        TagEdit edit;
        edit.set[TagKey::artist] = "By Hand";
        MasterFiles::write(path, edit, "Edited by hand", std::nullopt, *backups);
    }

    EXPECT_EQ(runHelper({"recover", log->folder(), backups->folder()}), "1");
    const std::optional<BatchRecord> kept = log->load(cut.id);
    ASSERT_TRUE(kept);
    // Retagged before the start that recovered the batch, the file it replaced can no longer
    // be told from one it never reached: either way it is not the batch's to undo.
    QSet<QString> stillAsWritten(changed.begin(), changed.end());
    stillAsWritten.remove(replaced);
    EXPECT_EQ(QSet<QString>(kept->filesWritten.begin(), kept->filesWritten.end()), stillAsWritten);
    const BatchRecord undone = BatchEngine::undo(*store, *backups, *log, *kept);

    for (const QString& path : byHand) {
        EXPECT_EQ(mutagenTags(path)["artist"], "By Hand") << path.toStdString();
        EXPECT_TRUE(undone.log.contains(BatchLogText::fileChangedSince(QFileInfo(path).fileName())))
            << undone.log.join('\n').toStdString();
    }
    for (const auto& [path, copy] : originals)
        if (!byHand.contains(path)) {
            EXPECT_TRUE(sameBytes(path, copy)) << path.toStdString();
        }
}

}  // namespace
}  // namespace batchtest
