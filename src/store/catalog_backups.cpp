// Database backups with pruning, the automatic backup at launch, restore and erase.
#include "store/catalog_backups.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/free_space.h"
#include "platform/safe_save.h"
#include "store/backup_files.h"
#include "store/catalog_store.h"
#include "store/db_error.h"
#include "store/failure_text.h"
#include "store/prefs.h"
#include "store/sqlite_db.h"
#include "store/store_checkpoints.h"
#include "store/store_error.h"

namespace {

constexpr qint64 kFewestBackupsKept = 3;

// File names compared by Unicode code points (not UTF-16 units), as the backup list sorts them.
bool codePointsGreater(const QString& a, const QString& b) {
    const QList<uint> x = a.toUcs4();
    const QList<uint> y = b.toUcs4();
    return std::lexicographical_compare(y.begin(), y.end(), x.begin(), x.end());
}

QString shownPath(const QString& path) { return QDir::toNativeSeparators(path); }

// "The backup couldn't be saved in “…”." with the likely cause.
StoreError notSaved(const QString& backupPath, const std::exception& error) {
    return FailureText::failed(
        QStringLiteral("The backup couldn't be saved in “%1”.").arg(shownPath(QFileInfo(backupPath).absolutePath())),
        error);
}

// What a copy of the database takes: its file and the write-ahead journal, whose
// committed pages the copy holds too.
std::int64_t databaseBytes(const QString& database) {
    return QFileInfo(database).size() + QFileInfo(database + QStringLiteral("-wal")).size();
}

// Whether a failure came from a disk that filled, rather than from what was being read.
bool diskFilled(const std::exception& error) {
    const auto* database = dynamic_cast<const DBError*>(&error);
    if (!database) return false;
    const int code = database->code() & 0xff;
    const int system = database->systemError();
    return code == SQLITE_FULL ||
           ((code == SQLITE_IOERR || code == SQLITE_CANTOPEN) && (system == ENOSPC || system == EDQUOT));
}

// Copies the backup to `copy` (the working copy of a restore), every byte checked: a copy
// cut short by a full disk says so and never passes for a damaged backup. Throws StoreError.
void copyForRestore(const QString& backupPath, const QString& copy, const QString& name) {
    if (!QFileInfo(backupPath).isFile())
        throw StoreError(QStringLiteral("The backup “%1” could not be read.").arg(name));
    try {
        // A working copy is read once and removed: not worth a flush to disk.
        SafeSave::copy(backupPath, copy, SafeSaveFile::Durability::unsynced);
    } catch (const SaveError& error) {
        throw FailureText::failed(
            QStringLiteral("“%1” was not restored: it couldn't be copied into the working folder “%2”. Nothing was "
                           "changed.")
                .arg(name, shownPath(QFileInfo(copy).absolutePath())),
            error.systemError());
    } catch (const AppError& error) {
        throw StoreError(QStringLiteral("“%1” was not restored. %2 Nothing was changed.").arg(name, error.text()));
    }
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace

QString CatalogBackups::backupsFolder() const { return QDir(store_.folder()).filePath(QStringLiteral("Backups")); }

std::optional<QString> CatalogBackups::backupNow(const QString& reason) {
    const std::optional<BackupTicket> ticket = prepareBackup(reason);
    if (!ticket) return std::nullopt;
    try {
        requireRoomFor(*ticket);
        store_.db().backup(ticket->path);
    } catch (const std::exception& error) {
        store_.report(notSaved(ticket->path, error));
        return std::nullopt;
    }
    Prefs::setLastBackup(ticket->at);
    return finishBackup(*ticket);
}

std::optional<CatalogBackups::BackupTicket> CatalogBackups::prepareBackup(const QString& reason) {
    try {
        return ticketFor(reason);
    } catch (const StoreError& error) {
        store_.report(error);
        return std::nullopt;
    }
}

CatalogBackups::BackupTicket CatalogBackups::ticketFor(const QString& reason) {
    const QString folder = backupsFolder();
    if (const int error = BackupFiles::makeFolder(folder); error != 0)
        throw FailureText::failed(QStringLiteral("The backup folder “%1” couldn't be created.").arg(shownPath(folder)),
                                  error);
    const Date at = store_.now();
    const QString stamp = QLocale::c().toString(at.toQDateTime(), QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    return BackupTicket{store_.dbPath(), BackupFiles::uniquePath(folder, stamp, reason), at.secondsSince1970};
}

void CatalogBackups::requireRoomFor(const BackupTicket& ticket) {
    FreeSpace::require(QFileInfo(ticket.path).absolutePath(), databaseBytes(ticket.database),
                       QStringLiteral("The backup"));
    StoreCheckpoints::reachRoomChecked(ticket.checkpoints);
}

void CatalogBackups::requireRoomFor(const RestoreTicket& ticket, const QString& name) {
    // The working copy of the backup, the safety backup of the catalogue as it is, and
    // the backup's records written into the catalogue.
    const std::int64_t backup = QFileInfo(ticket.backupPath).size();
    try {
        FreeSpace::require(ticket.dataFolder, 2 * backup + databaseBytes(ticket.database),
                           QStringLiteral("The restore"));
    } catch (const FreeSpace::NotEnoughSpace& error) {
        throw StoreError(QStringLiteral("“%1” was not restored. %2 Nothing was changed.").arg(name, error.text()));
    }
    StoreCheckpoints::reachRoomChecked(ticket.checkpoints);
}

void CatalogBackups::copyBackup(const BackupTicket& ticket) {
    SQLiteDB source(ticket.database);
    source.backup(ticket.path, ticket.checkpoints);
}

void CatalogBackups::writeBackup(const BackupTicket& ticket) {
    try {
        requireRoomFor(ticket);
        copyBackup(ticket);
    } catch (const std::exception& error) {
        throw notSaved(ticket.path, error);
    }
    // The settings file is written to disk: here, beside the copying, not on the main thread.
    Prefs::setLastBackup(ticket.at);
}

QString CatalogBackups::finishBackup(const BackupTicket& ticket) {
    pruneBackups();
    return ticket.path;
}

void CatalogBackups::pruneBackups() {
    BackupFiles::removeLeftovers(store_.folder(), backupsFolder());
    const qint64 keep = std::max(kFewestBackupsKept, Prefs::backupsToKeep());
    const QStringList list = backupList();
    for (qsizetype i = 0; i < list.size(); ++i)
        if (i >= keep) QFile::remove(list[i]);  // one that cannot be removed stays, silently
}

QStringList CatalogBackups::backupList() const {
    const QDir dir(backupsFolder());
    if (!dir.exists()) return {};
    QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const QFileInfo& info) { return info.suffix() != QLatin1String("sqlite"); }),
                  entries.end());
    std::stable_sort(entries.begin(), entries.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return codePointsGreater(a.fileName(), b.fileName());
    });
    QStringList paths;
    paths.reserve(entries.size());
    for (const QFileInfo& info : entries) paths << info.filePath();
    return paths;
}

