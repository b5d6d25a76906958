#include "store/catalog_store.h"

#include <sqlite3.h>

#include <QDir>
#include <algorithm>
#include <exception>
#include <numeric>
#include <thread>

#include "model/file_status.h"
#include "platform/data_folder.h"
#include "store/prefs.h"
#include "store/sqlite_db.h"
#include "store/store_error.h"

const QString CatalogStore::appFolderName = QStringLiteral("Vorlix Cadenzo");

// The eight lists of one load, held apart until every one of them has loaded.
struct CatalogStore::Loaded {
    std::vector<Song> songs;
    std::vector<Credit> credits;
    std::vector<Release> releases;
    std::vector<ReleaseTrack> tracks;
    std::vector<SampleClearance> samples;
    std::vector<SyncDeal> syncDeals;
    std::vector<RoyaltyEntry> royalties;
    std::vector<FileLink> files;
};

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

// Applies the defensive settings to a database that came from outside (a backup being
// restored): no writes to the schema through SQL, no functions with side effects in
// views and triggers, and an integrity check before it is touched.
void guardUntrusted(SQLiteDB& db, const QString& fileName) {
    {
        Statement probe = db.prepare("SELECT 1;");
        sqlite3* handle = sqlite3_db_handle(probe.get());
        sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    }
    db.exec("PRAGMA trusted_schema=OFF;");
    QStringList problems;
    Statement check = db.prepare("PRAGMA quick_check;");
    int rc;
    while ((rc = check.step()) == SQLITE_ROW) problems << check.columnText(0);
    if (rc != SQLITE_DONE) throw DBError::sql(db.errorMessage(), QStringLiteral("PRAGMA quick_check;"));
    if (problems != QStringList{QStringLiteral("ok")})
        throw StoreError(QStringLiteral("The backup “%1” is damaged (%2).")
                             .arg(fileName, problems.mid(0, 3).join(QStringLiteral("; "))));
}

}  // namespace

CatalogStore::CatalogStore(const QString& folder, const QString& fileName, HealthRules rules, QObject* parent)
    : QObject(parent), rules_(std::move(rules)) {
    open(folder, fileName, false);
}

CatalogStore::CatalogStore(const QString& folder, const QString& fileName, Untrusted) : QObject(nullptr) {
    open(folder, fileName, true);
}

CatalogStore::~CatalogStore() = default;

void CatalogStore::open(const QString& folder, const QString& fileName, bool untrusted) {
    folder_ = folder;
    untrusted_ = untrusted;
    if (!QDir().mkpath(folder)) throw StoreError(QStringLiteral("The folder “%1” could not be created.").arg(folder));
    db_ = std::make_unique<SQLiteDB>(QDir(folder).filePath(fileName));
    if (untrusted) guardUntrusted(*db_, fileName);
    setPageCache(false);
    // Helper threads for the sorts that build indexes after a bulk insert.
    db_->exec("PRAGMA threads=4;");
    db_->createTable<Song>();
    db_->createTable<Credit>();
    db_->createTable<Release>();
    db_->createTable<ReleaseTrack>();
    db_->createTable<SampleClearance>();
    db_->createTable<SyncDeal>();
    db_->createTable<RoyaltyEntry>();
    db_->createTable<FileLink>();
    db_->exec("CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT);");
    db_->exec("INSERT OR IGNORE INTO meta (key, value) VALUES ('schema_version', '1');");
    if (untrusted)
        loadAll();  // a backup that does not load must not be restored
    else
        reloadAll();
}

void CatalogStore::setPageCache(bool bulk) {
    // 64 MiB holds the working set of everyday changes. A bundle written as a whole
    // (an insert or a restore of a large catalogue) touches every page of the file;
    // with the smaller cache it spills pages to the journal mid-transaction and reads
    // them back to add index entries and to build the indexes. The limit is a ceiling:
    // pages are allocated only as they are used, and returning to the usual size
    // frees them.
    db_->exec(bulk ? "PRAGMA cache_size=-1048576;" : "PRAGMA cache_size=-65536;");
}

