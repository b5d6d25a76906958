#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <array>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "model/catalog_index.h"
#include "model/record_set.h"
#include "store/catalog_load.h"
#include "store/catalog_reader.h"
#include "store/catalog_snapshot.h"
#include "store/deleted_bundle.h"
#include "store/found_damage.h"
#include "store/health_cache.h"
#include "store/record_bundles.h"
#include "store/record_positions.h"
#include "store/song_earnings.h"
#include "store/store_change.h"

class CatalogBackups;
class SQLiteDB;
class TemporaryCatalogFolder;
struct StoreCheckpoints;
class StoreEdit;
namespace WriteLockWait {
struct Wait;
}

// The single in-memory catalogue over the database. It loads every record into one
// list per record type and keeps them in step with the database: every change writes
// its rows first and changes memory only when the writes succeeded.
//
// Threading: confined to the main thread (created there, every member called there,
// signals emitted there). Readers on other threads take a snapshot().
//
// Change notices: every operation that changes memory sends changed(StoreChange)
// exactly once, synchronously, after memory (lists, index, earnings) is up to date;
// an operation that changes nothing, or fails, sends none. The undo stack (bundles())
// and the health results (health()) have their own signals.
//
// Failures and outcomes: the store holds no toast. An operation that fails (and does not
// throw) sends failed() with the error's user-readable text; one that ends with a word
// for the user ("Deleted …", "Moved …") sends reported(); whoever shows them listens.
//
// Records stay in their slots (see RecordList): a save replaces a record in place, a
// removal frees its slot, so neither moves other records. Derived state is kept per
// record: a save, insert or removal patches the lookup index in place and marks the
// health of the songs it affects (a shared ISRC's other songs included) for
// recomputing on the next read; the earnings of affected songs are recomputed at once.
// Loads, reloads, restores, erases and bundle inserts rebuild everything (the index
// lazily, on its next read).
//
// Beside it, each in a class of its own: the health results (HealthCache, health()),
// the royalty totals per song (SongEarnings, read through earnings()), the undo of
// deletes and bundle inserts (RecordBundles, bundles()), and backups, restore and
// erase (CatalogBackups, backups()).
class CatalogStore : public QObject, public CatalogReader {
    Q_OBJECT

public:
    // The health rules, handed in by whoever creates the store (see HealthCache).
    using HealthRules = HealthCache::Rules;
    using Clock = std::function<Date()>;

    static const QString appFolderName;  // "Vorlix Cadenzo"

    // Creates the folder with its parents, opens `fileName` in it, creates missing
    // tables, columns and indexes and the meta table, and loads every record.
    // Throws StoreError when the folder cannot be made and DBError when the database
    // cannot be opened or prepared; a failed load is kept as openingFailure() instead.
    explicit CatalogStore(const QString& folder = defaultFolder(),
                          const QString& fileName = QStringLiteral("Cadenzo.sqlite"), HealthRules rules = {},
                          QObject* parent = nullptr);
    // When the records are read. `onPool`: the constructor opens and prepares the
    // database and starts reading on the pool (with the index and earnings built there
    // too), so the program can build and paint its window meanwhile. Until the records
    // are in, the store is loading (isLoading()): its lists are empty and consistent, and
    // every operation that writes, or reads the catalogue to write, first waits for the
    // records and takes them in. Otherwise they are taken in on the main thread when they
    // arrive (the event loop must run), with one notice for the whole catalogue and then
    // loaded(); or at once by finishLoading().
    enum class Loading { now, onPool };
    CatalogStore(const QString& folder, const QString& fileName, HealthRules rules, Loading loading,
                 QObject* parent = nullptr);
    ~CatalogStore() override;

    static QString defaultFolder();

