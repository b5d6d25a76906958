#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "audio/writer/tag_backup_store.h"
#include "batch/batch_record.h"

// The files an undo of a batch puts back, and whether each may be put back.
//
// A tag backup belongs to a batch's undo only once its file is known replaced: the record
// names every file the batch replaced (`filesWritten`, with what a journal adds for a batch
// cut short), and a backup the batch made of any other file (one it backed up and never
// replaced) is passed over without a word. Every file the record names is accounted for: by
// its backups, or, when none of them can be read (deleted, damaged), by itself, so that the
// undo says it was left. So is a file the batch wrote twice whose first backup is lost: the
// backup of its second write puts back only the first write, so the file is named as left too.
namespace BatchUndoFiles {

// One file to put back: a backup of it, or none when its backups are missing or damaged.
struct Item {
    QString path;
    std::optional<TagBackupRecord> backup;
};

// What an undo of `record` tries, in order: the batch's readable backups of the files the
// record names (newest first), then the files without one, or whose readable backups stop at
// a state the batch wrote (reading those backups' tags). An undo after one that left
// something (`todo`) tries only the files and backups it names; a file whose backups it named
// but are all gone now, or that was left without a backup and has one again, is tried with
// every readable backup the batch made of it. Reads the store's folder.
std::vector<Item> toTry(const BatchRecord& record, const std::optional<BatchUndoLeft>& todo,
                        const TagBackupStore& backups);

// Whether the file of `backup` may be put back: it still holds the tags the batch wrote (or
// holds the backup's already, or cannot be read, which the restore then names); false when it
// was retagged since. A record that keeps nothing of what was written (an earlier version's)
// puts back every file it names. Reads the file's tags.
bool mayRestore(const BatchRecord& record, const TagBackupStore& backups, const TagBackupRecord& backup);

}  // namespace BatchUndoFiles