void CatalogStore::bulkTransaction(const std::function<void()>& block) {
    // No checkpoint at the commit either: copying the whole bundle from the journal
    // into the database file is left to the caller, which can run it beside other work.
    const auto restore = [this] {
        setPageCache(false);
        db_->exec("PRAGMA wal_autocheckpoint=1000;");
    };
    setPageCache(true);
    db_->exec("PRAGMA wal_autocheckpoint=0;");
    try {
        db_->transaction(block);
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
    // The checkpoint runs on a connection of its own while the work (a reload) goes
    // on: readers and a checkpoint do not wait for each other in the write-ahead
    // journal. A failed checkpoint is left to the next commit's automatic one.
    std::jthread checkpoint([path = db_->path()] {
        try {
            SQLiteDB(path).exec("PRAGMA wal_checkpoint(PASSIVE);");
        } catch (...) {
        }
    });
    work();  // the thread joins when this returns or throws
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
    rules_ = std::move(rules);
    health_.reset();
    catalogScore_.reset();
    emit changed();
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

void CatalogStore::loadAll() {
    Loaded loaded;
    const auto sortSongs = [&] {
        stableSortRecords(loaded.songs, [](const Song& s) { return -s.addedAt.secondsSince1970; });  // newest first
    };
    const auto sortCredits = [&] { stableSortRecords(loaded.credits, [](const Credit& c) { return c.sortIndex; }); };
    if (untrusted_) {
        // A backup being restored is read only through the guarded connection.
        loaded.songs = db_->all<Song>();
        loaded.credits = db_->all<Credit>();
        sortSongs();
        sortCredits();
    } else {
        // Songs and credits, the largest tables, load beside the others on read
        // connections of their own: the write-ahead journal lets readers work side by
        // side, and nothing writes meanwhile (the store is the only writer, and it
        // waits here). Both connections close before this returns.
        std::exception_ptr songsFailure, creditsFailure;
        const QString path = db_->path();
        std::thread songsReader([&] {
            try {
                loaded.songs = SQLiteDB(path).all<Song>();
                sortSongs();
            } catch (...) {
                songsFailure = std::current_exception();
            }
        });
        std::thread creditsReader([&] {
            try {
                loaded.credits = SQLiteDB(path).all<Credit>();
                sortCredits();
            } catch (...) {
                creditsFailure = std::current_exception();
            }
        });
        std::exception_ptr othersFailure;
        try {
            loadOthers(loaded);
        } catch (...) {
            othersFailure = std::current_exception();
        }
        songsReader.join();
        creditsReader.join();
        for (const std::exception_ptr& failure : {songsFailure, creditsFailure, othersFailure})
            if (failure) std::rethrow_exception(failure);
        assign(std::move(loaded));
        return;
    }
    loadOthers(loaded);
    assign(std::move(loaded));
}

void CatalogStore::loadOthers(Loaded& loaded) {
    loaded.releases = db_->all<Release>();
    loaded.tracks = db_->all<ReleaseTrack>();
    loaded.samples = db_->all<SampleClearance>();
    loaded.syncDeals = db_->all<SyncDeal>();
    loaded.royalties = db_->all<RoyaltyEntry>();
    loaded.files = db_->all<FileLink>();
}

void CatalogStore::assign(Loaded&& loaded) {
    songs_ = std::move(loaded.songs);
    listChanged(List::songs);
    credits_ = std::move(loaded.credits);
    listChanged(List::credits);
    releases_ = std::move(loaded.releases);
    listChanged(List::releases);
    tracks_ = std::move(loaded.tracks);
    listChanged(List::tracks);
    samples_ = std::move(loaded.samples);
    listChanged(List::samples);
    syncDeals_ = std::move(loaded.syncDeals);
    listChanged(List::syncDeals);
    royalties_ = std::move(loaded.royalties);
    listChanged(List::royalties);
    files_ = std::move(loaded.files);
    listChanged(List::files);
    recomputeEarnings();
}

// ---- Derived state ----

void CatalogStore::invalidate() {
    index_.reset();
    health_.reset();
    catalogScore_.reset();
    ++revision_;
}

void CatalogStore::listChanged(List list) {
    invalidate();
    switch (list) {
        case List::songs:
            emit songsChanged();
            break;
        case List::credits:
            emit creditsChanged();
            break;
        case List::releases:
            emit releasesChanged();
            break;
        case List::tracks:
            emit tracksChanged();
            break;
        case List::samples:
            emit samplesChanged();
            break;
        case List::syncDeals:
            emit syncDealsChanged();
            break;
        case List::royalties:
            emit royaltiesChanged();
            break;
        case List::files:
            emit filesChanged();
            break;
    }
    emit changed();
}

const CatalogIndex& CatalogStore::index() const {
    if (!index_) index_.emplace(songs_, credits_, releases_, tracks_, samples_, syncDeals_, royalties_, files_);
    return *index_;
}

const HealthBySong& CatalogStore::healthBySong() const {
    if (health_) return *health_;
    HealthBySong map;
    if (rules_.issuesOfAll) {
        map = rules_.issuesOfAll(*this);
    } else if (rules_.issues) {
        map.reserve(qsizetype(songs_.size()));
        for (const Song& song : songs_) map.insert(song.id, rules_.issues(song, *this));
    }
    health_ = std::move(map);
    return *health_;
}

HealthIssues CatalogStore::healthIssues(const QString& songId) const { return healthBySong().value(songId); }

int CatalogStore::healthScore(const QString& songId) const { return healthScoreOf(healthIssues(songId)); }

int CatalogStore::catalogHealthScore() const {
    if (catalogScore_) return *catalogScore_;
    int score = 100;
    if (!songs_.empty()) {
        const HealthBySong& health = healthBySong();
        qint64 total = 0;
        for (const Song& song : songs_) {
            const auto it = health.constFind(song.id);
            total += it == health.constEnd() ? 100 : healthScoreOf(*it);
        }
        score = int(total / qint64(songs_.size()));
    }
    catalogScore_ = score;
    return score;
}

void CatalogStore::refreshFileStatus() {
    FileStatus::shared().clear();
    health_.reset();
    catalogScore_.reset();
    emit changed();
}

void CatalogStore::recomputeEarnings() {
    const QString currency = Prefs::currency();
    QHash<QString, double> sums;
    sums.reserve(qsizetype(songs_.size()));
    for (const RoyaltyEntry& line : royalties_) {
        if (line.songId.isEmpty() || !Text::equal(line.currency, currency)) continue;
        sums[line.songId] += line.amount;
    }
    earnings_ = std::move(sums);
    emit earningsChanged();
    emit changed();
}

// ---- Toasts ----

void CatalogStore::setToast(std::optional<Toast> toast) {
    toast_ = std::move(toast);
    emit toastChanged();
    emit changed();
}

void CatalogStore::report(const std::exception& error) { setToast(Toast(errorText(error), true, false)); }

void CatalogStore::notify(const QString& message, bool undo) { setToast(Toast(message, false, undo)); }
