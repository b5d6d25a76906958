#include "batch/batch_undo_files.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include "batch/tag_checksum.h"

namespace BatchUndoFiles {

namespace {

// What the batch wrote where the backup it made first cannot be read now (deleted, damaged).
// A file whose oldest readable backup holds one of these was written again after that write:
// its backups read put back only the batch's own earlier write, not what it held before.
QSet<QString> writtenWhereBackupLost(const BatchRecord& record, const QList<TagBackupRecord>& made) {
    QSet<QString> readable;
    for (const TagBackupRecord& backup : made) readable.insert(backup.id);
    QSet<QString> lost;
    for (auto it = record.tagsWritten.cbegin(); it != record.tagsWritten.cend(); ++it)
        if (!readable.contains(it.key())) lost.insert(it.value());
    return lost;
}

}  // namespace

std::vector<Item> toTry(const BatchRecord& record, const std::optional<BatchUndoLeft>& todo,
                        const TagBackupStore& backups) {
    const QSet<QString> named(record.filesWritten.begin(), record.filesWritten.end());
    const QList<TagBackupRecord> made = backups.batch(record.id);
    const QSet<QString> todoIDs =
        todo ? QSet<QString>(todo->backupIDs.begin(), todo->backupIDs.end()) : QSet<QString>();

    QStringList paths = todo ? todo->files : record.filesWritten;
    // An earlier version's undo left only backups: their files are the ones to try.
    if (todo && paths.isEmpty())
        for (const TagBackupRecord& backup : made)
            if (todoIDs.contains(backup.id)) paths.append(backup.path);
    paths.removeIf([&](const QString& path) { return !named.contains(path); });
    paths.removeDuplicates();
    const QSet<QString> wanted(paths.begin(), paths.end());

    // After an undo that left some of a file's backups, only those.
    QSet<QString> leftBackupOf;
    for (const TagBackupRecord& backup : made)
        if (todoIDs.contains(backup.id)) leftBackupOf.insert(backup.path);

    std::vector<Item> items;
    QHash<QString, TagBackupRecord> oldestOf;  // of the backups tried, per file
    for (const TagBackupRecord& backup : made) {
        if (!wanted.contains(backup.path)) continue;
        if (leftBackupOf.contains(backup.path) && !todoIDs.contains(backup.id)) continue;
        items.push_back({backup.path, backup});
        oldestOf.insert(backup.path, backup);
    }
    // A file without a readable backup, or whose backups read stop short of what it held
    // before the batch, is named as left.
    const QSet<QString> lost = writtenWhereBackupLost(record, made);
    for (const QString& path : paths) {
        const auto oldest = oldestOf.constFind(path);
        if (oldest == oldestOf.cend() ||
            (!lost.isEmpty() && lost.contains(TagChecksum::ofBackup(backups, *oldest).value_or(QString()))))
            items.push_back({path, std::nullopt});
    }
    return items;
}

bool mayRestore(const BatchRecord& record, const TagBackupStore& backups, const TagBackupRecord& backup) {
    if (record.tagsWritten.isEmpty()) return true;
    const std::optional<QString> now = TagChecksum::ofFile(backup.path);
    if (!now) return true;
    const auto written = record.tagsWritten.constFind(backup.id);
    if (written != record.tagsWritten.cend() && *now == *written) return true;
    // Put back already (an undo stopped after it), or a second write of the batch to the file
    // that never replaced it: the restore changes nothing.
    return now == TagChecksum::ofBackup(backups, backup);
}

}  // namespace BatchUndoFiles
