#pragma once

#include <QString>

// Lets one write or restore at a time work on a file: the tab, a batch and a restore may
// otherwise rebuild the same file at once and lose one of the changes. Keyed by the
// resolved path, so two links to one file share the lock. Blocks until the file is free.
class PathLock {
public:
    explicit PathLock(QString resolvedPath);
    ~PathLock();
    PathLock(const PathLock&) = delete;
    PathLock& operator=(const PathLock&) = delete;

private:
    QString path_;
};
