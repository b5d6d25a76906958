#pragma once

#include <QString>
#include <memory>
#include <utility>

#include "platform/posix_file.h"

// A fresh, empty folder for one temporary catalogue (the one used when the user's cannot be
// opened), inside DataFolder::fallbackFolder(): each temporary catalogue starts empty, whatever
// an earlier run typed into its own. The folder is held (an advisory lock on it) while the
// object lives and removed with everything in it when the object goes. Folders a killed run
// left behind, which no one holds any more, are removed when the next one is made, also those
// of earlier runs that made theirs in the system's temporary folder (DataFolder::
// earlierFallbackFolders); a folder another running copy holds is left alone.
class TemporaryCatalogFolder {
public:
    // The new folder; none when no private folder can be made.
    static std::unique_ptr<TemporaryCatalogFolder> make();
    ~TemporaryCatalogFolder();
    TemporaryCatalogFolder(const TemporaryCatalogFolder&) = delete;
    TemporaryCatalogFolder& operator=(const TemporaryCatalogFolder&) = delete;

    const QString& path() const { return path_; }

private:
    TemporaryCatalogFolder(QString path, PosixFile lock) : path_(std::move(path)), lock_(std::move(lock)) {}

    QString path_;
    PosixFile lock_;  // the folder's own descriptor, holding its lock
};