    // Opens the catalogue in `folder`; when that fails, a temporary catalogue, empty, in a
    // folder of its own (TemporaryCatalogFolder), with the opening failure "Couldn't open
    // your catalog (…). Using a temporary catalog." and fallback() saying why. So does a
    // catalogue whose records then cannot be read (its file damaged): the user's file is
    // closed and left as it is. A catalogue another program holds locked is waited for a
    // few seconds first. Throws only when the fallback cannot be opened either. The same
    // as a store made of openFiles().
    static std::unique_ptr<CatalogStore> openOrFallback(const QString& folder, HealthRules rules = {},
                                                        Loading loading = Loading::now);
    // Why a store is the temporary catalogue openOrFallback() used in place of the user's.
    struct Fallback {
        QString folder;  // the user's catalogue folder
        QString path;    // its database file
        QString reason;  // the cause in plain words: "The catalog's folder is read-only."
        // The file is a database with pages that cannot be read: a restore of one of its
        // backups mends it (CatalogBackups restores into it while this store is the
        // temporary one).
        bool restorable = false;
    };
    // A new catalogue the opening started because there was no catalogue file, while the
    // Backups folder beside it holds backups: right for a user who removed the file on
    // purpose, and for one who did not, the way back is to restore the newest.
    struct StartedNew {
        QString path;           // the new catalogue's file
        QString newestBackup;   // the newest backup's file name, of those of other catalogues
        Date newestAt;          // when it was made
        qsizetype backups = 0;  // how many backups of other catalogues the folder holds
    };
    // The database openOrFallback() opens, opened on any thread, for a store the main thread
    // makes of it: the wait for a lock another program holds (a few seconds) need not hold
    // the window.
    struct Opened {
        Opened();
        Opened(Opened&&) noexcept;
        Opened& operator=(Opened&&) noexcept;
        ~Opened();
        QString folder;
        std::unique_ptr<SQLiteDB> db;
        std::optional<Fallback> fallback;      // set when this is the temporary catalogue
        std::optional<StartedNew> startedNew;  // set when there was no catalogue file beside backups
        std::unique_ptr<TemporaryCatalogFolder> temporaryFolder;
        // Whole as it stands: made by this opening, or judged by it already (see judging()).
        bool judged = false;
    };
    // Throws only when the temporary catalogue cannot be opened either. `waiting` is called
    // on this thread each time the opening begins to wait for a lock another program holds.
    static Opened openFiles(const QString& folder, const std::function<void()>& waiting = {});
    // A store of what openFiles() opened; its records read as `loading` says. When the
    // user's records cannot be read, the store falls back to the temporary catalogue as
    // openOrFallback() says: at once with Loading::now, or when the records would have
    // arrived, with catalogFileChanged(), loadFailed() with the opening failure and loaded().
    CatalogStore(Opened opened, HealthRules rules, Loading loading, QObject* parent = nullptr);
    // Set while this store is such a temporary catalogue.
    const std::optional<Fallback>& fallback() const { return fallback_; }
    // Set from an opening that started a new catalogue beside backups, and at every later
    // opening of it (the catalogue keeps a note of it, see CatalogIdentity) while backups of
    // other catalogues are there, until the user dismisses it (dismissStartedNew(), which
    // forgets the note) or restores a backup. The new catalogue's backups push none of those
    // out, nor do they count as its own (CatalogBackups counts and prunes only its own).
    const std::optional<StartedNew>& startedNew() const { return startedNew_; }
    void dismissStartedNew();
    // Whether the records changed since the catalogue was opened (they are read in too).
    bool changedSinceOpened() const { return revision_ != openedRevision_; }
    // Opens the user's catalogue in place of the temporary one: its records replace the
    // lists with one notice for the whole catalogue, the undo stack is emptied and
    // fallback() and openingFailure() are cleared; the temporary catalogue is let go of,
    // and catalogFileChanged() is sent. When it still cannot be opened, nothing changes but
    // fallback()'s reason, and the failure is thrown (StoreError, in the words of the
    // reason). Waits only a moment for a lock another program holds. Nothing to do on a
    // store that is no fallback.
    void openOwnCatalog();
    // Waits for the records a store opened with Loading::onPool is reading and takes them
    // in (a read that failed is kept as openingFailure(), like a first load that fails,
    // and sent as loadFailed()). Nothing to do otherwise, or the second time.
    void finishLoading();
    // Whether the records read on the pool are still to be taken in.
    bool isLoading() const { return pendingLoad_ != nullptr; }
    // Whether the records read on the pool could not be read: the lists stay empty and
    // every write does nothing (one that throws its failures throws StoreError) until a
    // whole catalogue is read again.
    bool recordsUnreadable() const { return recordsUnreadable_; }
    // What went wrong while opening, met before anyone could listen (a first load that
    // failed, or why the catalogue is a temporary one), for whoever shows failures.
    const std::optional<QString>& openingFailure() const { return openingFailure_; }
    // Whether the user's catalogue file is still being judged: nothing is written into a file
    // before it passes the check every backup of it must pass (CatalogFile::requireWhole()
    // with the full check). A start reads and shows the records while the check runs on the
    // pool (some seconds at 100,000 songs); a write made meanwhile changes nothing and says
    // so (judgingRefusal(); an inspector edit stays a draft and is saved once it may be).
    // Once the file passes, what the start leaves to the first write is written (the
    // schema of a newer version, the catalogue's identity) and judged() is sent; a file
    // that fails is closed as it is and the temporary catalogue takes its place, as for one
    // whose records cannot be read (fallback(), catalogFileChanged(), loadFailed()). A new
    // catalogue, the temporary one and a restored one are whole as they are made.
    bool judging() const { return judgment_ == Judgment::pending; }
    // Waits for the judgment under way and takes its result (tests; the program never waits).
    void finishJudging();
    // What a write refused while the file is judged says, after what was not done.
    static QString judgingRefusal();
    // Takes notice of damage work off the main thread found in the catalogue's file (a backup
    // whose copy failed its check, FoundDamage): nothing more is written into it, and the
    // temporary catalogue takes its place as when a start finds it damaged. Every write does
    // it first; whoever hears that a backup failed does it too, so that it is said at once.
    // True when it acted on damage found in the open catalogue: it then sent (loadFailed())
    // what happened in place of the backup's own failure, which spoke of the backup alone: that
    // the backup found the catalogue damaged, that nothing was changed, and what becomes of it.
    bool noticeDamage();

