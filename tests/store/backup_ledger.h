#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <set>
#include <vector>

#include "catalogue_files.h"
#include "support/drawn_songs.h"
#include "store/backup_seal_file.h"

// What the history test knows of the backups in a Backups folder: every backup the program
// made there, in the order it made them, with the catalogue it is of, the songs it holds and
// the bytes it was made with; which of them the test damaged since; and what the user keeps
// there of their own. Checks, after every step, what the program promises of them.
class BackupLedger {
public:
    BackupLedger(QString backupsFolder, int keep) : folder_(std::move(backupsFolder)), keep_(keep) {}

    const QString& folder() const { return folder_; }
    // The backups' file names in the folder now, to give made() after the program worked.
    std::set<QString> namesNow() const;
    // Notes every backup that appeared since `before` as made, in that order by name, of
    // `catalogue` (a name the test gives each catalogue) holding `songs`, with the bytes it
    // holds now; their paths.
    QStringList made(const std::set<QString>& before, const QString& catalogue, const drawn_songs::Songs& songs);
    // A backup noted as made that the disk never kept (the power went before it was on it).
    void forget(const QString& path);

    // The songs a backup was made holding, and the catalogue it is of; false when it is not one
    // the program made here.
    bool knows(const QString& path) const { return backups_.contains(path); }
    const drawn_songs::Songs& songsIn(const QString& path) const { return backups_.at(path).songs; }
    const QString& catalogueOf(const QString& path) const { return backups_.at(path).catalogue; }
    // Whether the file at `path` still holds the bytes the backup was made with.
    bool holdsItsBytes(const QString& path) const;

    // The test put other bytes into the backup at `path`. With `versionKept` its file's length,
    // time and inode are as they were: it may still be counted, until a prune of its
    // catalogue's backups reads it through (madeBy()).
    void damaged(const QString& path, bool versionKept);
    bool isDamaged(const QString& path) const { return backups_.contains(path) && backups_.at(path).damaged; }
    // Whether a damaged backup may still be counted: its version kept, and no prune of its
    // catalogue's backups since.
    bool mayStillCount(const QString& path) const;
    // The backups made of `catalogue`, whose prune read those it keeps through.
    void prunedFor(const QString& catalogue);
    // A power cut may undo a prune's removal or setting aside of a damaged backup, its file's
    // version as it was: it may count again, until the next prune.
    void pruneMayBeUndone();

    // The backups that are the program's, not damaged by the test, in the order made (of
    // every catalogue).
    std::vector<QString> undamaged() const;

    // A file and folders of the user's own, among the backups: a note, a folder of mixes, and
    // a folder named as a backup would be (again, with the same bytes, when they are there).
    void addUsersOwn();

    // The newest backups of each catalogue that the test did not damage, `keep` of them by the
    // order they were made in, that are gone or no longer hold their bytes (a backup the program
    // set aside in "Damaged" because the test damaged it is not lost: the prune keeps the next
    // one in its place, when a prune has not removed it already), and the user's own things
    // that are gone or changed. Older backups found gone are forgotten: pruned for good.
    QStringList lost();

private:
    struct Made {
        QString catalogue;
        drawn_songs::Songs songs;
        QByteArray hash;  // of its bytes, as made
        bool damaged = false;
        bool mayStillCount = false;
    };
    QString folder_;
    int keep_;
    std::map<QString, Made> backups_;
    std::map<QString, QStringList> order_;  // by catalogue, oldest first
    std::vector<QString> made_;             // all, oldest first
    catalogue_files::Tree usersOwn_;        // under the folder
    // The versions of the files found holding their bytes, against reading them again.
    mutable std::map<QString, BackupSealFile::FileVersion> wholeAt_;
};
