// A batch killed (SIGKILL) inside a write group, with some of the group's files in their
// masters' places and others not, and the next start: the record names every file the batch
// replaced, the history shows it as interrupted, the next start removes the hidden new files
// the kill left and keeps the record so, and the undo puts every file back byte for byte.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "audio/writer/file_rewrite.h"
#include "batch/batch_fixture.h"
#include "batch/batch_log_text.h"
#include "batch/batch_undo.h"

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

class BatchKillTest : public BatchTest {};

TEST_F(BatchKillTest, KilledInsideAWriteGroupThenStartedAgain) {
    // Groups of 4, then 8, then 16: the kill lands in the second, on its second file.
    constexpr int kFiles = 28;
    std::map<QString, QString> originals;
    for (int i = 0; i < kFiles; ++i) {
        const QString path = makeAudio(media, QString("take-%1.mp3").arg(i, 2, 10, QLatin1Char('0')), Audio::mp3);
        if (path.isEmpty()) GTEST_SKIP() << "sox or lame is missing";
        addSong(QString("Take %1").arg(i), path);
        originals[path] = folder + "/original-" + QString::number(i);
        ASSERT_TRUE(QFile::copy(path, originals[path]));
    }
    const QString dataFolder = store->folder();
    store.reset();  // the other process works on the catalogue now

    QProcess helper;
    helper.start(BATCH_APPLY_HELPER, {"replace", dataFolder, backups->folder(), log->folder(), "6"});
    ASSERT_TRUE(helper.waitForStarted(10000));
    QByteArray out;
    while (!out.contains("inside") && helper.waitForReadyRead(60000)) out += helper.readAllStandardOutput();
    ASSERT_TRUE(out.contains("inside")) << helper.readAllStandardError().toStdString();
    helper.kill();  // SIGKILL: no chance to finish anything
    helper.waitForFinished();

    QStringList changed;
    for (const auto& [path, copy] : originals)
        if (!sameBytes(path, copy)) changed.append(path);
    ASSERT_GE(changed.size(), 5) << "the first group and a file of the second are in place";
    ASSERT_LT(changed.size(), kFiles);
    EXPECT_FALSE(leftovers(media).isEmpty()) << "the kill left the new files of the writes under way";

    // Read back, the record names every file the batch replaced and says it was cut short.
    store = std::make_unique<CatalogStore>(dataFolder);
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

}  // namespace
}  // namespace batchtest