    const QString& folder() const { return folder_; }
    QString dbPath() const;
    SQLiteDB& db() { return *db_; }
    // Hands back the memory of the connection's page cache (its pages are read again as they
    // are needed): after a change that touched most of the catalogue, whose pages would
    // otherwise stay cached up to the cache's ceiling.
    void releaseCache();

    // ---- The classes beside the store ----
    HealthCache& health() { return health_; }
    const HealthCache& health() const { return health_; }
    RecordBundles& bundles() { return bundles_; }
    const RecordBundles& bundles() const { return bundles_; }
    // CatalogBackups is defined in store/catalog_backups.h: include it to use these.
    CatalogBackups& backups() { return *backups_; }
    const CatalogBackups& backups() const { return *backups_; }

    // The time source of stamps and backups; tests pin it.
    void setClock(Clock clock);
    Date now() const;

    // ---- The record lists (copies are the caller's own) ----
    const RecordList<Song>& songs() const override { return *lists_.get<Song>(); }
    const RecordList<Credit>& credits() const override { return *lists_.get<Credit>(); }
    const RecordList<Release>& releases() const override { return *lists_.get<Release>(); }
    const RecordList<ReleaseTrack>& tracks() const override { return *lists_.get<ReleaseTrack>(); }
    const RecordList<SampleClearance>& samples() const override { return *lists_.get<SampleClearance>(); }
    const RecordList<SyncDeal>& syncDeals() const override { return *lists_.get<SyncDeal>(); }
    const RecordList<RoyaltyEntry>& royalties() const override { return *lists_.get<RoyaltyEntry>(); }
    const RecordList<FileLink>& files() const override { return *lists_.get<FileLink>(); }
    qint64 revision() const override { return revision_; }
    // An immutable view of the catalogue as it is now, for readers off the main thread.
    // Shares the lists and the index (builds the index first if needed): a few
    // reference counts, however large the catalogue. A change made while it is held
    // copies only the chunk of a list and the shards of the index it writes. Work on a
    // snapshot ends in a write or a file: a store still loading takes its records in first.
    CatalogSnapshotPtr snapshot() const;

