#include "store/catalog_store.h"

#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>

#include "model/file_status.h"
#include "platform/data_folder.h"
#include "platform/parallel.h"
#include "store/catalog_store_operation.h"
#include "store/earnings.h"
#include "store/prefs.h"
#include "store/sqlite_db.h"
#include "store/store_error.h"

const QString CatalogStore::appFolderName = QStringLiteral("Vorlix Cadenzo");

namespace {

// A stable sort by a number key that moves each record about once, in place: the keys
// are sorted beside their positions (compact, so the sort stays in cache) and the
// records then moved along the cycles of that permutation. Records are large; a merge
// sort would move them log n times, and a sorted copy would need a second array.
template <class T, class Key>
void stableSortRecords(std::vector<T>& records, Key key) {
    using K = decltype(key(records.front()));
    if (records.size() < 2) return;
    std::vector<std::pair<K, size_t>> order;
    order.reserve(records.size());
    bool sorted = true;
    for (size_t i = 0; i < records.size(); ++i) {
        order.emplace_back(key(records[i]), i);
        if (i > 0 && order[i].first < order[i - 1].first) sorted = false;
    }
    if (sorted) return;
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // order[i].second is the record that belongs at position i.
    std::vector<bool> placed(records.size(), false);
    for (size_t start = 0; start < records.size(); ++start) {
        if (placed[start]) continue;
        placed[start] = true;
        if (order[start].second == start) continue;
        T held = std::move(records[start]);
        size_t at = start;
        for (size_t from = order[at].second; from != start; from = order[at].second) {
            records[at] = std::move(records[from]);
            placed[from] = true;
            at = from;
        }
        records[at] = std::move(held);
    }
}

// The songs' ids, read before the records: every load hands these texts out, so the
// songs and each record that belongs to one (hundreds of thousands of credits, lines
// and links) share one copy of each id instead of holding a copy each.
RecordRow::SharedTexts songIds(SQLiteDB& db) {
    RecordRow::SharedTexts ids;
    Statement st = db.prepare("SELECT id FROM songs WHERE id IS NOT NULL;");
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
        const int size = sqlite3_column_bytes(st.get(), 0);
        ids.insert(std::string_view(bytes, size_t(size)), QString::fromUtf8(bytes, size));
    }
    if (rc != SQLITE_DONE) throw DBError::sql(db.errorMessage(), QStringLiteral("SELECT id FROM songs;"));
    return ids;
}

}  // namespace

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
    forEachRecordType([&]<class R>() { lists_.get<R>() = std::make_shared<std::vector<R>>(); });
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

RecordSet CatalogStore::readLists(SQLiteDB* guarded, const QString& path) {
    RecordSet loaded;
    RecordRow::SharedTexts ids;
    if (guarded) {
        ids = songIds(*guarded);
    } else {
        SQLiteDB reader(path);  // its cache goes with it
        ids = songIds(reader);
    }
    // One list from one connection: the songs share the ids read above, every record
    // that belongs to a song its song's id.
    const auto loadList = [&]<class R>(SQLiteDB& db) {
        if constexpr (std::is_same_v<R, Song>)
            loaded.get<R>() = db.all<R>(ids, QStringLiteral("id"));
        else if constexpr (belongsToSong<R>)
            loaded.get<R>() = db.all<R>(ids, QStringLiteral("songId"));
        else
            loaded.get<R>() = db.all<R>();
    };
    if (guarded) {
        // A backup being restored is read only through the guarded connection.
        forEachRecordType([&]<class R>() { loadList.template operator()<R>(*guarded); });
    } else {
        // Every list loads on a read connection of its own, side by side: the
        // write-ahead journal lets readers work together, and nothing writes meanwhile
        // (the store is the only writer, and it waits here). The connections, and the
        // pages they cached, are gone before this returns.
        std::vector<std::function<void()>> loads;
        forEachRecordType([&]<class R>() {
            loads.push_back([&] {
                SQLiteDB db(path);
                loadList.template operator()<R>(db);
            });
        });
        Parallel::forEach(loads.size(), [&](size_t i) { loads[i](); });
    }
    Parallel::forEach(2, [&](size_t task) {
        if (task == 0)
            sortAsLoaded(loaded.get<Song>());
        else
            sortAsLoaded(loaded.get<Credit>());
    });
    return loaded;
}

