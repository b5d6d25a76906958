#include "store/catalog_store.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <numeric>
#include <stop_token>

#include "model/file_status.h"
#include "platform/data_folder.h"
#include "platform/parallel.h"
#include "platform/temporary_catalog_folder.h"
#include "platform/work_stopped.h"
#include "store/backup_files.h"
#include "store/catalog_backups.h"
#include "store/catalog_file.h"
#include "store/catalog_load.h"
#include "store/catalog_store_operation.h"
#include "store/earnings.h"
#include "store/failure_text.h"
#include "store/pool_arrival.h"
#include "store/prefs.h"
#include "store/schema_version.h"
#include "store/sqlite_db.h"
#include "store/store_error.h"

const QString CatalogStore::appFolderName = QStringLiteral("Vorlix Cadenzo");

// Its stop is asked only as the store goes: a read stopped early is never taken in.
struct CatalogStore::PendingLoad : PoolArrival {
    std::optional<Replacement> made;
};

CatalogStore::CatalogStore(const QString& folder, const QString& fileName, HealthRules rules, QObject* parent)
    : CatalogStore(folder, fileName, std::move(rules), Loading::now, parent) {}

CatalogStore::CatalogStore(const QString& folder, const QString& fileName, HealthRules rules, Loading loading,
                           QObject* parent)
    : QObject(parent),
      health_(*this, std::move(rules)),
      earnings_(*this),
      bundles_(*this),
      backups_(std::make_unique<CatalogBackups>(*this)) {
    open(folder, fileName, nullptr, loading);
    // The earnings follow the reporting currency wherever it is changed.
    earnings_.followCurrency();
}

CatalogStore::CatalogStore(const QString& folder, const QString& fileName, const Untrusted& untrusted)
    : QObject(nullptr),
      health_(*this, {}),
      earnings_(*this),
      bundles_(*this),
      backups_(std::make_unique<CatalogBackups>(*this)) {
    open(folder, fileName, &untrusted, Loading::now);
}

CatalogStore::~CatalogStore() {
    // The database must not go while the read runs, nor the store before the read has
    // posted it its arrival (which then goes with the store). What it reads would go with the
    // store: it stops, so that a program that ends while its catalogue opens ends at once.
    if (pendingLoad_) {
        pendingLoad_->stop.request_stop();
        pendingLoad_->wait();
    }
    dropJudgment();
    stopBackgroundWork();
}

void CatalogStore::stopBackgroundWork() { health_.stop(); }

void CatalogStore::configureConnection(SQLiteDB& db) {
    setPageCache(db, false);
    // Helper threads for the sorts that build indexes after a bulk insert.
    db.exec("PRAGMA threads=4;");
}

void CatalogStore::prepareSchema(SQLiteDB& db) {
    configureConnection(db);
    createSchema(db);
}

bool CatalogStore::schemaCurrent(SQLiteDB& db) {
    bool current = db.scalarInt("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'meta';") > 0 &&
                   db.scalarInt("SELECT count(*) FROM meta NOT INDEXED WHERE key = 'schema_version';") > 0;
    forEachRecordType([&]<class R>() { current = current && db.tableCurrent<R>(); });
    return current;
}

void CatalogStore::createSchema(SQLiteDB& db) {
    forEachRecordType([&]<class R>() { db.createTable<R>(); });
    db.exec("CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT);");
    // Looked for in the table itself, not through its index: an index whose keys were damaged
    // would miss the row, and the catalogue would be written to before it is found damaged.
    db.exec("INSERT INTO meta (key, value) SELECT 'schema_version', '" + std::to_string(kCatalogSchemaVersion) +
            "' WHERE NOT EXISTS (SELECT 1 FROM meta NOT INDEXED WHERE key = 'schema_version');");
}

void CatalogStore::setPageCache(SQLiteDB& db, bool bulk) {
    // 64 MiB holds the working set of everyday changes. A bundle written as a whole
    // (an insert or a restore of a large catalogue) touches every page of the file;
    // with the smaller cache it spills pages to the journal mid-transaction and reads
    // them back to add index entries and to build the indexes. The limit is a ceiling:
    // pages are allocated only as they are used, and returning to the usual size
    // frees them.
    db.exec(bulk ? "PRAGMA cache_size=-1048576;" : "PRAGMA cache_size=-65536;");
}

