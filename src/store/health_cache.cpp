#include "store/health_cache.h"

#include <QPointer>

#include "store/catalog_store.h"
#include "store/catalog_store_operation.h"

namespace {

// Every song's health summary and the sum of their scores. Every song gets an entry,
// so the total and the later per-song updates agree.
std::pair<HealthSummaries, qint64> healthOfAll(const HealthCache::Rules& rules, const CatalogReader& reader,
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

HealthCache::HealthCache(CatalogStore& store, Rules rules) : store_(store), rules_(std::move(rules)) {}

HealthCache::~HealthCache() { stop(); }

void HealthCache::stop() { background_.stopAndWait(); }

void HealthCache::setRules(Rules rules) {
    CatalogStore::Operation operation(store_);
    rules_ = std::move(rules);
    forget();
    store_.changedWhole();
}

void HealthCache::songsChanged(const QSet<QString>& songIds) {
    if (summaries_)
        dirty_.unite(songIds);
    else if (pass_)
        pass_->changed.unite(songIds);
}

void HealthCache::build() const {
    auto [map, total] = healthOfAll(rules_, store_, [this] { return store_.snapshot(); });
    summaries_ = std::move(map);
    dirty_.clear();
    shownIssues_.clear();
    scoreTotal_ = total;
    if (pass_) pass_->stale = true;  // its results would only repeat these
    pass_.reset();
}

HealthCache::Dropped HealthCache::forget() {
    Dropped dropped{std::exchange(summaries_, std::nullopt), std::exchange(shownIssues_, {})};
    dirty_.clear();
    if (pass_) pass_->stale = true;
    return dropped;
}

void HealthCache::warm() const {
    if (summaries_ || (pass_ && !pass_->stale) || (!rules_.issues && !rules_.issuesOfAll && !rules_.summariesOfAll))
        return;
    auto pass = std::make_shared<Pass>();
    pass_ = pass;
    QPointer<const HealthCache> self(this);
    // The cache stops the pass and waits for it before it goes, so it is alive while
    // the pass runs.
    background_.detach([self, pass, rules = rules_, snap = store_.snapshot()](std::stop_token stop) mutable {
        auto [map, total] = healthOfAll(
            rules, *snap, [snap] { return snap; }, stop);
        if (stop.stop_requested()) return;
        QMetaObject::invokeMethod(
            const_cast<HealthCache*>(self.data()),
            [self, pass, map = std::move(map), total]() mutable {
                if (self) self->adopt(pass, std::move(map), total);
            },
            Qt::QueuedConnection);
    });
}

void HealthCache::adopt(const std::shared_ptr<Pass>& pass, HealthSummaries map, qint64 total) const {
    if (pass != pass_) return;  // superseded by a pass of its own or a full build
    pass_.reset();
    if (pass->stale) {
        warm();
        return;
    }
    summaries_ = std::move(map);
    scoreTotal_ = total;
    dirty_ = pass->changed;  // settled on the next read, song by song
    emit const_cast<HealthCache*>(this)->changed();
}

HealthIssues HealthCache::issuesNow(const QString& songId) const {
    const std::optional<Song> song = store_.song(songId);
    return song && song->id == songId ? rules_.issues(*song, store_) : HealthIssues{};
}

void HealthCache::keepShown(const RecordId& songId, const HealthIssues& issues) const {
    if (shownIssues_.size() >= kShownKept) shownIssues_.clear();
    shownIssues_.insert(songId, issues);
}

void HealthCache::settle() const {
    if (dirty_.isEmpty()) return;
    if (!rules_.issues) {
        build();  // rules that only judge the whole catalogue at once
        return;
    }
    const QSet<QString> dirty = std::exchange(dirty_, {});
    for (const QString& id : dirty) {
        const RecordId key(id);
        if (const auto it = summaries_->constFind(key); it != summaries_->constEnd()) {
            scoreTotal_ -= it->score();
            summaries_->erase(it);
        }
        shownIssues_.remove(key);
        if (const std::optional<Song> song = store_.song(id); song && song->id == id) {
            const HealthIssues issues = rules_.issues(*song, store_);
            const HealthSummary summary = HealthSummary::of(issues);
            scoreTotal_ += summary.score();
            summaries_->insert(key, summary);
            keepShown(key, issues);  // the issues of a song just changed are the likeliest to be shown
        }
    }
}

const HealthSummaries& HealthCache::summaries() const {
    if (!summaries_)
        build();
    else
        settle();
    return *summaries_;
}

HealthSummary HealthCache::summary(const QString& songId) const {
    if (!summaries_ && rules_.issues) return HealthSummary::of(issuesNow(songId));
    return summaries().value(RecordId(songId));
}

HealthBySong HealthCache::bySong() const {
    HealthBySong all;
    if (rules_.issuesOfAll) return rules_.issuesOfAll(*store_.snapshot(), {});
    if (!rules_.issues) return all;
    all.reserve(qsizetype(store_.songs().size()));
    for (const Song& song : store_.songs()) all.insert(song.id, rules_.issues(song, store_));
    return all;
}

HealthIssues HealthCache::issues(const QString& songId) const {
    if (!rules_.issues) {
        const HealthBySong all = bySong();
        return all.value(songId);
    }
    if (!summaries_) return issuesNow(songId);  // no changes are followed yet: nothing to keep
    settle();
    const RecordId key(songId);
    if (const auto it = shownIssues_.constFind(key); it != shownIssues_.constEnd()) return *it;
    const HealthIssues found = issuesNow(songId);
    keepShown(key, found);
    return found;
}

int HealthCache::score(const QString& songId) const { return summary(songId).score(); }

int HealthCache::catalogScore() const {
    if (store_.songs().empty()) return 100;
    summaries();
    return int(scoreTotal_ / qint64(store_.songs().size()));
}
