#include "store/catalog_store.h"

#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <numeric>

#include "model/file_status.h"
#include "platform/data_folder.h"
#include "platform/parallel.h"
#include "store/catalog_load.h"
#include "store/catalog_store_operation.h"
#include "store/earnings.h"
#include "store/prefs.h"
#include "store/sqlite_db.h"
#include "store/store_error.h"

const QString CatalogStore::appFolderName = QStringLiteral("Vorlix Cadenzo");

CatalogStore::CatalogStore(const QString& folder, const QString& fileName, HealthRules rules, QObject* parent)
    : QObject(parent), rules_(std::move(rules)) {
    open(folder, fileName, nullptr);
    // The earnings follow the reporting currency wherever it is changed.
    connect(&Prefs::shared(), &Prefs::changed, this, [this](const QString& key) {
        if (key == QLatin1String(Prefs::currencyKey)) recomputeEarnings();
    });
}

CatalogStore::CatalogStore(const QString& folder, const QString& fileName, const Untrusted& untrusted)
    : QObject(nullptr) {
    open(folder, fileName, &untrusted);
}

CatalogStore::~CatalogStore() { stopBackgroundWork(); }

void CatalogStore::stopBackgroundWork() { background_.stopAndWait(); }

void CatalogStore::open(const QString& folder, const QString& fileName, const Untrusted* untrusted) {
    folder_ = folder;
    untrusted_ = untrusted != nullptr;
    forEachRecordType([&]<class R>() { lists_.get<R>() = std::make_shared<RecordList<R>>(); });
    if (!QDir().mkpath(folder)) throw StoreError(QStringLiteral("The folder “%1” could not be created.").arg(folder));
    db_ = std::make_unique<SQLiteDB>(QDir(folder).filePath(fileName));
    if (untrusted) guardUntrusted(*db_, untrusted->name);
    try {
        setPageCache(*db_, false);
        // Helper threads for the sorts that build indexes after a bulk insert.
        db_->exec("PRAGMA threads=4;");
        forEachRecordType([&]<class R>() { db_->createTable<R>(); });
        db_->exec("CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT);");
        db_->exec("INSERT OR IGNORE INTO meta (key, value) VALUES ('schema_version', '1');");
        Operation operation(*this);
        if (untrusted)
            loadAll();  // a backup that does not load must not be restored
        else
            reloadAll();
    } catch (const DBError&) {
        if (untrusted && db_->workLimitReached())
            throw StoreError(QStringLiteral("“%1” is not a catalog backup: reading it takes far more work than a "
                                            "catalog of its size needs.")
                                 .arg(untrusted->name));
        throw;
    }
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
    // the next commit's automatic one.
    struct Checkpoint {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
    };
    auto checkpoint = std::make_shared<Checkpoint>();
    Parallel::detach([checkpoint, path = db_->path()] {
        try {
            SQLiteDB(path).exec("PRAGMA wal_checkpoint(PASSIVE);");
        } catch (...) {
        }
        std::lock_guard lock(checkpoint->mutex);
        checkpoint->done = true;
        checkpoint->ended.notify_all();
    });
    struct WaitForIt {
        Checkpoint& c;
        ~WaitForIt() {
            std::unique_lock lock(c.mutex);
            c.ended.wait(lock, [&] { return c.done; });
        }
    } wait{*checkpoint};
    work();
}

QString CatalogStore::defaultFolder() { return DataFolder::defaultFolder(); }

std::unique_ptr<CatalogStore> CatalogStore::openOrFallback(const QString& folder, HealthRules rules) {
    try {
        return std::make_unique<CatalogStore>(folder, QStringLiteral("Cadenzo.sqlite"), rules);
    } catch (const std::exception& error) {
        const QString fallback = DataFolder::fallbackFolder();
        if (fallback.isEmpty()) throw StoreError(QStringLiteral("No private temporary folder is available."));
        auto store = std::make_unique<CatalogStore>(fallback, QStringLiteral("Cadenzo.sqlite"), std::move(rules));
        store->setToast(Toast(QStringLiteral("Couldn't open your catalog (") + errorText(error) +
                                  QStringLiteral("). Using a temporary catalog."),
                              true, false));
        return store;
    }
}

QString CatalogStore::dbPath() const { return db_->path(); }

QString CatalogStore::backupsFolder() const { return QDir(folder_).filePath(QStringLiteral("Backups")); }

void CatalogStore::setHealthRules(HealthRules rules) {
    Operation operation(*this);
    rules_ = std::move(rules);
    forgetHealth();
    pending_.all = true;
    pendingAny_ = true;
}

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

void CatalogStore::loadAll() { assign(readLists(untrusted_ ? db_.get() : nullptr, db_->path())); }

RecordTuple<RecordList> CatalogStore::readLists(SQLiteDB* guarded, const QString& path) {
    // A backup being restored is read only through the guarded connection. Otherwise
    // the lists load on read connections of their own, side by side: the write-ahead
    // journal lets readers work together, and nothing writes meanwhile (the store is
    // the only writer, and it waits here).
    return guarded ? CatalogLoad::readAll(*guarded) : CatalogLoad::readAll(path);
}