    // ---- Loading and derived state ----
    // Loads all eight lists; only when every load succeeded are they replaced (and
    // the earnings recomputed). A failure leaves memory as it was and is sent as failed().
    // The largest tables are read on connections of their own, so call it outside a
    // transaction of db() (it reads what is committed).
    void reloadAll();
    // The same, throwing the failure instead of showing it.
    void loadAll();

    // Built on first read after a load, then kept in step with every change.
    const CatalogIndex& index() const override;
    // Stops the background health pass and waits until it has ended; no pass starts
    // after it. The store's destructor does the same; the application calls it when it quits.
    void stopBackgroundWork();
    // Forgets every cached file-existence answer and the health results (not the
    // index, not the revision) and sends a notice for the whole catalogue.
    void refreshFileStatus();

    // Royalty totals per song (see SongEarnings).
    const QHash<QString, double>& earnings() const override { return earnings_.totals(); }

    // ---- Record changes: write the row, then memory; a failure is sent as failed() ----
    void save(const Song& song);
    void toggleFavorite(const QString& songId);
    // The new song, first in `songs`; none when its write failed (sent as failed(): "No song
    // was added." and the cause).
    std::optional<Song> newSong(const QString& title = QStringLiteral("New Song"));
    void save(const Credit& credit);
    void remove(const Credit& credit);
    void save(const SampleClearance& sample);
    void remove(const SampleClearance& sample);
    void save(const SyncDeal& deal);
    void remove(const SyncDeal& deal);
    // Moves the deal to a stage with its dates; "Moved …" is confirmed only once stored.
    void moveDeal(const QString& dealId, const QString& stage);
    void save(const RoyaltyEntry& line);
    void remove(const RoyaltyEntry& line);
    void save(const FileLink& link);
    void remove(const FileLink& link);
    void save(const Release& release);
    // The new release; none when its write failed ("No release was added." and the cause).
    std::optional<Release> newRelease();
    void addTrack(const QString& songId, const QString& releaseId);
    // Removing a track renumbers the release's other tracks, and moving one renumbers
    // the release, 1, 2, 3 … within each disc: each in one transaction (all or nothing)
    // with one notice. A track moved past the edge of its disc joins the neighbouring disc.
    void removeTrack(const ReleaseTrack& track);
    void moveTrack(const ReleaseTrack& track, int offset);

    // ---- Several records in one go ----
    // Runs `body` inside one immediate transaction. The body writes through the
    // StoreEdit it is handed (see there); when it returns, the transaction commits,
    // memory takes every change in the body's order and one notice covers them all.
    // When the body or a write throws, the transaction rolls back, memory and the
    // notices stay as they were, and the exception propagates (DBError for a failed
    // write). No toast is shown: the caller reports. Inside the body, an edit, a
    // single-record save or a single-record removal of the store joins this edit (a
    // failure of it then throws too); other operations must not be called there.
    void edit(const std::function<void(StoreEdit&)>& body);
    // For work that changes the catalogue in many short steps handed over from another thread
    // (a batch, its undo): the commits of the next `span` leave copying the journal into the
    // catalogue file to that work, which runs it on a connection of its own
    // (checkpointJournal()), so that no step waits here for the disk. Each step renews it;
    // once it runs out, the store's commits take the copying up again.
    void leaveCheckpointsFor(std::chrono::milliseconds span);
    // Any thread: copies what the journal of the catalogue at `dbPath` holds into the file, on
    // a connection of its own, without waiting for its readers or writers. A failure is left
    // to the next commit's own copying. `cutBack`: the journal is also cut back to nothing when
    // no other connection reads or writes it then; the copy then shuts out writers until it
    // ends, so only for a caller none of whose commits can come meanwhile.
    static void checkpointJournal(const QString& dbPath, bool cutBack = false);

    // ---- Deletion (the undo lives in bundles()) ----
    // Deletes the songs with every record that belongs to them (releases stay) in one
    // transaction, keeps them as a bundle on the undo stack (the newest 20 are kept) and
    // sends one notice naming the songs. A failure shows an error toast and changes
    // nothing.
    void deleteSongs(const QSet<QString>& songIds);
    // The same for a release with its track placements (the stack is not trimmed).
    void deleteRelease(Release release);

