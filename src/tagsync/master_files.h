#pragma once

#include <QString>
#include <optional>
#include <stop_token>
#include <vector>

#include "audio/writer/tag_backup_store.h"
#include "audio/writer/tag_writer.h"

// The one way the catalogue's screens and engines change a song's master file: a tag write
// and a restore of earlier tags, each through the verified rewrite, backed up in the tag backup
// store, and each followed by forgetting what the program cached about the file (its existence),
// so the next look sees the file as it now is. A master's tags reach the catalogue the other
// way, as a patch for one store edit: SongTags::copyIntoCatalog().
//
// write() and restore() are slow (they read, copy and flush whole files): call them off the
// main thread. Any thread; they throw what TagWriter::write and TagBackupStore::restore throw,
// and forget nothing then.
namespace MasterFiles {

// Writes `edit` into the file at `path`, backed up with `reason` under the batch's id when
// there is one.
TagWriteResult write(const QString& path, const TagEdit& edit, const QString& reason,
                     const std::optional<QString>& batchID, const TagBackupStore& backups);

// Several writes as one batch (TagWriter::writeAll); each file written is forgotten before
// `done` hears of it.
size_t writeAll(const std::vector<TagWriteRequest>& requests, const QString& reason,
                const std::optional<QString>& batchID, const TagBackupStore& backups, const TagWriter::WriteDone& done,
                std::stop_token stop = {});

// Puts the file back into the state `record` saved, at `at` (else at the record's path), after
// backing up its present state with `reason`. Returns the path restored.
QString restore(const TagBackupStore& backups, const TagBackupRecord& record, const std::optional<QString>& at,
                const QString& reason);

}  // namespace MasterFiles