void CatalogStore::assign(RecordTuple<RecordList>&& loaded) {
    Replacement replacement;
    forEachRecordType(
        [&]<class R>() { replacement.lists.get<R>() = std::make_shared<RecordList<R>>(std::move(loaded.get<R>())); });
    replacement.earnings = Earnings::of(*replacement.lists.get<RoyaltyEntry>(), Prefs::currency());
    swapIn(std::move(replacement));
}

CatalogStore::Replacement CatalogStore::replacement(RecordTuple<RecordList>&& lists, const QString& currency) {
    Replacement made;
    forEachRecordType(
        [&]<class R>() { made.lists.get<R>() = std::make_shared<RecordList<R>>(std::move(lists.get<R>())); });
    made.earnings = Earnings::of(*made.lists.get<RoyaltyEntry>(), currency);
    indexed(made);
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
    // What is let go of holds every record of the catalogue, its index and health:
    // freeing it takes a while, so it is freed on the pool.
    struct Old {
        RecordTuple<OwnedList> lists;
        std::shared_ptr<CatalogIndex> index;
        std::optional<HealthSummaries> health;
        QHash<RecordId, HealthIssues> shown;
        QHash<QString, double> earnings;
    };
    auto old = std::make_shared<Old>();
    forEachRecordType([&]<class R>() {
        old->lists.get<R>() = std::exchange(lists_.get<R>(), std::move(replacement.lists.get<R>()));
        positions_.get<R>().clear();
        ++revision_;
    });
    old->index = std::exchange(index_, std::move(replacement.index));
    old->health = std::exchange(health_, std::nullopt);
    old->shown = std::exchange(shownIssues_, {});
    old->earnings = std::exchange(earnings_, std::move(replacement.earnings));
    Parallel::detach([old = std::move(old)]() mutable { old.reset(); });
    forgetHealth();
    pending_.all = true;
    pendingAny_ = true;
}

void CatalogStore::sendNotice() {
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
        Parallel::detach([held = std::make_shared<StoreChange>(std::move(change))]() mutable { held.reset(); });
}

// ---- Derived state ----

const CatalogIndex& CatalogStore::index() const {
    if (!index_)
        index_ = std::make_shared<CatalogIndex>(songs(), credits(), releases(), tracks(), samples(), syncDeals(),
                                                royalties(), files());
    return *index_;
}

CatalogSnapshotPtr CatalogStore::snapshot() const {
    index();
    RecordTuple<SharedList> lists;
    forEachRecordType([&]<class R>() { lists.get<R>() = lists_.get<R>(); });
    return CatalogSnapshotPtr(new CatalogSnapshot(std::move(lists), index_, earnings_, revision_));
}

namespace {

// Every song's health summary and the sum of their scores. Every song gets an entry,
// so the total and the later per-song updates agree.
std::pair<HealthSummaries, qint64> healthOfAll(const CatalogStore::HealthRules& rules, const CatalogReader& reader,
                                               const std::function<CatalogSnapshotPtr()>& snapshot,
                                               std::stop_token stop = {}) {
    HealthSummaries map;
    if (rules.summariesOfAll) {
        map = rules.summariesOfAll(*snapshot(), stop);
    } else if (rules.issuesOfAll) {
        const HealthBySong all = rules.issuesOfAll(*snapshot(), stop);
        map.reserve(all.size());
        for (auto it = all.cbegin(); it != all.cend(); ++it) map.insert(RecordId(it.key()), HealthSummary::of(*it));
    } else if (rules.issues) {
        map.reserve(qsizetype(reader.songs().size()));
        for (const Song& song : reader.songs()) {
            if (stop.stop_requested()) break;
            map.insert(song.id, HealthSummary::of(rules.issues(song, reader)));
        }
    }
    qint64 total = 0;
    for (const Song& song : reader.songs()) total += map[song.id].score();
    return {std::move(map), total};
}

// How many songs' issues are kept for showing; past it the oldest are let go.
constexpr qsizetype kShownKept = 4096;

}  // namespace

void CatalogStore::buildHealth() const {
    auto [map, total] = healthOfAll(rules_, *this, [this] { return snapshot(); });
    health_ = std::move(map);
    healthDirty_.clear();
    shownIssues_.clear();
    scoreTotal_ = total;
    if (healthPass_) healthPass_->stale = true;  // its results would only repeat these
    healthPass_.reset();
}

void CatalogStore::forgetHealth() {
    health_.reset();
    healthDirty_.clear();
    shownIssues_.clear();
    if (healthPass_) healthPass_->stale = true;
}

