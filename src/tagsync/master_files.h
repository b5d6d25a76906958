#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

#include "audio/writer/tag_backup_store.h"
#include "audio/writer/tag_writer.h"

// The one way the catalogue's screens and engines change a song's master file: a tag write
// and a restore of earlier tags, each through the verified rewrite, backed up in the tag backup
// store, and each followed by forgetting what the program cached about the file (its existence),
// so the next look sees the file as it now is. Each hands back what the program says of it, the
// toast and the batch-log line (MasterFileText), so no caller words it again. A master's tags
// reach the catalogue the other way, as a patch for one store edit: SongTags::copyIntoCatalog().
//
// write() and restore() are slow (they read, copy and flush whole files): call them off the
// main thread. Any thread; they throw what TagWriter::write and TagBackupStore::restore throw,
// and forget nothing then. Each first removes the new files that killed rewrites left in the
// folders it writes in (RewriteLeftovers), on its own thread.
namespace MasterFiles {

// What the program says of one write or restore: the window's toast and the batch log's line.
struct Report {
    QString toast;
    QString logLine;
};

struct Written : TagWriteResult {
    Report report;
};

struct Restored {
    QString path;
    Report report;
};

// Writes `edit` into the file at `path`, backed up with `reason` under the batch's id when
// there is one.
Written write(const QString& path, const TagEdit& edit, const QString& reason, const std::optional<QString>& batchID,
              const TagBackupStore& backups);

// Several writes as one batch (TagWriter::writeAll, with its `aboutToReplace` and, from tests,
// its checkpoints); each file written is forgotten before `done` hears of it, with the report
// of its write or of its failure.
using WriteDone = std::function<void(size_t index, TagWriteOutcome&& outcome, const Report& report)>;
size_t writeAll(const std::vector<TagWriteRequest>& requests, const QString& reason,
                const std::optional<QString>& batchID, const TagBackupStore& backups, const WriteDone& done,
                std::stop_token stop = {}, const TagWriter::AboutToReplace& aboutToReplace = {},
                const WriteCheckpoints* checkpoints = nullptr);

// Puts the file back into the state `record` saved, at `at` (else at the record's path), after
// backing up its present state with `reason`.
Restored restore(const TagBackupStore& backups, const TagBackupRecord& record, const std::optional<QString>& at,
                 const QString& reason);

// The reports of a write or restore that threw `error`: the error is the toast.
Report writeFailed(const QString& path, const QString& error);
Report restoreFailed(const TagBackupRecord& record, const QString& error);

}  // namespace MasterFiles
