#include "batch/batch_recovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include "audio/writer/rewrite_leftovers.h"
#include "batch/batch_journal.h"
#include "batch/tag_checksum.h"

namespace BatchRecovery {

namespace {

// The backups of the journal's files that were backed up but never replaced: each file holds
// the backup's tags, not the new file's.
QList<TagBackupRecord> neverReplaced(const std::vector<BatchJournal::Entry>& entries, const TagBackupStore& backups,
                                     const QString& batchID) {
    QHash<QString, const BatchJournal::Entry*> byBackup;
    for (const BatchJournal::Entry& entry : entries)
        if (!entry.tags.isEmpty()) byBackup.insert(entry.backupID, &entry);
    QList<TagBackupRecord> found;
    for (const TagBackupRecord& backup : backups.batch(batchID)) {
        const auto entry = byBackup.constFind(backup.id);
        if (entry == byBackup.cend() || BatchJournal::replaced(**entry)) continue;
        const auto now = TagChecksum::ofFile(backup.path);
        if (now && now == TagChecksum::ofBackup(backups, backup)) found.append(backup);
    }
    return found;
}

}  // namespace

QStringList recoverInterrupted(const BatchLog& log, const TagBackupStore& backups) {
    QStringList recovered;
    const QStringList journals =
        QDir(log.folder()).entryList({QStringLiteral("*.journal")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : journals) {
        const QString id = QFileInfo(name).completeBaseName();
        const QString journal = log.journalFile(id);
        if (journal.isEmpty() || BatchJournal::inUse(journal)) continue;
        const std::vector<BatchJournal::Entry> entries =
            BatchJournal::read(journal).value_or(std::vector<BatchJournal::Entry>{});
        QStringList files;
        for (const BatchJournal::Entry& entry : entries) files.append(entry.path);
        const QList<TagBackupRecord> unused = neverReplaced(entries, backups, id);
        // The record as read back names every file the batch replaced; once saved so, the
        // journal has nothing more to say. A journal without a record (a batch killed before
        // its first file) goes too.
        if (std::optional<BatchRecord> record = log.load(id)) {
            for (const TagBackupRecord& backup : unused) record->tagsWritten.remove(backup.id);
            if (!log.save(*record)) continue;  // tried again at the next start
            files.append(record->filesWritten);
        }
        for (const TagBackupRecord& backup : unused) backups.remove(backup);
        RewriteLeftovers::sweepFoldersOf(files);
        QFile::remove(journal);
        recovered.append(id);
    }
    return recovered;
}

}  // namespace BatchRecovery