    // ---- Imports and restores, written off the main thread ----
    template <class R>
    using OwnedList = std::shared_ptr<RecordList<R>>;
    // A whole catalogue made off the main thread (lists, index, earnings), to take the
    // store's place in one step.
    struct Replacement {
        RecordTuple<OwnedList> lists;
        std::shared_ptr<CatalogIndex> index;  // none: built on its next read
        QHash<QString, double> earnings;
        // Where each record stands, made with the lists (one not made: on the first change).
        RecordTuple<RecordPositions> positions;
    };
    // What the store changed in memory while an import was written: the ids of the
    // records per type, or everything (a reload, a restore, another large import).
    struct ChangedSince {
        std::array<QSet<QString>, CatalogRecordTypes::size> ids;
        bool whole = false;
    };
    // An import in three steps, so that only the patching of memory runs on the main
    // thread: prepareImport() (main) notes where to write and, for a large bundle, the
    // catalogue as it is now; writeImport() (any thread) writes every record by
    // insert-or-replace in one transaction through a connection of its own, throwing
    // StoreError with nothing written (`notSaved`, then the cause), and merges a large bundle
    // into the lists noted; given a `lockWait`, it waits for another program's lock for as
    // long as that lasts (WriteLockWait::write) instead of failing;
    // adoptImport() (main) puts the records in memory like any edit, with one notice
    // naming the records written (a large bundle swaps in the merged catalogue, with a
    // notice for the whole catalogue that still names them). A record the store changed
    // meanwhile (a save, a delete) is taken from the database as it stands after both,
    // so memory and database agree on whichever came last.
    struct ImportTicket {
        QString database;
        DeletedBundle bundle;
        CatalogSnapshotPtr base;  // large bundles only
        QString currency;
        std::array<qint64, CatalogRecordTypes::size> rows{};  // per list, as the import began
        const StoreCheckpoints* checkpoints = nullptr;        // tests only
        std::shared_ptr<const ChangedSince> changed;          // kept up to date by the store
        const WriteLockWait::Wait* lockWait = nullptr;        // none: a lock fails the write
        // What a failed write says first: what failed, and that nothing changed.
        QString notSaved = QStringLiteral("The import couldn't be saved. Nothing was changed.");
    };
    struct WrittenImport {
        DeletedBundle bundle;
        std::shared_ptr<const ChangedSince> changed;
        std::optional<Replacement> merged;
        StoreChange notice;  // the kinds and ids of the records written
    };
    // Bundles of more records than this are merged off the main thread.
    static constexpr size_t patchLimit = 2000;
    ImportTicket prepareImport(DeletedBundle bundle);
    static WrittenImport writeImport(ImportTicket ticket);
    void adoptImport(WrittenImport written);

    // Every record, as a bundle labelled "catalog" (a store still loading takes its records in first).
    DeletedBundle everything() const;

signals:
    // Once per operation that changed memory; see StoreChange.
    void changed(const StoreChange& change);
    // An operation failed (and threw nothing): the error's user-readable text.
    void failed(const QString& message);
    // An operation ended with a word for the user; `canUndo` when "Undo" may undo it
    // (bundles().undoLastDelete()).
    void reported(const QString& message, bool canUndo);
    // Once, when the records read on the pool are in: after the notice for the whole catalogue.
    void loaded();
    // Once, instead, when they could not be read: the error's user-readable text (shown as an
    // error, like a first load that fails). A store that fell back to the temporary catalogue
    // sends the opening failure, and then loaded() for the temporary catalogue's records; so
    // does one whose file then fails its judgment (without a second loaded()).
    void loadFailed(const QString& reason);
    // The catalogue's file passed its judgment (judging()): writes are taken from now on.
    void judged();
    // The store works on another catalogue file: the user's in place of the temporary one,
    // or the temporary one in place of the user's whose records could not be read.
    // fallback() and folder() say which; the records came with a notice for the whole
    // catalogue. What belonged to the other catalogue (a selection, tag backups) goes.
    void catalogFileChanged();
    // What the catalogue's Backups folder holds changed (CatalogBackups::summary()): a
    // backup was made or pruned, a restore made its safety backup, or the store works on
    // another catalogue.
    void backupsChanged();

private:
    friend class StoreEdit;
    // The classes beside the store run its operations, write its rows and send its notices.
    friend class HealthCache;
    friend class SongEarnings;
    friend class RecordBundles;
    friend class CatalogBackups;
    // Send failed() with the error's user-readable text, and reported().
    void report(const std::exception& error);
    void notify(const QString& message, bool undo = false);
    struct Untrusted {
        QString name;  // the backup's own file name, for messages
    };
    class Operation;

