#pragma once

#include <QDateTime>
#include <QFileInfo>
#include <QString>
#include <optional>

#include "platform/date.h"

// The files that backups and restores make in the catalogue's data folder: the
// backups' names, the hidden working folder of restores, and what a backup or restore
// killed half-way leaves behind.
namespace BackupFiles {

// The stamp of a backup's name: the local time it was made, to the second
// ("yyyy-MM-dd_HH-mm-ss").
QString stampOf(const Date& at);

// A new backup's path in `folder`: "Cadenzo_" + stamp + "_" + reason + ".sqlite", or,
// when a file has that name or this process handed it out already (a backup of the
// same reason in the same second), the same with "_2", "_3" … before ".sqlite". A
// name is handed out once per process. `reason` is one or more lower-case words joined
// by hyphens ("before-import"). Any thread.
QString uniquePath(const QString& folder, const QString& stamp, const QString& reason);

// Whether a file is named as uniquePath() names backups: only such files in the Backups
// folder are backups, counted, shown and pruned. A copy a user keeps there under a name of
// their own ("my copy.sqlite") is none of these, and is never removed.
bool isBackupName(const QString& fileName);

// Gives the backup at `path` the time it was made as its modification time: the time
// madeAt() reads back. Failures are ignored (the time the file was written stands).
void setMadeAt(const QString& path, const Date& at);

// When a backup without a seal (BackupStamp: one made before backups were sealed) was made:
// its modification time, which setMadeAt() gave it. The local
// time in its name is no such time once the time zone changes (a backup made in UTC+9 and
// read in UTC-8 would be 17 hours in the future); it stands in only where the modification
// time lies further from it than any two time zones do (the file was copied or changed
// since). Only for files isBackupName() accepts.
Date madeAt(const QFileInfo& backup);

// A file directly in `folder` that holds the same bytes as the file at `file`, with a
// journal beside it ("-wal") that holds the same bytes as `journal` (a missing journal
// counts as one with none): a copy of both made earlier. None when there is no such file.
std::optional<QString> copyIn(const QString& folder, const QString& file, const QString& journal);

// Creates the folder with its parents: 0, or the system's error.
int makeFolder(const QString& path);

// The data folder's hidden folder for the working copies of restores and new catalogues.
QString workingFolder(const QString& dataFolder);

// A folder of its own inside the working folder (made if missing) for one piece of work
// (a restore, a new catalogue being made), removed with its contents when this goes, and
// the working folder with it when no other work uses it. Throws StoreError when it cannot
// be made: `notDone` ("The backup was not restored"), that its working folder couldn't be
// made, and why.
class WorkingCopyFolder {
public:
    WorkingCopyFolder(const QString& dataFolder, const QString& notDone);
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
// partial copies in `backupsFolder` (DatabaseCopy::isTemporaryName()) and the seal files there
// whose backup is gone (BackupSealFile), everything in the
// working folder and the working folder itself once empty, and the hidden files of
// saves (SafeSaveFile::isTemporaryName()) in the data folder and its folders and in the
// folders inside `backupsFolder`, each only when last changed before `olderThan`: one
// changed since may belong to a copy this process is still writing. Failures are ignored.
void removeLeftovers(const QString& dataFolder, const QString& backupsFolder,
                     const QDateTime& olderThan = processStart());

}  // namespace BackupFiles