void CatalogStore::releaseCache() {
    if (!db_) return;
    try {
        db_->exec("PRAGMA shrink_memory;");
    } catch (const std::exception&) {
        // Only memory: the cache stays as it was, and is trimmed as it is used.
    }
}

void CatalogStore::bulkTransaction(const std::function<void()>& block) { bulkTransaction(*db_, block); }

void CatalogStore::bulkTransaction(SQLiteDB& db, const std::function<void()>& block) {
    // No checkpoint at the commit either: copying the whole bundle from the journal
    // into the database file is left to the caller, which can run it beside other work.
    const auto restore = [&db] {
        setPageCache(db, false);
        db.exec("PRAGMA wal_autocheckpoint=1000;");
    };
    setPageCache(db, true);
    db.exec("PRAGMA wal_autocheckpoint=0;");
    try {
        db.transaction(block);
    } catch (...) {
        try {
            restore();
        } catch (...) {
            // The transaction's own error is what the caller needs to see.
        }
        throw;
    }
    restore();
}

void CatalogStore::besideCheckpoint(const std::function<void()>& work) {
    // The checkpoint runs on a connection of its own on the pool while the work (a
    // reload, which must stay on this thread) goes on: readers and a checkpoint do not
    // wait for each other in the write-ahead journal. A failed checkpoint is left to
    // the next commit's automatic one. This thread never waits for a checkpoint that has
    // not started: when every pool thread is busy (some waiting for this thread, say) it
    // takes the checkpoint itself once its work is done.
    struct Checkpoint {
        QString path;
        std::atomic<bool> taken{false};
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;

        void runIfNotTaken() {
            if (taken.exchange(true)) return;
            try {
                SQLiteDB(path).exec("PRAGMA wal_checkpoint(PASSIVE);");
            } catch (...) {
            }
            std::lock_guard lock(mutex);
            done = true;
            ended.notify_all();
        }
    };
    auto checkpoint = std::make_shared<Checkpoint>();
    checkpoint->path = db_->path();
    // Without a thread to be had, it is taken below, once the work is done.
    Parallel::tryDetach([checkpoint] { checkpoint->runIfNotTaken(); });
    struct WaitForIt {
        Checkpoint& c;
        ~WaitForIt() {
            c.runIfNotTaken();
            std::unique_lock lock(c.mutex);
            c.ended.wait(lock, [&] { return c.done; });
        }
    } wait{*checkpoint};
    work();
}

QString CatalogStore::defaultFolder() { return DataFolder::defaultFolder(); }

QString CatalogStore::dbPath() const { return db_->path(); }

void CatalogStore::setClock(Clock clock) { clock_ = std::move(clock); }

Date CatalogStore::now() const { return clock_ ? clock_() : Date::now(); }

// ---- Loading ----

void CatalogStore::reloadAll() {
    try {
        loadAll();
    } catch (const std::exception& error) {
        report(error);
    }
}

void CatalogStore::loadAll() {
    joinLoad();  // records still arriving must not replace the ones read now
    swapIn(replacement(readLists(untrusted_ ? db_.get() : nullptr, db_->path()), Prefs::currency()));
}

void CatalogStore::startLoading() {
    auto pending = std::make_shared<PendingLoad>();
    pendingLoad_ = pending;
    Parallel::detachOrRunHere([this, pending, path = db_->path(), currency = Prefs::currency(),
                               checked = checksIndexes()] {
        std::optional<Replacement> made;
        std::exception_ptr failure;
        try {
            const std::stop_token stop = pending->stop.get_token();
            CatalogLoad::Loaded lists = readLists(nullptr, path, checked, stop);
            if (stop.stop_requested()) throw WorkStopped();
            made = replacement(std::move(lists), currency);
        } catch (...) {
            failure = std::current_exception();
        }
        pending->made = std::move(made);
        pending->failure = failure;
        // Taken in unless that happened already.
        pending->arrive(this, [this, arrived = pending.get()] {
            if (pendingLoad_.get() == arrived) finishLoading();
        });
    });
}