    // Opens a copy of a backup for reading it: SQLite's defensive mode, no trusted
    // schema, a bounded amount of work, and checks before anything is written to it.
    CatalogStore(const QString& folder, const QString& fileName, const Untrusted& untrusted);
    void open(const QString& folder, const QString& fileName, const Untrusted* untrusted, Loading loading);
    // Reads the records of the database just opened, as `loading` says.
    void readRecords(Loading loading);
    // Gives the catalogue an identity (CatalogIdentity) when it has none (one an older version
    // made): only once it is judged whole. A failure leaves it without one, for the next start.
    void ensureIdentity();
    // The judgment of the user's file (judging()): started on the pool beside the reading of
    // its records, or made here at once (`loading` now); a file found whole is then given
    // what the start left to its first write (afterJudged()), one that is not falls back.
    void judge(Loading loading);
    void afterJudged();
    // Stops the judgment under way and waits for it to end; its result goes unheard.
    void dropJudgment();
    // The file was written whole again (a restore, an erase that replaced it): judged so.
    void wholeAgain();
    // When the judgment under way ended in a failure, or a backup found the file damaged
    // (`byBackup`): the temporary catalogue in the user's file's place (after its records
    // were taken in), with the signals that say so.
    void fallBackAfterJudging(const std::exception_ptr& failure, bool byBackup = false);
    // Whether a write may go into the file now: false (a failure sent, `whatFailed` first)
    // while it is judged or its records could not be read. requireWritable() throws it instead.
    bool mayWrite(const QString& whatFailed = {});
    void requireWritable();
    // The catalogue's database in `folder`, made if missing (createCatalogue()), with the main
    // connection's settings; waits up to `lockWait` for a lock another program holds. A file
    // that is there but emptied is refused (CatalogFile::Emptied), never made a new catalogue.
    // Nothing is written into a file that is there before it is judged whole: its schema is
    // widened only then, and its journal's close leaves the journal as it is until then
    // (SQLiteDB::leaveJournalOnClose()). `judged`, when given, says whether the file is whole as it stands: made here, or judged
    // here already because the opening had to write before its records could be read (an
    // older version's schema widened, journal files an earlier refused open left read-only).
    static std::unique_ptr<SQLiteDB> openDatabase(const QString& folder, const QString& fileName,
                                                  std::chrono::milliseconds lockWait,
                                                  const std::function<void()>& waiting = {}, bool* judged = nullptr);
    // Why the catalogue in `folder` could not be opened (or written), in plain words, read from the error
    // and from what the folder, the file and the journal files beside it allow.
    static Fallback fallbackFor(const QString& folder, const QString& path, const std::exception& error);
    // Makes a new catalogue file, its schema in it, named `fileName` in `folder` only once
    // it is whole; a file that appeared under that name meanwhile stays. Throws.
    static void createCatalogue(const QString& folder, const QString& fileName);
    // The new catalogue at `path`, open on `db`, when the Backups folder of `folder` holds
    // backups of other catalogues and the catalogue was just made (`made`: noted in it then)
    // or holds that note from an earlier start.
    static std::optional<StartedNew> startedBesideBackups(const QString& folder, const QString& path, SQLiteDB& db,
                                                          bool made);
    // A temporary catalogue in a folder of its own, used because of `why`. Throws when it
    // cannot be opened either.
    static Opened openTemporary(Fallback why);
    // Works on what was opened from now on (a connection it replaces is closed).
    void take(Opened&& opened);
    // When this store's first read of the user's records fails: the temporary catalogue in
    // its place, the user's file closed and left as it is. False when this store does not
    // fall back (it is the temporary catalogue already, or was opened directly) or the
    // temporary catalogue cannot be opened: the records then stay unreadable.
    bool fallBack(const std::exception& error);
    // The same for records that were read on the pool, with the signals that say so.
    bool fallBackAfterLoading(const std::exception_ptr& failure);
    // openOwnCatalog() with the records read already (by a restore into the user's file),
    // or read now when none.
    void openOwnCatalog(std::optional<Replacement> records);

