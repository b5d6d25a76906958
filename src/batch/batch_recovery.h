#pragma once

#include <QStringList>

#include "batch/batch_log.h"

// What the program does at start for the batches a kill, a crash or a power cut cut short:
// each batch whose journal is left (and that no running batch holds) has its record saved as
// BatchLog reads it back (the files its journal names, and a line saying it was interrupted),
// the journal removed, and the hidden new files that its killed writes left beside its masters
// removed (RewriteLeftovers). Slow (it reads records and lists folders): run it off the main
// thread.
namespace BatchRecovery {

// Returns the ids of the batches recovered.
QStringList recoverInterrupted(const BatchLog& log);

}  // namespace BatchRecovery
