#pragma once

#include <QFileInfo>
#include <QString>
#include <cstdint>
#include <optional>
#include <stop_token>

#include "platform/date.h"
#include "store/backup_seal_file.h"

// What a backup says of itself. As it is made, a backup is checked as a restore will check it
// (CatalogFile::requireWhole(), SQLite's full check: every page, and every index against its
// table) and, only when it passes, sealed: written into it (CatalogIdentity's table) are the
// time it was made (in UTC), its place among the backups made (a count: backups are ordered by
// it, not by any clock), and where the catalogue's file was (its path, links followed, its
// inode and when that file was made), by which the backups of a copy of the catalogue, which
// carry the same identity, are told from its own. It carries its catalogue's identity (CatalogIdentity) as every copy of
// the file does. Then the hash of its bytes is kept beside it (BackupSealFile). Any thread.
namespace BackupStamp {

// What the seal of a new backup says.
struct Seal {
    Date madeAt;
    std::int64_t order = 0;
    QString catalogueFile;  // the catalogue's file, links followed
    std::uint64_t catalogueInode = 0;
    std::int64_t catalogueBornNs = 0;  // when that file was made; 0 where not known
};

struct Facts {
    // The identity of the catalogue it is a backup of; "" for a backup made before
    // catalogues had one, or a file that cannot be read as a catalogue.
    QString catalogue;
    // When it was made, as sealed; none for a backup that was not sealed (one made before
    // backups were, or not by this program).
    std::optional<Date> madeAt;
    // Its place among the backups made; none for one sealed before backups were counted.
    std::optional<std::int64_t> order;
    // Where its catalogue's file was, and when that file was made; empty and 0 for one sealed
    // before they were noted.
    QString catalogueFile;
    std::uint64_t catalogueInode = 0;
    std::int64_t catalogueBornNs = 0;
    // Sealed by this version (counted, its place noted, its seal file beside it), still as
    // long as its pages say, and still the very file its seal file names: believed whole. A
    // backup changed in any way since (noise over a page, cut short, touched, copied) is not,
    // until a prune reads it through again (stillWhole()).
    bool good = false;
};

// Checks the copy at `copy` as a restore would (CatalogFile::requireWhole() with the full
// check: throws DBError, the file damaged, when it fails; WorkStopped once `stop` is
// requested), seals it durably, gives it `seal.madeAt` as its modification time, and returns
// the hash of its bytes as they stay, for its seal file once it has its name
// (BackupSealFile::write()). The copy must be one no one else uses yet.
BackupSealFile::Record seal(const QString& copy, const Seal& seal, std::stop_token stop = {});

// What the backup at `file` says of itself, read without writing anything to it (a file
// that cannot be read says nothing). Its seal is remembered per file version, so listing a
// folder of backups again reads none of them again; its seal file is read each time.
Facts read(const QFileInfo& file);

// Whether the backup at `path` still holds the bytes it was sealed with: its hash against
// its seal file's, the file read through once. Other bytes are damage, even where they keep
// SQLite's structure. Where its seal file is missing, SQLite's full check decides, and a
// backup that passes it gets its seal file anew; so does one whose file was copied or touched
// with its bytes as they were. Throws WorkStopped.
bool stillWhole(const QString& path, std::stop_token stop = {});

}  // namespace BackupStamp
