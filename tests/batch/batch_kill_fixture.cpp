/*
 * Helpers for tests that kill the batch helper process in the middle of its writes. runHelper runs
 * BATCH_APPLY_HELPER to its end and expects a zero exit. killHelperWhen reads the helper's output
 * until a marker word appears and then SIGKILLs it. BatchKillTest::killAt makes MP3 masters,
 * closes the catalogue while the helper works on it, and reopens it once the helper is dead.
 * leftovers, inodeOf, editByHand and changedFiles inspect or alter the files afterwards.
 */
#include "batch/batch_kill_fixture.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "audio/writer/file_rewrite.h"
#include "platform/posix_file.h"
#include "tagsync/master_files.h"

namespace batchtest {

QStringList leftovers(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    // QDir::Hidden is included because the temporary new files are hidden; only names
    // NewFile::isTemporaryName accepts are kept.
    names.removeIf([](const QString& name) { return !NewFile::isTemporaryName(name); });
    return names;
}

QByteArray runHelper(const QStringList& arguments) {
    QProcess helper;
    helper.start(BATCH_APPLY_HELPER, arguments);
    EXPECT_TRUE(helper.waitForFinished(60000));
    EXPECT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().toStdString();
    return helper.readAllStandardOutput().trimmed();
}

void killHelperWhen(const char* word, const QStringList& arguments) {
    QProcess helper;
    helper.start(BATCH_APPLY_HELPER, arguments);
    EXPECT_TRUE(helper.waitForStarted(10000));
    QByteArray out;
    while (!out.contains(word) && helper.waitForReadyRead(60000)) out += helper.readAllStandardOutput();
    // The loop ends when waitForReadyRead returns false on timeout or exit, so a helper that never
    // prints the word fails this expectation instead of hanging.
    EXPECT_TRUE(out.contains(word)) << helper.readAllStandardError().toStdString();
    helper.kill();  // SIGKILL: no chance to finish anything
    helper.waitForFinished();
}

ino_t inodeOf(const QString& path) {
    struct stat status {};
    // Returns 0 when stat fails.
    return ::stat(PosixFile::native(path), &status) == 0 ? status.st_ino : 0;
}

void editByHand(const QString& path, const TagBackupStore& backups) {
    TagEdit edit;
    edit.set[TagKey::artist] = "By Hand";
    MasterFiles::write(path, edit, "Edited by hand", std::nullopt, backups);
}

std::map<QString, QString> BatchKillTest::killAt(const char* stage, int pass, int files) {
    std::map<QString, QString> originals;
    for (int i = 0; i < files; ++i) {
        // Names are zero-padded to two digits, e.g. i = 3 gives take-03.mp3.
        const QString path = makeAudio(media, QString("take-%1.mp3").arg(i, 2, 10, QLatin1Char('0')), Audio::mp3);
        // A missing tool returns an empty map, which the tests treat as a reason to skip.
        if (path.isEmpty()) return {};
        addSong(QString("Take %1").arg(i), path);
        originals[path] = folder + "/original-" + QString::number(i);
        EXPECT_TRUE(QFile::copy(path, originals[path]));
    }
    const QString dataFolder = store->folder();
    // This process's store is closed before the helper starts, so only the helper works on the
    // catalogue until the kill.
    store.reset();  // the other process works on the catalogue now

    // The helper gets the stage and pass to stop at, plus the data, backup and log folders;
    // "inside" is the word it prints once it waits there.
    killHelperWhen("inside", {"kill", stage, dataFolder, backups->folder(), log->folder(), QString::number(pass)});
    store = std::make_unique<CatalogStore>(dataFolder);
    return originals;
}

QStringList BatchKillTest::changedFiles(const std::map<QString, QString>& originals) {
    QStringList changed;
    for (const auto& [path, copy] : originals)
        if (!sameBytes(path, copy)) changed.append(path);
    return changed;
}

}  // namespace batchtest
