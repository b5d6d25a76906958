#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "platform/date.h"
#include "store/catalog_store.h"

class SQLiteDB;
struct StoreCheckpoints;

// Backups of the store's database with pruning, the automatic backup at launch,
// restoring a backup and erasing the catalogue. Main thread only, like the store,
// except where a member says otherwise.
class CatalogBackups {
public:
    explicit CatalogBackups(CatalogStore& store) : store_(store) {}
    CatalogBackups(const CatalogBackups&) = delete;
    CatalogBackups& operator=(const CatalogBackups&) = delete;

    QString backupsFolder() const;

    // The new backup's path, or none (the failure is shown as an error toast).
    std::optional<QString> backupNow(const QString& reason = QStringLiteral("manual"));
    // The same in three steps, so that the copying can run off the main thread:
    // prepareBackup() names the file (a name no other backup has, see
    // BackupFiles::uniquePath()) and makes the folder (none, with an error toast, when it
    // cannot); writeBackup() checks that the disk has room for a copy of the database,
    // copies what is committed through a connection of its own and records the time, on
    // any thread, and throws StoreError naming the folder and the likely cause (the room
    // needed and the room free among them); finishBackup() prunes, and returns the
    // backup's path.
    struct BackupTicket {
        QString database;                               // the catalogue's file
        QString path;                                   // the backup to write
        double at = 0;                                  // its time, recorded as the last backup's once it is written
        const StoreCheckpoints* checkpoints = nullptr;  // tests only
    };
    std::optional<BackupTicket> prepareBackup(const QString& reason = QStringLiteral("manual"));
    static void writeBackup(const BackupTicket& ticket);
    QString finishBackup(const BackupTicket& ticket);
    // Paths of the backup files, newest first.
    QStringList backupList() const;
    std::optional<Date> lastBackupDate() const;
    // Whether the automatic backup is due: switched on, at least one song, and the
    // interval passed since the last backup.
    bool autoBackupDue() const;
    void autoBackupIfDue();

    // A restore in three steps, so that only the swap runs on the main thread:
    // prepareRestore() (main) names the safety backup, or notes why it cannot be made;
    // readRestore() (any thread) checks and reads the backup in a working copy, makes
    // the safety backup, replaces every record in one transaction and reads the
    // catalogue back; adoptRestore() (main) swaps the result in, empties the undo stack
    // and confirms. readRestore() throws StoreError with nothing changed: when the disk
    // lacks room for the working copy, the safety backup and the restored records
    // together, for a backup that is refused (before any safety backup is made; a
    // backup whose copy or reading a full disk stopped is not called damaged), when the
    // safety backup cannot be made (the catalogue is never replaced without one), and
    // when the records cannot be written.
    struct RestoreTicket {
        QString backupPath;
        QString database;
        QString dataFolder;  // holds the working copy
        std::optional<BackupTicket> safety;
        QString noSafety;  // why there is no safety backup to make
        QString currency;
        const StoreCheckpoints* checkpoints = nullptr;  // tests only: the copy and the writing
    };
    struct RestoredCatalog {
        QString name;         // the backup's file name
        BackupTicket safety;  // made
        CatalogStore::Replacement catalogue;
    };
    RestoreTicket prepareRestore(const QString& backupPath);
    static RestoredCatalog readRestore(const RestoreTicket& ticket);
    void adoptRestore(RestoredCatalog restored);

    // All three steps on this thread.
    void restore(const QString& backupPath);
    // Deletes every record. Throws StoreError; on failure nothing changes.
    void eraseEverything();

    // Prepares the connection to a backup copy for reading it as untrusted input and
    // checks that it is a catalogue this version can read before it is opened as one:
    // real tables named as the catalogue's, a meta table, no triggers, a schema version
    // no newer than ours, every page and index whole (the full integrity check), and
    // reading it within a bound of work for its size. Throws StoreError.
    static void guardUntrusted(SQLiteDB& db, const QString& name);

private:
    // A ticket for a backup with this reason; throws StoreError when its folder cannot be made.
    BackupTicket ticketFor(const QString& reason);
    // Throws FreeSpace::NotEnoughSpace when the disk lacks room for the backup.
    static void requireRoomFor(const BackupTicket& ticket);
    // Throws StoreError, naming the backup `name`, when the disk lacks room for the restore.
    static void requireRoomFor(const RestoreTicket& ticket, const QString& name);
    // The copy itself; throws what the copying threw.
    static void copyBackup(const BackupTicket& ticket);
    // Writes the bundle into a new catalogue file in `workingFolder` and puts it in place
    // of everything `db` holds; throws DBError with `db` as it was.
    static void replaceWhole(SQLiteDB& db, const QString& workingFolder, const DeletedBundle& bundle);
    void pruneBackups();
    void deleteAllRows();

    CatalogStore& store_;
};