    // ---- Memory (the rows are written already) ----
    template <class R>
    RecordList<R>& writable();
    CatalogIndex& writableIndex();
    template <class R>
    RecordPositions<R>& positions();
    // Replaces the record with its id in place, or appends it. By value: callers may
    // hand in a reference to one of the store's own records.
    template <class R>
    void place(R record);
    // Takes out the records at these slots; each other record stays where it is.
    template <class R>
    void eraseAt(const std::vector<RecordSlot>& at);
    template <class R>
    void eraseIds(const QSet<QString>& ids);
    // The song at `slot` goes before the first song.
    void moveSongToFront(RecordSlot slot);
    // The songs whose derived values a change of these records touches.
    template <class R>
    void collectAffected(const R& record, QSet<QString>& songs) const;
    // Books one change of a list: revision, notice (naming `songs` and the records'
    // `ids`), health and earnings of `songs`.
    template <class R>
    void changedList(const QSet<QString>& songs, const QSet<QString>& ids);
    // Reads the records on the pool; they are taken in when they arrive or at finishLoading().
    void startLoading();
    // Takes in the records still being read, waiting for them: every operation that writes,
    // or reads the whole catalogue for work that writes, calls it first. False when they
    // could not be read (nothing must be written then). Const for the readers that call
    // it: taking in what the database holds changes nothing the catalogue holds.
    bool joinLoad() const;
    // The same for operations that throw their failures: StoreError when unreadable.
    void requireRecords() const;
    // The same with the index and earnings made already; the old lists are let go of
    // off the main thread.
    void swapIn(Replacement&& replacement);
    // Every list of the catalogue at `path`, in the order memory keeps them; read
    // through `guarded` when given (a backup being restored), else each on a read
    // connection of its own, side by side; `checked`: every index is read too, beside
    // them (CatalogFile::requireIndexesReadable()), and a damaged one fails the reading as a
    // damaged table does. Once `stop` is asked to stop, the reading ends early and throws
    // (CatalogLoad::readAll()). Any thread.
    static CatalogLoad::Loaded readLists(SQLiteDB* guarded, const QString& path, bool checked = false,
                                         const std::stop_token& stop = {});
    // Whether this store's reads of its records read its indexes too: the user's catalogue
    // opened by openFiles(), which falls back when they cannot be read.
    bool checksIndexes() const { return fallsBackWhenUnreadable_; }
    static Replacement replacement(CatalogLoad::Loaded&& loaded, const QString& currency);
    // Builds the replacement's index from its lists.
    static void indexed(Replacement& made);
    // The lists of `base` with the bundle's records in them, as a load would order them,
    // with index and earnings. Lists the bundle has no records for are shared with `base`.
    static Replacement merged(const CatalogSnapshot& base, const DeletedBundle& bundle, const QString& currency);
    // Puts records already written into memory, one by one, like an edit.
    void patch(const DeletedBundle& bundle);
    // Puts the records with these ids into memory as the database holds them now (or
    // takes them out when it holds none).
    template <class R>
    void refreshFromDatabase(const QSet<QString>& ids);
    // Notes changes in every ChangedSince an import under way holds.
    template <class R>
    void noteChanged(const QSet<QString>& ids);
    void noteChangedWhole();
    // Inside an operation: the notice will name the whole catalogue.
    void changedWhole();
    void sendNotice();

