#pragma once

#include <QDateTime>
#include <QString>

// The files that backups and restores make in the catalogue's data folder: the
// backups' names, the hidden working folder of restores, and what a backup or restore
// killed half-way leaves behind.
namespace BackupFiles {

// A new backup's path in `folder`: "Cadenzo_" + stamp + "_" + reason + ".sqlite", or,
// when a file has that name or this process handed it out already (a backup of the
// same reason in the same second), the same with "_2", "_3" … before ".sqlite". A
// name is handed out once per process. Any thread.
QString uniquePath(const QString& folder, const QString& stamp, const QString& reason);

// Creates the folder with its parents: 0, or the system's error.
int makeFolder(const QString& path);

// The data folder's hidden folder for the working copies of restores.
QString workingFolder(const QString& dataFolder);

// A folder of its own inside the working folder (made if missing) for one restore,
// removed with its contents when this goes, and the working folder with it when no
// other restore uses it. Throws StoreError when it cannot be made.
class WorkingCopyFolder {
public:
    explicit WorkingCopyFolder(const QString& dataFolder);
    ~WorkingCopyFolder();
    WorkingCopyFolder(const WorkingCopyFolder&) = delete;
    WorkingCopyFolder& operator=(const WorkingCopyFolder&) = delete;
    const QString& path() const { return path_; }

private:
    QString path_;
};

// When this process started (when the store's code was loaded).
QDateTime processStart();

// Removes what killed backups, restores and saves left in the data folder: the hidden
// partial copies in `backupsFolder` (DatabaseCopy::isTemporaryName()), everything in the
// working folder and the working folder itself once empty, and the hidden files of
// saves (SafeSaveFile::isTemporaryName()) in the data folder and its folders and in the
// folders inside `backupsFolder`, each only when last changed before `olderThan`: one
// changed since may belong to a copy this process is still writing. Failures are ignored.
void removeLeftovers(const QString& dataFolder, const QString& backupsFolder,
                     const QDateTime& olderThan = processStart());

}  // namespace BackupFiles