void CatalogStore::warmHealth() const {
    if (health_ || (healthPass_ && !healthPass_->stale) ||
        (!rules_.issues && !rules_.issuesOfAll && !rules_.summariesOfAll))
        return;
    auto pass = std::make_shared<HealthPass>();
    healthPass_ = pass;
    QPointer<const CatalogStore> self(this);
    // The store stops the pass and waits for it before it goes, so it is alive while
    // the pass runs.
    background_.detach([self, pass, rules = rules_, snap = snapshot()](std::stop_token stop) mutable {
        auto [map, total] = healthOfAll(
            rules, *snap, [snap] { return snap; }, stop);
        if (stop.stop_requested()) return;
        QMetaObject::invokeMethod(
            const_cast<CatalogStore*>(self.data()),
            [self, pass, map = std::move(map), total]() mutable {
                if (self) self->adoptHealth(pass, std::move(map), total);
            },
            Qt::QueuedConnection);
    });
}

void CatalogStore::adoptHealth(const std::shared_ptr<HealthPass>& pass, HealthSummaries map, qint64 total) const {
    if (pass != healthPass_) return;  // superseded by a pass of its own or a full build
    healthPass_.reset();
    if (pass->stale) {
        warmHealth();
        return;
    }
    health_ = std::move(map);
    scoreTotal_ = total;
    healthDirty_ = pass->changed;  // settled on the next read, song by song
    emit const_cast<CatalogStore*>(this)->healthChanged();
}

HealthIssues CatalogStore::issuesNow(const QString& songId) const {
    const std::optional<Song> song = this->song(songId);
    return song && song->id == songId ? rules_.issues(*song, *this) : HealthIssues{};
}

void CatalogStore::keepShown(const RecordId& songId, const HealthIssues& issues) const {
    if (shownIssues_.size() >= kShownKept) shownIssues_.clear();
    shownIssues_.insert(songId, issues);
}

void CatalogStore::settleHealth() const {
    if (healthDirty_.isEmpty()) return;
    if (!rules_.issues) {
        buildHealth();  // rules that only judge the whole catalogue at once
        return;
    }
    const QSet<QString> dirty = std::exchange(healthDirty_, {});
    for (const QString& id : dirty) {
        const RecordId key(id);
        if (const auto it = health_->constFind(key); it != health_->constEnd()) {
            scoreTotal_ -= it->score();
            health_->erase(it);
        }
        shownIssues_.remove(key);
        if (const std::optional<Song> song = this->song(id); song && song->id == id) {
            const HealthIssues issues = rules_.issues(*song, *this);
            const HealthSummary summary = HealthSummary::of(issues);
            scoreTotal_ += summary.score();
            health_->insert(key, summary);
            keepShown(key, issues);  // the issues of a song just changed are the likeliest to be shown
        }
    }
}

const HealthSummaries& CatalogStore::healthSummaries() const {
    if (!health_)
        buildHealth();
    else
        settleHealth();
    return *health_;
}

HealthSummary CatalogStore::healthSummary(const QString& songId) const {
    if (!health_ && rules_.issues) return HealthSummary::of(issuesNow(songId));
    return healthSummaries().value(RecordId(songId));
}

HealthBySong CatalogStore::healthBySong() const {
    HealthBySong all;
    if (rules_.issuesOfAll) return rules_.issuesOfAll(*snapshot(), {});
    if (!rules_.issues) return all;
    all.reserve(qsizetype(songs().size()));
    for (const Song& song : songs()) all.insert(song.id, rules_.issues(song, *this));
    return all;
}

HealthIssues CatalogStore::healthIssues(const QString& songId) const {
    if (!rules_.issues) {
        const HealthBySong all = healthBySong();
        return all.value(songId);
    }
    if (!health_) return issuesNow(songId);  // no changes are followed yet: nothing to keep
    settleHealth();
    const RecordId key(songId);
    if (const auto it = shownIssues_.constFind(key); it != shownIssues_.constEnd()) return *it;
    const HealthIssues issues = issuesNow(songId);
    keepShown(key, issues);
    return issues;
}

int CatalogStore::healthScore(const QString& songId) const { return healthSummary(songId).score(); }

int CatalogStore::catalogHealthScore() const {
    if (songs().empty()) return 100;
    healthSummaries();
    return int(scoreTotal_ / qint64(songs().size()));
}

void CatalogStore::refreshFileStatus() {
    Operation operation(*this);
    FileStatus::shared().clear();
    forgetHealth();
    pending_.all = true;
    pendingAny_ = true;
}

void CatalogStore::recomputeEarnings() {
    Operation operation(*this);
    earnings_ = Earnings::of(royalties(), Prefs::currency());
    ++revision_;
    pending_.all = true;
    pendingAny_ = true;
}

// ---- Toasts ----

void CatalogStore::setToast(std::optional<Toast> toast) {
    toast_ = std::move(toast);
    emit toastChanged();
}

void CatalogStore::report(const std::exception& error) { setToast(Toast(errorText(error), true, false)); }

void CatalogStore::notify(const QString& message, bool undo) { setToast(Toast(message, false, undo)); }
