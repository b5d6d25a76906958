#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "platform/date.h"
#include "store/backup_stamp.h"
#include "store/catalog_store.h"
#include "store/found_damage.h"

class SQLiteDB;
struct StoreCheckpoints;

// Backups of the store's database with pruning, the automatic backup at launch,
// restoring a backup and erasing the catalogue. Main thread only, like the store,
// except where a member says otherwise.
class CatalogBackups {
public:
    explicit CatalogBackups(CatalogStore& store) : store_(store) {}
    // Waits for the reading of changed backups under way (verifyChanged()).
    ~CatalogBackups();
    CatalogBackups(const CatalogBackups&) = delete;
    CatalogBackups& operator=(const CatalogBackups&) = delete;

    // Where this store's backups go: the Backups folder of the catalogue's folder. The
    // temporary catalogue's are in its own folder, and go with it when it closes (whoever
    // shows them says so).
    QString backupsFolder() const;
    static QString backupsFolderOf(const QString& catalogueFolder);
    // Where a restore's panel starts: the Backups folder of the catalogue a restore
    // replaces, the user's own while the store is the temporary catalogue.
    QString restoreFolder() const;

    // Which catalogue's own a backup is: its identity (CatalogIdentity), and where its file is,
    // by its path (links followed) and by its inode. A copy of the catalogue carries the same
    // identity: its backups are told apart by where its file is (another path and another
    // file), while the catalogue itself stays the same when its file is replaced in its place
    // (the same path) or moved on its disk (the same inode, and the same time it was made: the
    // system gives the number of a file that is gone to the next file made, a copy among them).
    struct Catalogue {
        QString identity;
        QString file;
        std::uint64_t inode = 0;
        std::int64_t bornNs = 0;  // when its file was made; 0 where the file system does not say
    };
    // The catalogue at `database`, whose identity is `identity`.
    static Catalogue catalogueAt(const QString& database, const QString& identity);
    // Whether a backup is one of the catalogue's own: sealed by this version for it.
    static bool ownedBy(const BackupStamp::Facts& facts, const Catalogue& catalogue);