void CatalogStore::finishLoading() {
    if (!pendingLoad_) return;
    const std::shared_ptr<PendingLoad> pending = std::exchange(pendingLoad_, nullptr);
    pending->wait();
    std::optional<QString> failure;
    try {
        if (pending->failure) std::rethrow_exception(pending->failure);
        swapIn(std::move(*pending->made));
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!failure) {
        ensureIdentity();
        openedRevision_ = revision_;
        emit loaded();
        return;
    }
    if (fallBackAfterLoading(pending->failure)) return;
    recordsUnreadable_ = true;
    // Kept like the failure of a load in the constructor; a fallback's own reason
    // (noted when it was opened) comes first.
    if (!openingFailure_) openingFailure_ = failure;
    emit loadFailed(*failure);
}

bool CatalogStore::joinLoad() const {
    // The store is never created const: only the records' arrival is brought forward here.
    if (pendingLoad_) const_cast<CatalogStore*>(this)->finishLoading();
    return !recordsUnreadable_;
}

void CatalogStore::requireRecords() const {
    if (!joinLoad())
        throw StoreError(QStringLiteral("The catalog's records couldn't be read, so nothing was changed."));
}

CatalogLoad::Loaded CatalogStore::readLists(SQLiteDB* guarded, const QString& path, bool checked,
                                            const std::stop_token& stop) {
    // A backup being restored is read only through the guarded connection. Otherwise
    // the lists load on read connections of their own, side by side: the write-ahead
    // journal lets readers work together, and nothing writes meanwhile (the store is
    // the only writer, and it waits here).
    if (guarded) return CatalogLoad::Loaded{CatalogLoad::readAll(*guarded), {}};
    if (!checked) return CatalogLoad::readAll(path, stop);
    // Damaged pages the records do not lie on (an index's) fail no read, but they fail
    // later saves and every backup: every index is read too, beside the records, on a
    // connection of its own, in less time than they take. (SQLite's quick check, which
    // every backup runs, would slow the reading down by more than it takes itself.)
    CatalogLoad::Loaded loaded;
    Parallel::forEach(2, [&](std::size_t which) {
        if (which == 0)
            loaded = CatalogLoad::readAll(path, stop);
        else
            CatalogFile::requireIndexesReadable(path, stop);
    });
    return loaded;
}

CatalogStore::Replacement CatalogStore::replacement(CatalogLoad::Loaded&& loaded, const QString& currency) {
    Replacement made;
    forEachRecordType([&]<class R>() {
        made.lists.get<R>() = std::make_shared<RecordList<R>>(std::move(loaded.lists.get<R>()));
        made.positions.get<R>() = std::move(loaded.positions.get<R>());
    });
    // Independent of each other: side by side.
    Parallel::forEach(2, [&](std::size_t which) {
        if (which == 0)
            indexed(made);
        else
            made.earnings = Earnings::of(*made.lists.get<RoyaltyEntry>(), currency);
    });
    return made;
}

void CatalogStore::indexed(Replacement& made) {
    const auto& l = made.lists;
    made.index = std::make_shared<CatalogIndex>(*l.get<Song>(), *l.get<Credit>(), *l.get<Release>(),
                                                *l.get<ReleaseTrack>(), *l.get<SampleClearance>(), *l.get<SyncDeal>(),
                                                *l.get<RoyaltyEntry>(), *l.get<FileLink>());
}

void CatalogStore::swapIn(Replacement&& replacement) {
    Operation operation(*this);
    recordsUnreadable_ = false;  // a whole catalogue read (a restore, a reload) is written to again
    // What is let go of holds every record of the catalogue, its index and health:
    // freeing it takes a while, so it is freed on the pool.
    struct Old {
        RecordTuple<OwnedList> lists;
        std::shared_ptr<CatalogIndex> index;
        HealthCache::Dropped health;
        QHash<QString, double> earnings;
    };
    auto old = std::make_shared<Old>();
    forEachRecordType([&]<class R>() {
        old->lists.get<R>() = std::exchange(lists_.get<R>(), std::move(replacement.lists.get<R>()));
        positions_.get<R>() = std::move(replacement.positions.get<R>());
        ++revision_;
    });
    old->index = std::exchange(index_, std::move(replacement.index));
    old->health = health_.forget();
    old->earnings = earnings_.replace(std::move(replacement.earnings));
    Parallel::detachOrRunHere([old = std::move(old)]() mutable { old.reset(); });
    noteChangedWhole();
    changedWhole();
}

