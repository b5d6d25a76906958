#pragma once

#include <QStringList>

#include "audio/writer/tag_backup_store.h"
#include "batch/batch_log.h"

// What the program does at start for the batches a kill, a crash or a power cut cut short:
// each batch whose journal is left (and that no running batch holds) has its record saved as
// BatchLog reads it back (the files its journal names that took the new files, and a line
// saying it was interrupted), the tag backups of the files it backed up but never replaced
// removed (they hold what those files still hold, and would only sit in the batch's undo),
// the journal removed, and the hidden new files that its killed writes left beside its masters
// removed (RewriteLeftovers). Slow (it reads records, tags and folders): run it off the main
// thread.
namespace BatchRecovery {

// Returns the ids of the batches recovered.
QStringList recoverInterrupted(const BatchLog& log, const TagBackupStore& backups);

}  // namespace BatchRecovery
