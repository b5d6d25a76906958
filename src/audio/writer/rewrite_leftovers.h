#pragma once

#include <QString>
#include <QStringList>
#include <ctime>

// The new files of rewrites that a kill (or a power cut) left beside the masters: hidden, as
// large as the files they were to replace, and named as only a rewrite names them
// (NewFile::isTemporaryName). They are removed when the program next writes in their folder and
// when a batch found interrupted is recovered; never by a walk over every master folder.
//
// A leftover is removed only when its name is exactly a rewrite's, it is a plain file, it was
// last changed before this process started (so no rewrite of this process is assembling it),
// and no rewrite of any process holds the file it was to replace (a rewrite locks that file
// from its read to its rename; FileRewrite). Slow enough (a folder listing) to keep off the
// main thread; any thread, several at once.
namespace RewriteLeftovers {

// Removes the leftovers in `folder`, once per folder in the life of the process: a leftover
// must be older than the process, so a folder swept once has none later. Returns how many it
// removed.
int sweep(const QString& folder);
// The same for the folders of these files, each once.
int sweepFoldersOf(const QStringList& files);

// sweep() without the once-per-process memory, leftovers counting as old from `startedAt`
// (seconds since 1970) instead of from the start of the process: for tests.
int sweepNow(const QString& folder, std::time_t startedAt);

}  // namespace RewriteLeftovers