void CatalogStore::changedWhole() {
    pending_.all = true;
    pendingAny_ = true;
}

void CatalogStore::leaveCheckpointsFor(std::chrono::milliseconds span) {
    if (!db_) return;
    try {
        if (!checkpointsLeftUntil_) db_->exec("PRAGMA wal_autocheckpoint=0;");
        checkpointsLeftUntil_ = std::chrono::steady_clock::now() + span;
    } catch (const std::exception&) {
        // The commits go on copying the journal themselves.
    }
}

void CatalogStore::checkpointJournal(const QString& dbPath, bool cutBack) {
    try {
        // Never makes a catalogue that is not there (any more).
        SQLiteDB db(dbPath, SQLiteDB::Use::oneThread);
        if (!cutBack) {
            db.exec("PRAGMA wal_checkpoint(PASSIVE);");
            return;
        }
        // Waiting for no one either: with a reader or a writer about, it copies what it can,
        // as the plain copy does, and leaves the journal as it is.
        db.setBusyTimeout(std::chrono::milliseconds(0));
        db.exec("PRAGMA wal_checkpoint(TRUNCATE);");
    } catch (const std::exception&) {
        // Left to the next commit's own copying.
    }
}

void CatalogStore::sendNotice() {
    // The work that copied the journal meanwhile has gone quiet: the commits take it up again.
    if (checkpointsLeftUntil_ && std::chrono::steady_clock::now() >= *checkpointsLeftUntil_ && db_) {
        try {
            db_->exec("PRAGMA wal_autocheckpoint=1000;");
            checkpointsLeftUntil_.reset();
        } catch (const std::exception&) {
            // Tried again after the next change.
        }
    }
    if (!pendingAny_) return;
    StoreChange change = std::move(pending_);
    pending_ = StoreChange{};
    pendingAny_ = false;
    if (change.all) change.songIds.clear();
    change.revision = revision_;
    emit changed(change);
    // The ids of a large import are texts of their own, one per record: let go of on the pool.
    qsizetype named = 0;
    forEachRecordType([&]<class R>() { named += change.idsOf<R>().size(); });
    if (named > qsizetype(patchLimit))
        Parallel::detachOrRunHere(
            [held = std::make_shared<StoreChange>(std::move(change))]() mutable { held.reset(); });
}

// ---- Derived state ----

const CatalogIndex& CatalogStore::index() const {
    if (!index_)
        index_ = std::make_shared<CatalogIndex>(songs(), credits(), releases(), tracks(), samples(), syncDeals(),
                                                royalties(), files());
    return *index_;
}

CatalogSnapshotPtr CatalogStore::snapshot() const {
    joinLoad();
    index();
    RecordTuple<SharedList> lists;
    forEachRecordType([&]<class R>() { lists.get<R>() = lists_.get<R>(); });
    return CatalogSnapshotPtr(new CatalogSnapshot(std::move(lists), index_, earnings_.totals(), revision_));
}

DeletedBundle CatalogStore::everything() const {
    joinLoad();
    DeletedBundle bundle;
    forEachRecordType([&]<class R>() { bundle.list<R>() = list<R>().toVector(); });
    bundle.label = QStringLiteral("catalog");
    return bundle;
}

void CatalogStore::refreshFileStatus() {
    joinLoad();
    Operation operation(*this);
    FileStatus::shared().clear();
    health_.forget();
    changedWhole();
}

// ---- Failures and outcomes ----

void CatalogStore::report(const std::exception& error) { emit failed(errorText(error)); }

void CatalogStore::notify(const QString& message, bool undo) { emit reported(message, undo); }