std::optional<Date> CatalogBackups::lastBackupDate() const {
    const double seconds = Prefs::lastBackup();
    if (seconds > 0) return Date::fromSeconds(seconds);
    return std::nullopt;
}

bool CatalogBackups::autoBackupDue() const {
    store_.joinLoad();  // the songs are counted
    if (!Prefs::autoBackup() || store_.songs().empty()) return false;
    const double interval = double(Prefs::backupIntervalHours()) * 3600.0;
    return interval <= store_.now().secondsSince1970 - Prefs::lastBackup();
}

void CatalogBackups::autoBackupIfDue() {
    if (autoBackupDue()) backupNow(QStringLiteral("auto"));
}

void CatalogBackups::deleteAllRows() {
    forEachRecordType([&]<class R>() { store_.db().deleteAll<R>(); });
}

void CatalogBackups::restore(const QString& backupPath) { adoptRestore(readRestore(prepareRestore(backupPath))); }

CatalogBackups::RestoreTicket CatalogBackups::prepareRestore(const QString& backupPath) {
    // Records still arriving must not replace the restored ones afterwards.
    store_.joinLoad();
    RestoreTicket ticket{backupPath, store_.dbPath(), store_.folder(), std::nullopt, {}, Prefs::currency()};
    try {
        ticket.safety = ticketFor(QStringLiteral("before-restore"));
    } catch (const StoreError& error) {
        ticket.noSafety = error.text();  // the restore is refused with it
    }
    return ticket;
}

