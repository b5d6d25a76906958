#pragma once

#include <QString>

// Flushes a folder's entries (a file created or renamed inside it) to stable storage.
// Failures are ignored: the files themselves were flushed before, and a folder that
// cannot be opened for reading (some network or read-only mounts) has nothing to flush.
void syncFolder(const QString& folder);

// Makes the folder and every parent it lacks (as QDir::mkpath), each flushed in the folder
// above it, so that the files later saved and flushed inside are not lost with their folder in
// a power cut. False when the folder is not there afterwards.
bool makeFolderDurably(const QString& folder);
