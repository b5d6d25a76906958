#include "batch/batch_undo_files.h"

#include <QHash>
#include <QStringList>
#include <algorithm>

#include "batch/tag_checksum.h"

namespace BatchUndoFiles {

namespace {

// The batch's readable backups, newest first, each once: a backup file copied over another's
// lists the same backup twice.
QList<TagBackupRecord> readableBackups(const TagBackupStore& backups, const QString& batchID) {
    QList<TagBackupRecord> made = backups.batch(batchID);
    QSet<QString> seen;
    made.removeIf([&](const TagBackupRecord& backup) {
        if (seen.contains(backup.id)) return true;
        seen.insert(backup.id);
        return false;
    });
    return made;
}

// What the batch wrote where the backup that write made cannot be read now (deleted,
// damaged), by the backup's id.
QHash<QString, QString> writtenWhereBackupLost(const BatchRecord& record, const QList<TagBackupRecord>& made) {
    QSet<QString> readable;
    for (const TagBackupRecord& backup : made) readable.insert(backup.id);
    QHash<QString, QString> lost;
    for (auto it = record.tagsWritten.cbegin(); it != record.tagsWritten.cend(); ++it)
        if (!readable.contains(it.key())) lost.insert(it.key(), it.value());
    return lost;
}

bool madeLater(const QString& id, const QString& than) {
    // Ids sort as the times they were made.
    return id.toUtf8() > than.toUtf8();
}

}  // namespace

QStringList paths(const BatchRecord& record, const std::optional<BatchUndoLeft>& todo,
                  const QList<TagBackupRecord>& made) {
    const QSet<QString> named(record.filesWritten.begin(), record.filesWritten.end());
    QStringList paths = todo ? todo->files : record.filesWritten;
    // An earlier version's undo left only backups: their files are the ones to try.
    if (todo && paths.isEmpty()) {
        const QSet<QString> todoIDs(todo->backupIDs.begin(), todo->backupIDs.end());
        for (const TagBackupRecord& backup : made)
            if (todoIDs.contains(backup.id)) paths.append(backup.path);
    }
    paths.removeIf([&](const QString& path) { return !named.contains(path); });
    paths.removeDuplicates();
    return paths;
}

std::vector<Item> toTry(const BatchRecord& record, const std::optional<BatchUndoLeft>& todo,
                        const TagBackupStore& backups) {
    const QList<TagBackupRecord> made = readableBackups(backups, record.id);
    const QStringList paths = BatchUndoFiles::paths(record, todo, made);
    const QSet<QString> wanted(paths.begin(), paths.end());

    // Per file: its oldest readable backup, and what the batch wrote into it.
    QHash<QString, TagBackupRecord> oldestOf;
    QHash<QString, QSet<QString>> writtenInto;
    for (const TagBackupRecord& backup : made) {
        if (!wanted.contains(backup.path)) continue;
        oldestOf.insert(backup.path, backup);
        const auto written = record.tagsWritten.constFind(backup.id);
        if (written != record.tagsWritten.cend()) writtenInto[backup.path].insert(*written);
    }

    const QHash<QString, QString> lost = writtenWhereBackupLost(record, made);
    std::vector<Item> items;
    QSet<QString> withBackup;
    for (const TagBackupRecord& backup : made) {
        const auto oldest = oldestOf.constFind(backup.path);
        if (oldest == oldestOf.cend() || oldest->id != backup.id) continue;
        Item item{backup.path, backup, writtenInto.value(backup.path)};
        if (!lost.isEmpty()) {
            // An oldest backup that holds a state the batch wrote was made by a later write of
            // the batch than the one whose backup is lost: it cannot put the file back.
            const std::optional<QString> saved = TagChecksum::ofBackup(backups, backup);
            if (saved && std::find(lost.cbegin(), lost.cend(), *saved) != lost.cend()) continue;
            // A later write whose backup is lost may be the one that left the file as it is.
            for (auto it = lost.cbegin(); it != lost.cend(); ++it)
                if (madeLater(it.key(), backup.id)) item.batchStates.insert(it.value());
        }
        withBackup.insert(backup.path);
        items.push_back(std::move(item));
    }
    for (const QString& path : paths)
        if (!withBackup.contains(path)) items.push_back({path, std::nullopt, {}});
    return items;
}

bool mayRestore(const BatchRecord& record, const TagBackupStore& backups, const Item& item) {
    if (record.tagsWritten.isEmpty() || !item.backup) return true;
    const std::optional<QString> now = TagChecksum::ofFile(item.path);
    if (!now || item.batchStates.contains(*now)) return true;
    // Put back already (an undo stopped after it): the restore changes nothing.
    return now == TagChecksum::ofBackup(backups, *item.backup);
}

}  // namespace BatchUndoFiles
