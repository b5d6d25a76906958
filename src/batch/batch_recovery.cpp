#include "batch/batch_recovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

#include "audio/writer/rewrite_leftovers.h"
#include "batch/batch_journal.h"
#include "batch/replaced_files.h"

namespace BatchRecovery {

namespace {

// The batch's backups of files it never replaced, whose state is kept elsewhere: those of
// journalled files known never to have been replaced, and those its journal does not name (a
// group is journalled before any of its files is replaced, so a kill before that replaced
// none of them).
QList<TagBackupRecord> neverReplaced(const std::vector<BatchJournal::Entry>& entries, const TagBackupStore& backups,
                                     const QString& batchID) {
    QHash<QString, const BatchJournal::Entry*> byBackup;
    for (const BatchJournal::Entry& entry : entries) byBackup.insert(entry.backupID, &entry);
    ReplacedFiles history(backups);
    QList<TagBackupRecord> found;
    for (const TagBackupRecord& backup : backups.batch(batchID)) {
        const auto entry = byBackup.constFind(backup.id);
        const bool unused = entry == byBackup.cend() ? history.keptElsewhere(backup)
                                                     : history.of(**entry) == ReplacedFiles::Fate::neverReplaced;
        if (unused) found.append(backup);
    }
    return found;
}

// Whether the record now reads back with every file `part` added: only then may the journal go.
bool readsBackWith(const BatchLog& log, const QString& id, const BatchRecordPart& part) {
    const std::optional<BatchRecord> now = log.loadAsSaved(id);
    return now && std::all_of(part.files.begin(), part.files.end(),
                              [&now](const QString& path) { return now->filesWritten.contains(path); });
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
        // A journal that cannot be read says nothing of what was replaced: tried again at the
        // next start, with every backup kept meanwhile.
        const std::optional<std::vector<BatchJournal::Entry>> entries = BatchJournal::read(journal);
        if (!entries) continue;
        QStringList files;
        for (const BatchJournal::Entry& entry : *entries) files.append(entry.path);
        // The journal goes only once a record that reads back names what it names. A journal
        // without a record goes only when it names nothing (a batch killed before its first
        // file); one whose record cannot be read, or is missing, stays with every backup, and
        // the history names the record as one that cannot be read.
        const bool hasRecord = QFileInfo::exists(log.recordFile(id));
        if (!hasRecord && !entries->empty()) continue;
        const QList<TagBackupRecord> unused = neverReplaced(*entries, backups, id);
        if (hasRecord) {
            const std::optional<BatchRecord> saved = log.loadAsSaved(id);
            if (!saved) continue;
            BatchRecordPart part = log.journalPart(*saved, &backups);
            for (const TagBackupRecord& backup : unused) {
                part.tagsWritten.remove(backup.id);
                if (saved->tagsWritten.contains(backup.id)) part.removedTags.append(backup.id);
            }
            try {
                log.append(id, part);
            } catch (const std::exception&) {
                continue;  // tried again at the next start
            }
            if (!readsBackWith(log, id, part)) continue;
            files.append(saved->filesWritten);
            files.append(part.files);
        }
        for (const TagBackupRecord& backup : unused) backups.remove(backup);
        RewriteLeftovers::sweepFoldersOf(files);
        QFile::remove(journal);
        recovered.append(id);
    }
    return recovered;
}

}  // namespace BatchRecovery
