#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "platform/date.h"
#include "store/catalog_store.h"

class SQLiteDB;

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
    // prepareBackup() names the file and makes the folder (none, with an error toast,
    // when it cannot); writeBackup() copies what is committed through a connection of
    // its own and records the time, on any thread, and throws DBError; finishBackup()
    // prunes, and returns the backup's path.
    struct BackupTicket {
        QString database;  // the catalogue's file
        QString path;      // the backup to write
        double at = 0;     // its time, recorded as the last backup's once it is written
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
    // prepareRestore() (main) names the safety backup (none when its folder cannot be
    // made: the error toast shows and the restore goes on); readRestore() (any thread)
    // checks and reads the backup, makes the safety backup, replaces every record in
    // one transaction and reads the catalogue back, throwing StoreError or DBError with
    // nothing changed; adoptRestore() (main) swaps the result in, empties the undo
    // stack and confirms.
    struct RestoreTicket {
        QString backupPath;
        QString database;
        std::optional<BackupTicket> safety;
        QString currency;
    };
    struct RestoredCatalog {
        QString name;                        // the backup's file name
        std::optional<BackupTicket> safety;  // made
        CatalogStore::Replacement catalogue;
    };
    RestoreTicket prepareRestore(const QString& backupPath);
    static RestoredCatalog readRestore(const RestoreTicket& ticket);
    void adoptRestore(RestoredCatalog restored);

    // Replaces the catalogue with a backup's records. The backup is checked before
    // anything changes (it must be a catalogue: real tables named as the catalogue's,
    // a meta table, no triggers, and reading it must stay within a bound of work for
    // its size); a refused or damaged one throws StoreError and leaves the catalogue as
    // it was, without a safety backup.
    void restore(const QString& backupPath);
    // Deletes every record. Throws; on failure nothing changes.
    void eraseEverything();

    // Prepares the connection to a backup copy for reading it as untrusted input and
    // checks that it is a catalogue before it is opened as one. Throws StoreError.
    static void guardUntrusted(SQLiteDB& db, const QString& name);

private:
    void pruneBackups();
    void deleteAllRows();

    CatalogStore& store_;
};
