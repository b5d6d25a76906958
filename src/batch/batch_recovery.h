#pragma once

#include <QStringList>

#include "audio/writer/tag_backup_store.h"
#include "batch/batch_log.h"

// What the program does at start for the batches a kill, a crash or a power cut cut short:
// each batch whose journal is left (and that no running batch holds) has its record completed
// as BatchLog reads it back with the tag backups (every file it is known to have replaced, and
// a line saying it was interrupted), in a part appended to it; the tag backups of the files it backed up but never
// replaced (those its journal does not name, and those ReplacedFiles finds never replaced)
// are removed where the file or a later backup of it still holds what they saved, since they
// would only sit in the batch's undo; once the record reads back naming every file the part
// added, the journal is removed, and so are the hidden new files that its killed writes left
// beside its masters (RewriteLeftovers). A journal that cannot be read, one whose record cannot
// be read (BatchLog::summaries() names that record) and one that names files but has no record
// are left, with every backup of the batch, for the next start; a journal that names nothing
// and has no record (a batch killed before it replaced anything) goes. Slow (it reads records,
// tags and folders): run it off the main thread.
namespace BatchRecovery {

// Returns the ids of the batches recovered.
QStringList recoverInterrupted(const BatchLog& log, const TagBackupStore& backups);

}  // namespace BatchRecovery