CatalogBackups::RestoredCatalog CatalogBackups::readRestore(const RestoreTicket& ticket) {
    const QString name = QFileInfo(ticket.backupPath).fileName();
    // The catalogue is never replaced without a copy of it as it was.
    const QString notBackedUp =
        QStringLiteral(
            "“%1” was not restored, because the current catalog couldn't be backed up first. Nothing was "
            "changed.")
            .arg(name);
    if (!ticket.safety) throw StoreError(notBackedUp + QLatin1Char(' ') + ticket.noSafety);
    requireRoomFor(ticket, name);

    // A private copy first, in the data folder's own working folder: the safety backup
    // below prunes the folder and could otherwise remove the very file being restored.
    const BackupFiles::WorkingCopyFolder working(ticket.dataFolder);
    const QString copy = QDir(working.path()).filePath(QStringLiteral("restore.sqlite"));
    copyForRestore(ticket.backupPath, copy, name);
    StoreCheckpoints::reachCopying(ticket.checkpoints, copy);

    // The backup is untrusted input: checked and loaded before anything here changes.
    DeletedBundle bundle;
    try {
        const std::unique_ptr<CatalogStore> source(
            new CatalogStore(working.path(), QStringLiteral("restore.sqlite"), CatalogStore::Untrusted{name}));
        bundle = source->everything();
    } catch (const StoreError&) {
        throw;
    } catch (const std::exception& error) {
        if (diskFilled(error))
            throw FailureText::failed(
                QStringLiteral("“%1” was not restored: there was no room to read it in the working folder “%2”. "
                               "Nothing was changed.")
                    .arg(name, shownPath(working.path())),
                error);
        throw FailureText::failed(QStringLiteral("The backup “%1” is not a usable catalog.").arg(name), error);
    }

    try {
        copyBackup(*ticket.safety);
    } catch (const std::exception& error) {
        throw StoreError(notBackedUp + QLatin1Char(' ') + notSaved(ticket.safety->path, error).text());
    }
    Prefs::setLastBackup(ticket.safety->at);

    // Erase and insert in one transaction: a failed insert leaves the catalogue as it was.
    try {
        SQLiteDB db(ticket.database);
        StoreCheckpoints::opened(ticket.checkpoints, db);
        try {
            CatalogStore::bulkTransaction(db, [&] {
                forEachRecordType([&]<class R>() { db.deleteAll<R>(); });
                CatalogStore::writeBundle(db, bundle, {});
            });
        } catch (const DBError& error) {
            if (!error.isDamage()) throw;
            // Tables too damaged to be read can't be erased either, and a restore is how a
            // damaged catalogue is mended: the backup's records go into a new file, which
            // then replaces the whole catalogue in one step.
            replaceWhole(db, working.path(), bundle);
        }
        { const DeletedBundle written = std::move(bundle); }
        // The journal is copied into the database file here, not on the next save.
        try {
            db.exec("PRAGMA wal_checkpoint(PASSIVE);");
        } catch (...) {
        }
    } catch (const std::exception& error) {
        throw FailureText::failed(
            QStringLiteral("“%1” couldn't be restored. Nothing was changed; a backup of the catalog as it is was saved "
                           "as “%2”.")
                .arg(name, QFileInfo(ticket.safety->path).fileName()),
            error);
    }
    RestoredCatalog restored;
    restored.name = name;
    restored.safety = *ticket.safety;
    try {
        restored.catalogue =
            CatalogStore::replacement(CatalogStore::readLists(nullptr, ticket.database), ticket.currency);
    } catch (const std::exception& error) {
        throw FailureText::failed(
            QStringLiteral("“%1” was restored, but the catalog couldn't be read back. Open Cadenzo again to see it.")
                .arg(name),
            error);
    }
    return restored;
}

void CatalogBackups::replaceWhole(SQLiteDB& db, const QString& workingFolder, const DeletedBundle& bundle) {
    SQLiteDB fresh(QDir(workingFolder).filePath(QStringLiteral("restored.sqlite")));
    CatalogStore::createSchema(fresh);
    CatalogStore::bulkTransaction(fresh, [&] { CatalogStore::writeBundle(fresh, bundle, {}); });
    db.replaceContents(fresh);
}

void CatalogBackups::adoptRestore(RestoredCatalog restored) {
    finishBackup(restored.safety);
    store_.bundles_.clearUndo();
    store_.swapIn(std::move(restored.catalogue));
    store_.notify(QStringLiteral("Restored catalog from ") + restored.name);
}

void CatalogBackups::eraseEverything() {
    store_.joinLoad();  // nor come back once erased
    try {
        try {
            store_.db().transaction([&] { deleteAllRows(); });
        } catch (const DBError& error) {
            if (!error.isDamage()) throw;
            // Damaged tables can't be emptied row by row: an empty catalogue takes their place.
            const BackupFiles::WorkingCopyFolder working(store_.folder());
            replaceWhole(store_.db(), working.path(), DeletedBundle{});
        }
    } catch (const std::exception& error) {
        throw FailureText::failed(QStringLiteral("The catalog couldn't be erased. Nothing was changed."), error);
    }
    store_.bundles_.clearUndo();
    store_.reloadAll();
}