void CatalogStore::sortAsLoaded(std::vector<Song>& songs) {
    stableSortRecords(songs, [](const Song& s) { return -s.addedAt.secondsSince1970; });
}

void CatalogStore::sortAsLoaded(std::vector<Credit>& credits) {
    stableSortRecords(credits, [](const Credit& c) { return c.sortIndex; });
}

void CatalogStore::assign(RecordSet&& loaded) {
    Replacement replacement;
    forEachRecordType(
        [&]<class R>() { replacement.lists.get<R>() = std::make_shared<std::vector<R>>(std::move(loaded.get<R>())); });
    replacement.earnings = Earnings::of(*replacement.lists.get<RoyaltyEntry>(), Prefs::currency());
    swapIn(std::move(replacement));
}

CatalogStore::Replacement CatalogStore::replacement(RecordSet&& lists, const QString& currency) {
    Replacement made;
    forEachRecordType(
        [&]<class R>() { made.lists.get<R>() = std::make_shared<std::vector<R>>(std::move(lists.get<R>())); });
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
        std::optional<HealthBySong> health;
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

// Every song's issues and the sum of their scores. Every song gets an entry, so the
// total and the later per-song updates agree.
std::pair<HealthBySong, qint64> healthOfAll(const CatalogStore::HealthRules& rules, const CatalogReader& reader,
                                            const std::function<CatalogSnapshotPtr()>& snapshot,
                                            std::stop_token stop = {}) {
    HealthBySong map;
    if (rules.issuesOfAll) {
        map = rules.issuesOfAll(*snapshot(), stop);
    } else if (rules.issues) {
        map.reserve(qsizetype(reader.songs().size()));
        for (const Song& song : reader.songs()) {
            if (stop.stop_requested()) break;
            map.insert(song.id, rules.issues(song, reader));
        }
    }
    qint64 total = 0;
    for (const Song& song : reader.songs()) total += healthScoreOf(map[song.id]);
    return {std::move(map), total};
}

}  // namespace

void CatalogStore::buildHealth() const {
    auto [map, total] = healthOfAll(rules_, *this, [this] { return snapshot(); });
    health_ = std::move(map);
    healthDirty_.clear();
    scoreTotal_ = total;
    if (healthPass_) healthPass_->stale = true;  // its results would only repeat these
    healthPass_.reset();
}

void CatalogStore::forgetHealth() {
    health_.reset();
    healthDirty_.clear();
    if (healthPass_) healthPass_->stale = true;
}

void CatalogStore::warmHealth() const {
    if (health_ || (healthPass_ && !healthPass_->stale) || (!rules_.issues && !rules_.issuesOfAll)) return;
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

void CatalogStore::adoptHealth(const std::shared_ptr<HealthPass>& pass, HealthBySong map, qint64 total) const {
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

void CatalogStore::settleHealth() const {
    if (healthDirty_.isEmpty()) return;
    if (!rules_.issues) {
        buildHealth();  // rules that only judge the whole catalogue at once
        return;
    }
    const QSet<QString> dirty = std::exchange(healthDirty_, {});
    for (const QString& id : dirty) {
        if (const auto it = health_->constFind(id); it != health_->constEnd()) {
            scoreTotal_ -= healthScoreOf(*it);
            health_->erase(it);
        }
        if (const std::optional<Song> song = this->song(id); song && song->id == id) {
            HealthIssues issues = rules_.issues(*song, *this);
            scoreTotal_ += healthScoreOf(issues);
            health_->insert(id, std::move(issues));
        }
    }
}

const HealthBySong& CatalogStore::healthBySong() const {
    if (!health_)
        buildHealth();
    else
        settleHealth();
    return *health_;
}

HealthIssues CatalogStore::healthIssues(const QString& songId) const {
    if (!health_ && rules_.issues) {
        const std::optional<Song> song = this->song(songId);
        return song && song->id == songId ? rules_.issues(*song, *this) : HealthIssues{};
    }
    return healthBySong().value(songId);
}

int CatalogStore::healthScore(const QString& songId) const { return healthScoreOf(healthIssues(songId)); }

int CatalogStore::catalogHealthScore() const {
    if (songs().empty()) return 100;
    healthBySong();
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
