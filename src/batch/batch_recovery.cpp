#include "batch/batch_recovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "audio/writer/rewrite_leftovers.h"
#include "batch/batch_journal.h"

namespace BatchRecovery {

QStringList recoverInterrupted(const BatchLog& log) {
    QStringList recovered;
    const QStringList journals =
        QDir(log.folder()).entryList({QStringLiteral("*.journal")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : journals) {
        const QString id = QFileInfo(name).completeBaseName();
        const QString journal = log.journalFile(id);
        if (journal.isEmpty() || BatchJournal::inUse(journal)) continue;
        QStringList files;
        for (const BatchJournal::Entry& entry :
             BatchJournal::read(journal).value_or(std::vector<BatchJournal::Entry>{}))
            files.append(entry.path);
        // The record as read back names every file the journal does; once saved so, the
        // journal has nothing more to say. A journal without a record (a batch killed before
        // its first file) goes too.
        if (const std::optional<BatchRecord> record = log.load(id)) {
            if (!log.save(*record)) continue;  // tried again at the next start
            files.append(record->filesWritten);
        }
        RewriteLeftovers::sweepFoldersOf(files);
        QFile::remove(journal);
        recovered.append(id);
    }
    return recovered;
}

}  // namespace BatchRecovery