    // The new backup's path, or none (the failure is shown as an error toast).
    std::optional<QString> backupNow(const QString& reason = QStringLiteral("manual"));
    // The same in three steps, so that the copying, the checks and the prune run off the main
    // thread: prepareBackup() names the file (a name no other backup has, see
    // BackupFiles::uniquePath()) in backupsFolder(), gives it its place among the backups
    // made (nextOrder()) and makes the folder (none, with an error toast, when it cannot);
    // writeBackup() checks that the disk has room for a copy of the database, copies what is
    // committed through a connection of its own that writes nothing to the catalogue, on any
    // thread, checks and seals the copy, names it and prunes the folder (pruneFor()), and
    // throws StoreError naming the folder and the likely cause (the room needed and the room
    // free among them); finishBackup() says what the prune set aside (setAsideWords()), counts
    // the backups again and returns the backup's path.
    // Every copy is checked as a restore checks it and sealed (BackupStamp::seal()) before it
    // is named: one that fails (its catalogue emptied or damaged) is never named, counted or
    // kept, and the failure says the catalogue is left as it is and that Restore from
    // Backup… mends it; the store then writes nothing more into the catalogue (it takes the
    // temporary catalogue's place, CatalogStore::noticeDamage()). The full check takes about
    // as long as the copy (some seconds for a catalogue of 200 MB): writeBackup() belongs on
    // a job, and takes its stop: once asked to stop, the copy or its check ends within moments
    // and it throws WorkStopped, no copy left and none named (the backup is as due as before).
    struct BackupTicket {
        QString dataFolder;  // the catalogue's folder, whose leftovers the prune removes
        QString database;    // the catalogue's file
        QString path;      // the backup to write
        double at = 0;     // its time, given it as its modification time
        Catalogue catalogue;
        std::int64_t order = 0;  // its place among the backups made
        qsizetype keep = 0;      // how many of the catalogue's own are kept
        std::shared_ptr<FoundDamage> damage;            // where damage found in the catalogue is told
        const StoreCheckpoints* checkpoints = nullptr;  // tests only
    };
    // What a backup made: its path, and the backups its prune found no longer whole and set
    // aside in "Damaged" inside the Backups folder (their file names).
    struct Made {
        QString path;
        QStringList setAside;
    };
    std::optional<BackupTicket> prepareBackup(const QString& reason = QStringLiteral("manual"));
    static Made writeBackup(const BackupTicket& ticket, std::stop_token stop = {});
    // Who says what the prune set aside: finishBackup() itself, as a failure, or the caller,
    // with its own word of what the backup was for, which would otherwise take its place.
    enum class SetAside { reported, leftToCaller };
    QString finishBackup(const Made& made, SetAside setAside = SetAside::reported);
    // What the prune of `made` set aside, in words for the user; empty when it set none aside.
    static QString setAsideWords(const Made& made);
    // `word` (what the backup was for, done) followed by `setAside`, in one notice.
    static QString withSetAside(const QString& word, const QString& setAside);
    // One backup in a Backups folder: what it says of itself, and when it was made (its seal's
    // time; for a backup without one, BackupFiles::madeAt()).
    struct Listed {
        QString path;
        Date at;
        BackupStamp::Facts facts;
    };
    // The backups in a Backups folder, newest first: only regular files named as the program
    // names its backups (BackupFiles::isBackupName()), whoever's they are, by when each was
    // made, names breaking ties. Any thread.
    static std::vector<Listed> listIn(const QString& backupsFolder);
    // Their paths: of backupsFolder(), and of any Backups folder.
    QStringList backupList() const;
    static QStringList backupsIn(const QString& backupsFolder);
    // This catalogue's own backups in backupsFolder(), newest first: good ones
    // (BackupStamp::Facts::good) owned by it (ownedBy()), in the order they were made (their
    // seals' counts, whatever any clock said). Backups of other catalogues (of a copy of this
    // one among them), backups made before backups were sealed as they are now, and backups
    // changed since their seal belong to none that can be told: they are never counted,
    // shown as the last backup, or pruned as this catalogue's.
    std::vector<Listed> ownBackups() const;
    static std::vector<Listed> ownIn(const QString& backupsFolder, const Catalogue& catalogue);
    // What the catalogue's own backups are: the time of its newest one made no later than
    // now, and how many there are: the one source of the last backup's time, which no other
    // catalogue's backups, no backup dated ahead and no change of time zone move. Kept,
    // not listed each time it is read: counted on first use and again after every backup,
    // prune and restore, and when the store works on another catalogue (the store sends
    // backupsChanged()). Main thread.
    struct Summary {
        std::optional<Date> newest;
        qsizetype count = 0;
    };
    const Summary& summary() const;
    // The newest backup's time: this catalogue's own, never another catalogue's.
    std::optional<Date> lastBackupDate() const { return summary().newest; }
    // Whether this store's backups go when it closes (those of the temporary catalogue, in its
    // own folder), and the words that say so after what is said of them ("…, until the
    // temporary catalog closes").
    bool backupsAreTemporary() const { return store_.fallback().has_value(); }
    static QString untilTemporaryCatalogCloses();
    // Whether the automatic backup is due: switched on, at least one song, and the
    // interval passed since this catalogue's last backup.
    bool autoBackupDue() const;
    // Counts the Backups folder again and says so (backupsChanged()), and has the catalogue's
    // own backups whose files changed since their seal read through (verifyChanged()).
    void recount();
    // Backups of this catalogue whose files changed since their seal (copied, touched, written
    // to) count again once they are found to hold the bytes they were sealed with: each is read
    // through on the pool (BackupStamp::stillWhole(), each version of a file once), and the
    // folder counted again when any was. Nothing is set aside or removed here.
    void verifyChanged();
    // Waits for that reading and counts again (tests; the program never waits).
    void finishVerifying();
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
    //
    // While the store is the temporary catalogue, the restore goes into the user's own
    // catalogue (CatalogStore::fallback()), which adoptRestore() then opens in the
    // temporary one's place. A catalogue whose copy fails the check of backups (the
    // full one) makes no safety backup: its file is kept as it is, byte for byte, in "Damaged" inside
    // the Backups folder, where nothing is counted or pruned (once: a later try finds that
    // copy), and nothing more is read of it: into the user's own catalogue, the backup's
    // records go into a new file that takes its place whatever it holds (replaceFile()).
    // A catalogue file that is not there at all is simply made. The restored catalogue takes
    // the identity of the catalogue the backup was taken of (CatalogIdentity), when the
    // backup carries one: it is that catalogue again, and its backups are its own.
    struct RestoreTicket {
        QString backupPath;
        QString database;
        QString dataFolder;  // holds the working copy
        std::optional<BackupTicket> safety;
        QString noSafety;  // why there is no safety backup to make
        QString currency;
        const StoreCheckpoints* checkpoints = nullptr;  // tests only: the copy and the writing
        bool intoOwnCatalog = false;                    // the user's, in place of the temporary one
    };
    struct RestoredCatalog {
        QString name;  // the backup's file name
        // The safety backup, made and pruned for; none for a catalogue that was damaged,
        // emptied or missing.
        std::optional<Made> safety;
        QString keptAside;  // the damaged catalogue's copy, inside the Backups folder ("Damaged/…")
        bool intoOwnCatalog = false;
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
    // The check of a backup's file before any connection opens it: as long as its header says
    // (CatalogFile::requireLengthAsHeaderSays()). Throws StoreError naming the backup `name`.
    static void requireUntrustedLength(const QString& path, const QString& name);

private:
    // A ticket for a backup with this reason of the catalogue `database` in
    // `catalogueFolder`; throws StoreError when its folder cannot be made.
    BackupTicket ticketFor(const QString& reason, const QString& catalogueFolder, const QString& database,
                           const Catalogue& catalogue);
    // Copies the database open on `source` to the ticket's path, checked and sealed before it
    // is named (BackupStamp::seal()), and gives the copy its time; throws DBError (the file
    // damaged) when the copy fails the check, and what the copying threw.
    static void copyWhole(SQLiteDB& source, const BackupTicket& ticket, std::stop_token stop = {});
    // Keeps the catalogue of a restore's ticket as it is, its file and its journal copied
    // byte for byte into "Damaged" inside the Backups folder, unless an earlier try kept
    // them already; returns the copy's path relative to the Backups folder. Throws
    // StoreError when it cannot.
    static QString keepDamaged(const RestoreTicket& ticket);
    // Throws FreeSpace::NotEnoughSpace when the disk lacks room for the backup.
    static void requireRoomFor(const BackupTicket& ticket);
    // Throws StoreError, naming the backup `name`, when the disk lacks room for the restore.
    static void requireRoomFor(const RestoreTicket& ticket, const QString& name);
    // The copy itself, through a connection that writes nothing to the catalogue; throws
    // what the copying threw (DBError, the file damaged, for one emptied to nothing).
    static void copyBackup(const BackupTicket& ticket, std::stop_token stop = {});
    // Writes the bundle into a new catalogue file in `workingFolder` with the catalogue
    // identity `identity` (a new one when empty), closed once written; returns its path.
    // Throws DBError.
    static QString writeNewCatalogue(const QString& workingFolder, const DeletedBundle& bundle,
                                     const QString& identity);
    // Writes the bundle into a new catalogue file in `workingFolder` and puts it in place
    // of everything `db` holds, with `identity`, else the one `db` holds where it can be
    // read; throws DBError with `db` as it was.
    static void replaceWhole(SQLiteDB& db, const QString& workingFolder, const DeletedBundle& bundle,
                             const QString& identity = {});
    // Writes the bundle into a new catalogue file in `workingFolder`, which then takes the
    // name `database` through the safe save, whatever is there (nothing of it is opened); the
    // journal beside the old file goes with it. Throws, with the file at `database` as it was.
    static void replaceFile(const QString& database, const QString& workingFolder, const DeletedBundle& bundle,
                            const QString& identity);
    // The prune after the backup at `justMade`: of the ticket's catalogue's own backups
    // (ownIn()), newest first, the newest `keep` that are still whole (BackupStamp::stillWhole():
    // each read through once, its hash against its seal file's) are kept, `justMade` among them;
    // those found no longer whole on the way are set aside in "Damaged" inside the Backups
    // folder (returned, by name) and the next one is kept in their place; those beyond are
    // removed. Nothing else is touched: another catalogue's, one changed since its seal and
    // not reached, a file of the user's. Stops, all it did standing, at `stop`.
    static QStringList pruneFor(const BackupTicket& ticket, const QString& justMade, std::stop_token stop);
    // The next backup's place among those made: after every backup in `backupsFolder`, and
    // after every place this process gave out.
    static std::int64_t nextOrder(const QString& backupsFolder);
    void deleteAllRows();

    CatalogStore& store_;
    mutable std::optional<Summary> summary_;
    struct Verifying;
    std::shared_ptr<Verifying> verifying_;
};
