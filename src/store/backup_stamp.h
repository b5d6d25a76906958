#pragma once

#include <QFileInfo>
#include <QString>
#include <optional>
#include <stop_token>

#include "platform/date.h"

// What a backup says of itself. As it is made, a backup is checked as a restore will check it
// (SQLite's full check: every page, and every index against its table) and, only when it
// passes, sealed: the time it was made, in UTC, is written into it (CatalogIdentity's table). It carries its
// catalogue's identity (CatalogIdentity) as every copy of the file does. Neither its file's
// times nor the local time in its name say when it was made once it is copied or the time
// zone changes; the seal does. Any thread.
namespace BackupStamp {

struct Facts {
    // The identity of the catalogue it is a backup of; "" for a backup made before
    // catalogues had one, or a file that cannot be read as a catalogue.
    QString catalogue;
    // When it was made, as sealed; none for a backup that was not sealed (one made before
    // backups were, or not by this program).
    std::optional<Date> madeAt;
    // Sealed, and still as long as its pages say: a backup cut short since is no good one.
    bool good = false;
};

// Checks the copy at `copy` as a restore would (CatalogFile::requireWhole() with the full
// check: throws DBError, the file damaged, when it fails) and then seals it with `madeAt`,
// durably. The copy must be one no one else uses yet. Once `stop` is asked to stop, the check
// ends at once and this throws, the copy not sealed.
void seal(const QString& copy, const Date& madeAt, std::stop_token stop = {});

// What the backup at `file` says of itself, read without writing anything to it (a file
// that cannot be read says nothing). Remembered per file by its size, modification time and
// inode, so listing a folder of backups again reads none of them again.
Facts read(const QFileInfo& file);

}  // namespace BackupStamp
