#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <set>
#include <vector>

#include "catalogue_files.h"

// What the history test knows of the backups in a Backups folder: every backup the program
// made there, in the order it made them, with the catalogue it is of and the songs it holds;
// and what the user keeps there of their own. Checks, after every step, what the program
// promises of them.
class BackupLedger {
public:
    BackupLedger(QString backupsFolder, int keep) : folder_(std::move(backupsFolder)), keep_(keep) {}

    // The backups' file names in the folder now, to give made() after the program worked.
    std::set<QString> namesNow() const;
    // Notes every backup that appeared since `before` as made, in that order by name, of
    // `catalogue` (a number the test gives each catalogue) holding `songs`; their paths.
    QStringList made(const std::set<QString>& before, int catalogue, const QStringList& songs);

    // The songs a backup was made holding, and the catalogue it is of; false when it is not one
    // the program made here.
    bool knows(const QString& path) const { return backups_.contains(path); }
    const QStringList& songsIn(const QString& path) const { return backups_.at(path).songs; }
    int catalogueOf(const QString& path) const { return backups_.at(path).catalogue; }

    // A file and folders of the user's own, among the backups: a note, a folder of mixes, and
    // a folder named as a backup would be (again, with the same bytes, when they are there).
    void addUsersOwn();

    // The paths of the newest backups of each catalogue, `keep` of them by the order they were
    // made in, that are gone, and the user's own things that are gone or changed.
    QStringList lost() const;

private:
    struct Made {
        int catalogue = 0;
        QStringList songs;
    };
    QString folder_;
    int keep_;
    std::map<QString, Made> backups_;
    std::map<int, QStringList> order_;  // by catalogue, oldest first
    catalogue_files::Tree usersOwn_;    // under the folder
};
