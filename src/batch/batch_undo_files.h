#pragma once

#include <QSet>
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
// replaced) is passed over without a word. Every file the record names is accounted for, once:
// by the backup that holds its state before the batch, or, when no readable backup holds that
// state, by itself, so that the undo says it was left as it is.
//
// A file the batch wrote more than once has a backup per write; the oldest holds the state
// before the batch, and a restore of it alone puts the file back, whatever became of the
// others. When the batch's first write to it lost its backup, the oldest readable one holds
// only the batch's own earlier write: no backup left can put the file back.
namespace BatchUndoFiles {

// One file to put back: the backup of its state before the batch, or none when no readable
// backup holds that state. `batchStates` are the tag checksums of the states the batch left the
// file in since that backup (each of its writes to it, those whose backups are lost included):
// the file holds one of them while nobody retagged it since.
struct Item {
    QString path;
    std::optional<TagBackupRecord> backup;
    QSet<QString> batchStates;
};

// The files an undo of `record` tries, in the record's order: those it names as written, or,
// after an undo that left something (`todo`), those that undo names (or, for an earlier
// version's undo that named only backups, their files). Reads no file.
QStringList paths(const BatchRecord& record, const std::optional<BatchUndoLeft>& todo,
                  const QList<TagBackupRecord>& made);

// What an undo of `record` tries: one item per file of paths(), the files with a backup
// first (newest backup first), then those without. Reads the store's folder, and the tags of
// the backups when some of the batch's backups are lost.
std::vector<Item> toTry(const BatchRecord& record, const std::optional<BatchUndoLeft>& todo,
                        const TagBackupStore& backups);

// Whether the item's file may be put back: it still holds a state the batch left it in (or
// holds the backup's already, or cannot be read, which the restore then names); false when it
// was retagged since. A record that keeps nothing of what was written (an earlier version's)
// puts back every file it names. Reads the file's tags.
bool mayRestore(const BatchRecord& record, const TagBackupStore& backups, const Item& item);

}  // namespace BatchUndoFiles
