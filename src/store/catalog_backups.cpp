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
#include <vector>

#include "platform/free_space.h"
#include "platform/safe_save.h"
#include "platform/work_stopped.h"
#include "store/backup_files.h"
#include "store/backup_seal_file.h"
#include "store/catalog_file.h"
#include "store/catalog_identity.h"
#include "store/catalog_store.h"
#include "store/db_error.h"
#include "store/failure_text.h"
#include "store/journal_files.h"
#include "store/prefs.h"
#include "store/sqlite_db.h"
#include "store/store_checkpoints.h"
#include "store/store_error.h"

namespace {

constexpr qint64 kFewestBackupsKept = 3;

// What a restore finds where the catalogue it replaces should be.
enum class Found { whole, damaged, nothing };

QString shownPath(const QString& path) { return QDir::toNativeSeparators(path); }

// Where a restore kept a damaged catalogue (`keptAside`, inside the Backups folder).
QString damagedKeptAs(const QString& keptAside) {
    return QStringLiteral("the damaged catalog was kept as “%1” in the Backups folder")
        .arg(QDir::toNativeSeparators(keptAside));
}

bool isDamage(const std::exception& error) {
    const auto* database = dynamic_cast<const DBError*>(&error);
    return database && database->isDamage();
}

// The damage a backup found in its catalogue, as the store is told it (isDamage() only).
DBError catalogueDamage(const std::exception& error) { return dynamic_cast<const DBError&>(error); }

// The identity the catalogue file at `database` holds, read without writing anything; "" when
// it cannot be read.
QString identityInFile(const QString& database) {
    try {
        SQLiteDB file(database, SQLiteDB::Use::inspect);
        return CatalogIdentity::of(file);
    } catch (const std::exception&) {
        return {};
    }
}

// "The backup couldn't be saved in “…”." with the likely cause; for a damaged catalogue,
// which no backup is made of, also that it is left as it is and how it is mended.
StoreError notSaved(const QString& backupPath, const std::exception& error) {
    StoreError failure = FailureText::failed(
        QStringLiteral("The backup couldn't be saved in “%1”.").arg(shownPath(QFileInfo(backupPath).absolutePath())),
        error);
    if (!isDamage(error)) return failure;
    return StoreError(
        failure.text() +
        QStringLiteral(" It is left as it is: Restore from Backup… puts one of its backups in its place."));
}

// What a copy of the database takes: its file and the write-ahead journal, whose
// committed pages the copy holds too.
std::int64_t databaseBytes(const QString& database) {
    return QFileInfo(database).size() + QFileInfo(JournalFiles::of(database).first()).size();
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

// Throws StoreError when the backup at `backup` has a seal file and its copy at `copy` holds
// other bytes than those sealed: damage SQLite's own check may pass (noise over the text of a
// record) is restored by no one. A backup without one (copied elsewhere, or older) is judged
// by SQLite's check alone.
void requireSealedBytes(const QString& backup, const QString& copy, const QString& name) {
    const std::optional<BackupSealFile::Record> sealed = BackupSealFile::read(backup);
    if (!sealed || BackupSealFile::hashOf(copy) == sealed->sha256) return;
    throw StoreError(QStringLiteral("The backup “%1” is damaged: its bytes are no longer those it was made with. "
                                    "Nothing was changed.")
                         .arg(name));
}

}  // namespace

QString CatalogBackups::backupsFolder() const { return backupsFolderOf(store_.folder()); }

QString CatalogBackups::untilTemporaryCatalogCloses() { return QStringLiteral(", until the temporary catalog closes"); }

QString CatalogBackups::restoreFolder() const {
    const std::optional<CatalogStore::Fallback>& fallback = store_.fallback();
    return fallback ? backupsFolderOf(fallback->folder) : backupsFolder();
}

QString CatalogBackups::backupsFolderOf(const QString& catalogueFolder) {
    return QDir(catalogueFolder).filePath(QStringLiteral("Backups"));
}

std::optional<QString> CatalogBackups::backupNow(const QString& reason) {
    const std::optional<BackupTicket> ticket = prepareBackup(reason);
    if (!ticket) return std::nullopt;
    Made made;
    try {
        requireRoomFor(*ticket);
        copyWhole(store_.db(), *ticket);
        made = Made{ticket->path, pruneFor(*ticket, ticket->path, {})};
    } catch (const std::exception& error) {
        if (isDamage(error)) ticket->damage->note(std::make_exception_ptr(catalogueDamage(error)));
        if (!store_.noticeDamage()) store_.report(notSaved(ticket->path, error));
        return std::nullopt;
    }
    return finishBackup(made);
}

std::optional<CatalogBackups::BackupTicket> CatalogBackups::prepareBackup(const QString& reason) {
    try {
        return ticketFor(reason, store_.folder(), store_.dbPath(),
                         catalogueAt(store_.dbPath(), CatalogIdentity::of(store_.db())));
    } catch (const StoreError& error) {
        store_.report(error);
        return std::nullopt;
    }
}

CatalogBackups::BackupTicket CatalogBackups::ticketFor(const QString& reason, const QString& catalogueFolder,
                                                       const QString& database, const Catalogue& catalogue) {
    const QString folder = backupsFolderOf(catalogueFolder);
    if (const int error = BackupFiles::makeFolder(folder); error != 0)
        throw FailureText::failed(QStringLiteral("The backup folder “%1” couldn't be created.").arg(shownPath(folder)),
                                  error);
    const Date at = store_.now();
    BackupTicket ticket;
    ticket.dataFolder = catalogueFolder;
    ticket.database = database;
    ticket.path = BackupFiles::uniquePath(folder, BackupFiles::stampOf(at), reason);
    ticket.at = at.secondsSince1970;
    ticket.catalogue = catalogue;
    ticket.order = nextOrder(folder);
    ticket.keep = qsizetype(std::max(kFewestBackupsKept, Prefs::backupsToKeep()));
    ticket.damage = store_.foundDamage_;
    return ticket;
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

void CatalogBackups::copyBackup(const BackupTicket& ticket, std::stop_token stop) {
    // Nothing is asked of a catalogue emptied to nothing: SQLite would write a new database into it.
    try {
        CatalogFile::requireNotEmpty(ticket.database);
    } catch (const CatalogFile::Emptied& emptied) {
        throw DBError::sql(emptied.message(), QStringLiteral("backup"), SQLITE_NOTADB);
    }
    // Nor of one that lost its end: the copy would hold zeros for it, and pass every check.
    CatalogFile::requireLengthAsHeaderSays(ticket.database);
    // A connection that only reads: the file stays as it is, whatever it holds; its close
    // copies no journal into it (a damaged catalogue is kept as found, file and journal).
    SQLiteDB source(ticket.database, SQLiteDB::Use::readOnly);
    source.stopWhen(stop);
    copyWhole(source, ticket, stop);
}

void CatalogBackups::copyWhole(SQLiteDB& source, const BackupTicket& ticket, std::stop_token stop) {
    const BackupStamp::Seal seal{Date::fromSeconds(ticket.at), ticket.order, ticket.catalogue.file,
                                 ticket.catalogue.inode, ticket.catalogue.bornNs};
    BackupSealFile::Record sealed;
    source.backup(
        ticket.path, ticket.checkpoints, [&](const QString& copy) { sealed = BackupStamp::seal(copy, seal, stop); },
        stop);
    // Named: the hash of its bytes beside it, by which a prune knows it still holds them. A
    // backup left without it (a kill in between) counts once a prune has checked it whole.
    BackupSealFile::write(ticket.path, sealed);
}

CatalogBackups::Made CatalogBackups::writeBackup(const BackupTicket& ticket, std::stop_token stop) {
    try {
        requireRoomFor(ticket);
        copyBackup(ticket, stop);
    } catch (const std::exception& error) {
        // What a stop interrupted failed for no fault of the catalogue or the disk.
        if (stop.stop_requested()) throw WorkStopped();
        if (isDamage(error) && ticket.damage) ticket.damage->note(std::make_exception_ptr(catalogueDamage(error)));
        throw notSaved(ticket.path, error);
    }
    return Made{ticket.path, pruneFor(ticket, ticket.path, stop)};
}

QString CatalogBackups::setAsideWords(const Made& made) {
    if (made.setAside.isEmpty()) return {};
    return QStringLiteral(
               "%1 no longer passed the check every backup passed as it was made: set aside in “Damaged” in the "
               "Backups folder, and no longer counted among the backups kept. The newer backups were kept in its "
               "place.")
        .arg(QStringLiteral("“") + made.setAside.join(QStringLiteral("”, “")) + QStringLiteral("”"));
}

QString CatalogBackups::withSetAside(const QString& word, const QString& setAside) {
    return word + (word.endsWith(QLatin1Char('.')) ? QStringLiteral(" ") : QStringLiteral(". ")) + setAside;
}

QString CatalogBackups::finishBackup(const Made& made, SetAside setAside) {
    if (const QString words = setAsideWords(made); !words.isEmpty() && setAside == SetAside::reported)
        store_.report(StoreError(words));
    recount();
    return made.path;
}

void CatalogBackups::recount() {
    summary_.reset();
    emit store_.backupsChanged();
    verifyChanged();
}

bool CatalogBackups::autoBackupDue() const {
    store_.joinLoad();  // the songs are counted
    if (!Prefs::autoBackup() || store_.songs().empty()) return false;
    const double interval = double(Prefs::backupIntervalHours()) * 3600.0;
    const double last = lastBackupDate() ? lastBackupDate()->secondsSince1970 : 0;  // never: always due
    return interval <= store_.now().secondsSince1970 - last;
}

void CatalogBackups::autoBackupIfDue() {
    if (autoBackupDue()) backupNow(QStringLiteral("auto"));
}

void CatalogBackups::deleteAllRows() {
    forEachRecordType([&]<class R>() { store_.db().deleteAll<R>(); });
}

void CatalogBackups::restore(const QString& backupPath) { adoptRestore(readRestore(prepareRestore(backupPath))); }

CatalogBackups::RestoreTicket CatalogBackups::prepareRestore(const QString& backupPath) {
    // Records still arriving must not replace the restored ones afterwards, nor a judgment of
    // the file as it was the restored one: a catalogue found damaged is restored into as such.
    store_.joinLoad();
    store_.finishJudging();
    // On the temporary catalogue, a restore mends the user's own.
    const std::optional<CatalogStore::Fallback>& fallback = store_.fallback();
    RestoreTicket ticket;
    ticket.backupPath = backupPath;
    ticket.database = fallback ? fallback->path : store_.dbPath();
    ticket.dataFolder = fallback ? fallback->folder : store_.folder();
    ticket.currency = Prefs::currency();
    ticket.intoOwnCatalog = fallback.has_value();
    try {
        // The user's catalogue, while the store is the temporary one, says which it is by its file.
        const QString identity = fallback ? identityInFile(ticket.database) : CatalogIdentity::of(store_.db());
        ticket.safety = ticketFor(QStringLiteral("before-restore"), ticket.dataFolder, ticket.database,
                                  catalogueAt(ticket.database, identity));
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
    const BackupFiles::WorkingCopyFolder working(ticket.dataFolder, QStringLiteral("The backup was not restored"));
    const QString copy = QDir(working.path()).filePath(QStringLiteral("restore.sqlite"));
    copyForRestore(ticket.backupPath, copy, name);
    StoreCheckpoints::reachCopying(ticket.checkpoints, copy);
    requireSealedBytes(ticket.backupPath, copy, name);

    // The backup is untrusted input: checked and loaded before anything here changes.
    DeletedBundle bundle;
    QString identity;  // of the catalogue the backup was taken of, when it says
    try {
        const std::unique_ptr<CatalogStore> source(
            new CatalogStore(working.path(), QStringLiteral("restore.sqlite"), CatalogStore::Untrusted{name}));
        bundle = source->everything();
        identity = CatalogIdentity::of(source->db());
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
    // A backup that does not say which catalogue it is of (made before catalogues had an
    // identity) leaves the catalogue the one it was, where its file still says which, on every
    // way a restore writes; else it is a new one.
    if (identity.isEmpty()) identity = identityInFile(ticket.database);

    // The catalogue as it is: backed up when it passes SQLite's check; when it fails it (a
    // backup of it would not restore, and would count among those kept), kept aside as it
    // is, byte for byte, unless it holds no byte; nothing when it is not there at all.
    Found found = Found::whole;
    QString keptAside;
    const auto refuse = [&](const std::exception& error) {
        return StoreError(notBackedUp + QLatin1Char(' ') + notSaved(ticket.safety->path, error).text());
    };
    if (CatalogFile::isMissing(ticket.database)) {
        found = Found::nothing;
    } else {
        try {
            // No backup was tried: it is the catalogue that cannot be read, not the backup that cannot be saved.
            CatalogFile::requireFileInPlace(ticket.database);
        } catch (const StoreError& error) {
            throw StoreError(notBackedUp + QLatin1Char(' ') + error.message());
        }
        try {
            copyBackup(*ticket.safety);
        } catch (const DBError& error) {
            if (!error.isDamage()) throw refuse(error);
            found = Found::damaged;
            if (databaseBytes(ticket.database) > 0) keptAside = keepDamaged(ticket);
        } catch (const std::exception& error) {
            throw refuse(error);
        }
    }
    // Where the catalogue as it was can be found, should the restore fail.
    QString keptAs;
    if (found == Found::whole)
        keptAs = QStringLiteral("; a backup of the catalog as it is was saved as “%1”")
                     .arg(QFileInfo(ticket.safety->path).fileName());
    else if (!keptAside.isEmpty())
        keptAs = QStringLiteral("; ") + damagedKeptAs(keptAside);

    try {
        if (found != Found::whole && ticket.intoOwnCatalog) {
            // Nothing of it is read or kept: the backup's records take the file's place whatever
            // it holds (a first page of noise, half of it cut off).
            replaceFile(ticket.database, working.path(), bundle, identity);
        } else {
            // A damaged catalogue open in this store is replaced through a connection that asks
            // nothing of it first (SQLite sets up its journal on a new connection otherwise).
            SQLiteDB db(ticket.database, found == Found::whole ? SQLiteDB::Use::shared : SQLiteDB::Use::oneThread);
            StoreCheckpoints::opened(ticket.checkpoints, db);
            // Tables too damaged to be read can't be erased either, and a restore is how a
            // damaged catalogue is mended: the backup's records go into a new file, which then
            // replaces the whole catalogue in one step.
            bool damaged = found != Found::whole;
            if (!damaged) {
                try {
                    // Erase and insert in one transaction: a failed insert leaves the catalogue as it was.
                    CatalogStore::bulkTransaction(db, [&] {
                        forEachRecordType([&]<class R>() { db.deleteAll<R>(); });
                        CatalogStore::writeBundle(db, bundle, {});
                        if (!identity.isEmpty()) CatalogIdentity::set(db, identity);
                    });
                } catch (const DBError& error) {
                    if (!error.isDamage()) throw;
                    damaged = true;
                }
            }
            if (damaged) replaceWhole(db, working.path(), bundle, identity);
            { const DeletedBundle written = std::move(bundle); }
            // The journal is copied into the database file here, not on the next save.
            try {
                db.exec("PRAGMA wal_checkpoint(PASSIVE);");
            } catch (...) {
            }
        }
    } catch (const std::exception& error) {
        // Why, in the words the bar of a catalogue that could not be opened uses: what the
        // folder, the file and the files beside it allow, else the error's cause.
        const QString why = CatalogStore::fallbackFor(ticket.dataFolder, ticket.database, error).reason;
        throw StoreError(QStringLiteral("“%1” couldn't be restored. Nothing was changed%2. %3").arg(name, keptAs, why));
    }
    RestoredCatalog restored;
    restored.name = name;
    // Restored: the safety backup joins the catalogue's backups, and its prune runs here.
    if (found == Found::whole) restored.safety = Made{ticket.safety->path, pruneFor(*ticket.safety, ticket.safety->path, {})};
    restored.keptAside = keptAside;
    restored.intoOwnCatalog = ticket.intoOwnCatalog;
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

QString CatalogBackups::writeNewCatalogue(const QString& workingFolder, const DeletedBundle& bundle,
                                          const QString& identity) {
    const QString path = QDir(workingFolder).filePath(QStringLiteral("restored.sqlite"));
    SQLiteDB made(path);
    CatalogStore::createSchema(made);
    CatalogStore::bulkTransaction(made, [&] {
        CatalogStore::writeBundle(made, bundle, {});
        CatalogIdentity::set(made, identity.isEmpty() ? CatalogIdentity::made() : identity);
    });
    return path;  // closed as it goes: its journal is in the file
}

void CatalogBackups::replaceWhole(SQLiteDB& db, const QString& workingFolder, const DeletedBundle& bundle,
                                  const QString& identity) {
    // A damaged catalogue stays the same one where its identity can still be read.
    const QString kept = identity.isEmpty() ? CatalogIdentity::of(db) : identity;
    SQLiteDB fresh(writeNewCatalogue(workingFolder, bundle, kept), SQLiteDB::Use::oneThread);
    db.replaceContents(fresh);
}

void CatalogBackups::replaceFile(const QString& database, const QString& workingFolder, const DeletedBundle& bundle,
                                 const QString& identity) {
    const QString fresh = writeNewCatalogue(workingFolder, bundle, identity);
    // The old file's journal must not be replayed into the new file: it goes aside (a copy of
    // it was kept with the file) while the new file takes the catalogue's name, and comes back
    // when that fails. Its index is rebuilt from the journal, whichever it is.
    const QStringList journals = JournalFiles::of(database);
    const QString journalAside = QDir(workingFolder).filePath(QStringLiteral("replaced.sqlite-wal"));
    const bool journalMoved = QFileInfo::exists(journals[0]) && QFile::rename(journals[0], journalAside);
    if (QFileInfo::exists(journals[0]))
        throw StoreError(QStringLiteral("The journal beside the catalog couldn't be moved aside."));
    QFile::remove(journals[1]);
    try {
        SafeSave::copy(fresh, database);
    } catch (...) {
        if (journalMoved) QFile::rename(journalAside, journals[0]);
        throw;
    }
}

void CatalogBackups::adoptRestore(RestoredCatalog restored) {
    if (restored.intoOwnCatalog) {
        try {
            store_.openOwnCatalog(std::move(restored.catalogue));
        } catch (const StoreError& error) {
            store_.report(StoreError(
                QStringLiteral("“%1” was restored, but your catalog couldn't be opened: %2 Try Again opens it.")
                    .arg(restored.name, error.message())));
            return;
        }
    } else {
        store_.bundles_.clearUndo();
        store_.swapIn(std::move(restored.catalogue));
        store_.wholeAgain();
    }
    // The new catalogue started beside these backups is one no more.
    store_.dismissStartedNew();
    // A damaged catalogue made no backup: nothing new to count but the restored one's own.
    if (restored.safety)
        finishBackup(*restored.safety, SetAside::leftToCaller);
    else
        recount();
    QString confirmation = QStringLiteral("Restored catalog from ") + restored.name;
    if (!restored.keptAside.isEmpty())
        confirmation += QStringLiteral("; ") + damagedKeptAs(restored.keptAside) + QLatin1Char('.');
    // A backup the safety backup's prune set aside is said with the confirmation, as a failure.
    if (const QString setAside = restored.safety ? setAsideWords(*restored.safety) : QString(); !setAside.isEmpty())
        store_.report(StoreError(withSetAside(confirmation, setAside)));
    else
        store_.notify(confirmation);
}

QString CatalogBackups::keepDamaged(const RestoreTicket& ticket) {
    const QString backups = QFileInfo(ticket.safety->path).absolutePath();
    const QString folder = QDir(backups).filePath(QStringLiteral("Damaged"));
    const QString name = QFileInfo(ticket.backupPath).fileName();
    const auto notKept = [&](const QString& cause) {
        return StoreError(
            QStringLiteral("“%1” was not restored, because the current catalog couldn't be kept as it is first. "
                           "Nothing was changed. %2")
                .arg(name, cause));
    };
    if (const int error = BackupFiles::makeFolder(folder); error != 0)
        throw notKept(
            FailureText::failed(QStringLiteral("The folder “%1” couldn't be created.").arg(shownPath(folder)), error)
                .text());
    // The journal holds changes not yet in the file: both, as they are; once, however often
    // a restore over it is tried.
    const QString journal = JournalFiles::of(ticket.database).first();
    if (const std::optional<QString> earlier = BackupFiles::copyIn(folder, ticket.database, journal))
        return QDir(backups).relativeFilePath(*earlier);
    const QString copy = BackupFiles::uniquePath(folder, BackupFiles::stampOf(Date::fromSeconds(ticket.safety->at)),
                                                 QStringLiteral("before-restore"));
    try {
        SafeSave::copy(ticket.database, copy);
        if (QFileInfo(journal).size() > 0) SafeSave::copy(journal, copy + QStringLiteral("-wal"));
    } catch (const AppError& error) {
        QFile::remove(copy);
        throw notKept(error.text());
    }
    return QDir(backups).relativeFilePath(copy);
}

void CatalogBackups::eraseEverything() {
    store_.joinLoad();  // nor come back once erased
    if (store_.judging())
        throw StoreError(QStringLiteral("The catalog was not erased. ") + CatalogStore::judgingRefusal());
    try {
        try {
            store_.db().transaction([&] { deleteAllRows(); });
        } catch (const DBError& error) {
            if (!error.isDamage()) throw;
            // Damaged tables can't be emptied row by row: an empty catalogue takes their place.
            const BackupFiles::WorkingCopyFolder working(store_.folder(), QStringLiteral("The catalog was not erased"));
            replaceWhole(store_.db(), working.path(), DeletedBundle{});
        }
    } catch (const std::exception& error) {
        throw FailureText::failed(QStringLiteral("The catalog couldn't be erased. Nothing was changed."), error);
    }
    store_.bundles_.clearUndo();
    store_.wholeAgain();
    store_.reloadAll();
}