    // Inside a transaction: every record of the bundle by insert-or-replace.
    // `tablesEmpty` says the tables hold no other rows (after an erase).
    void writeBundle(const DeletedBundle& bundle, bool tablesEmpty = false);
    // Runs a transaction that writes many rows (a bundle) with a page cache large
    // enough for all it touches, and returns the cache to its usual size afterwards.
    // It leaves the journal uncheckpointed: follow it with besideCheckpoint().
    void bulkTransaction(const std::function<void()>& block);
    static void bulkTransaction(SQLiteDB& db, const std::function<void()>& block);
    // Runs the work (the reload after a bulk write) while the journal is copied into
    // the database file.
    void besideCheckpoint(const std::function<void()>& work);
    // The page cache size: `bulk` for a transaction writing a whole catalogue.
    static void setPageCache(SQLiteDB& db, bool bulk);
    // The catalogue's tables and its meta table, made where missing.
    static void createSchema(SQLiteDB& db);
    // Whether createSchema() would find nothing to make (no table, column, index or meta row
    // missing): reads only.
    static bool schemaCurrent(SQLiteDB& db);
    // The page cache and sort threads of a connection the store works through.
    static void configureConnection(SQLiteDB& db);
    // Both: a connection to a file that may be written at once (a new one, a copy).
    static void prepareSchema(SQLiteDB& db);
    template <class R>
    static void writeRows(SQLiteDB& db, const std::vector<R>& rows, size_t existingRows);
    // Every record of the bundle; `rows` counts what each table holds already.
    static void writeBundle(SQLiteDB& db, const DeletedBundle& bundle,
                            const std::array<qint64, CatalogRecordTypes::size>& rows);

    template <class R>
    R prepared(const R& record) const;
    // Writes the row, then puts the record in memory. False (with an error toast) on failure:
    // `whatFailed` then comes before the cause ("No song was added."), when given.
    template <class R>
    bool persist(const R& record, const QString& whatFailed = {});
    template <class R>
    bool removeRow(const QString& id);

    RecordTuple<OwnedList> lists_;
    mutable RecordTuple<RecordPositions> positions_;
    // Of the imports being written; one no import holds any more is dropped.
    mutable std::vector<std::weak_ptr<ChangedSince>> changedSince_;
    qint64 revision_ = 0;

    mutable std::shared_ptr<CatalogIndex> index_;
    HealthCache health_;
    SongEarnings earnings_;
    RecordBundles bundles_;
    std::unique_ptr<CatalogBackups> backups_;
    std::optional<QString> openingFailure_;
    std::optional<Fallback> fallback_;
    std::optional<StartedNew> startedNew_;
    qint64 openedRevision_ = 0;  // the revision once the records were first read in
    // The records being read on the pool, until they are taken in.
    struct PendingLoad;
    std::shared_ptr<PendingLoad> pendingLoad_;
    // The judgment of the user's file running on the pool, until its result is taken in.
    struct PendingJudgment;
    std::shared_ptr<PendingJudgment> pendingJudgment_;
    bool recordsUnreadable_ = false;
    // Opened by openFiles() as the user's catalogue: one whose records cannot be read is
    // replaced by the temporary catalogue (fallBack()).
    bool fallsBackWhenUnreadable_ = false;
    // Where the file open stands with its judgment (judging()): whole, still to be judged, or
    // found damaged while no temporary catalogue could take its place (then its records count
    // as unreadable, and only what replaces the whole file, an erase or a restore, writes).
    enum class Judgment { whole, pending, damaged };
    Judgment judgment_ = Judgment::whole;
    // Damage the backups' checks found in the file, for noticeDamage().
    std::shared_ptr<FoundDamage> foundDamage_ = std::make_shared<FoundDamage>();

    // The notice being gathered by the operation under way.
    int operationDepth_ = 0;
    // Until then, another thread copies the journal into the file (leaveCheckpointsFor()).
    std::optional<std::chrono::steady_clock::time_point> checkpointsLeftUntil_;
    StoreChange pending_;
    bool pendingAny_ = false;
    StoreEdit* edit_ = nullptr;  // the edit whose body is running

    // The folder of the temporary catalogue this store is, removed after the database is closed.
    std::unique_ptr<TemporaryCatalogFolder> temporaryFolder_;
    std::unique_ptr<SQLiteDB> db_;
    QString folder_;
    bool untrusted_ = false;
    Clock clock_;
};
