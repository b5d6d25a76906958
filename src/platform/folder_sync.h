#pragma once

#include <QString>

// Flushes a folder's entries (a file created or renamed inside it) to stable storage.
// Failures are ignored: the files themselves were flushed before, and a folder that
// cannot be opened for reading (some network or read-only mounts) has nothing to flush.
void syncFolder(const QString& folder);
