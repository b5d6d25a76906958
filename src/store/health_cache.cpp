#include "store/health_cache.h"

#include <QVarLengthArray>
#include <cstdint>
#include <span>
#include <vector>

#include "model/catalog_index.h"
#include "store/catalog_store.h"
#include "store/catalog_store_operation.h"
#include "store/slot_vector.h"

size_t qHash(const HealthCache::Shape& shape, size_t seed = 0) {
    return qHashMulti(seed, int(shape.kind), int(shape.severity), int(shape.tab), shape.title);
}

// The kept results: for every song its summary, for every song with issues the refs of its
// shapes, and the table of distinct shapes. Issues of one kind mostly share their shape
// (the same title on every song), so the table stays small.
//
// The refs are kept by the song's slot in the catalogue, so that a pass over the songs in
// stored order reads them in order too, not by a lookup in a hash per song (at 100,000
// songs the lookups alone cost a screen tens of milliseconds).
struct HealthCache::Results {
    struct Kept {
        RecordId id;  // empty: no song with issues at this slot
        QVarLengthArray<ShapeRef, 8> refs;
    };

    HealthSummaries summaries;
    SlotVector<Kept> bySlot;
    QHash<RecordId, std::int32_t> slotOf;  // the slot of each song with issues
    std::vector<Shape> table;
    QHash<Shape, ShapeRef> index;
    qint64 scoreTotal = 0;

    void reserveFor(const RecordList<Song>& songs) {
        summaries.reserve(qsizetype(songs.size()));
        bySlot.reserveFor(songs);
    }
    std::span<const ShapeRef> refsAt(std::int32_t slot, const RecordId& songId) const {
        const Kept* kept = bySlot.find(slot);
        if (!kept || kept->id != songId) return {};
        return {kept->refs.constData(), size_t(kept->refs.size())};
    }

    // Keeps the song's results (replacing what was kept for it) and counts its score; the
    // song is at this slot now.
    void put(const RecordId& songId, RecordSlot slot, const HealthIssues& issues) {
        drop(songId);
        const HealthSummary summary = HealthSummary::of(issues);
        summaries.insert(songId, summary);
        scoreTotal += summary.score();
        if (issues.isEmpty()) return;
        Kept& kept = bySlot.place(slot.value);
        kept = Kept{songId, {}};  // a song that left this slot may be settled after
        for (const HealthIssue& issue : issues) kept.refs.append(intern(issue));
        slotOf.insert(songId, slot.value);
    }
    void drop(const RecordId& songId) {
        if (const auto it = summaries.constFind(songId); it != summaries.constEnd()) {
            scoreTotal -= it->score();
            summaries.erase(it);
        }
        if (const auto it = slotOf.constFind(songId); it != slotOf.constEnd()) {
            if (Kept* kept = bySlot.find(*it); kept && kept->id == songId) *kept = Kept{};
            slotOf.erase(it);
        }
    }

private:
    ShapeRef intern(const HealthIssue& issue) {
        Shape shape{issue.kind, issue.severity, issue.tab, issue.title};
        const auto found = index.constFind(shape);
        if (found != index.constEnd()) return *found;
        const auto ref = ShapeRef(table.size());
        index.insert(shape, ref);
        table.push_back(std::move(shape));
        return ref;
    }
};

// Every song's results. Every song gets a summary, so the total and the later per-song
// updates agree.
std::shared_ptr<HealthCache::Results> HealthCache::resultsOfAll(
    const Rules& rules, const CatalogReader& reader,
    const std::function<std::shared_ptr<const CatalogReader>()>& snapshot, std::stop_token stop) {
    auto results = std::make_shared<Results>();
    const RecordList<Song>& songs = reader.songs();
    results->reserveFor(songs);
    if (rules.issuesOfAll) {
        HealthBySong all = rules.issuesOfAll(*snapshot(), stop);
        if (stop.stop_requested()) return results;  // of no use, as the pass is
        for (auto it = songs.begin(); it != songs.end(); ++it) results->put(it->id, it.slot(), all.take(it->id));
    } else if (rules.issues) {
        for (auto it = songs.begin(); it != songs.end(); ++it) {
            if (stop.stop_requested()) break;
            results->put(it->id, it.slot(), rules.issues(*it, reader));
        }
    } else {
        for (auto it = songs.begin(); it != songs.end(); ++it) results->put(it->id, it.slot(), {});
    }
    return results;
}

namespace {

// How many songs' issues are kept for showing; past it the oldest are let go.
constexpr qsizetype kShownKept = 4096;

const HealthCache::Shape& noShape() {
    static const HealthCache::Shape none;
    return none;
}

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
    if (results_)
        dirty_.unite(songIds);
    else if (pass_)
        pass_->changed.unite(songIds);
}

void HealthCache::replaceResults(std::shared_ptr<Results> results) const {
    results_ = std::move(results);
    ++generation_;
}

void HealthCache::build() const {
    replaceResults(resultsOfAll(rules_, store_, [this] { return store_.snapshot(); }));
    dirty_.clear();
    shownIssues_.clear();
    if (pass_) pass_->stale = true;  // its results would only repeat these
    pass_.reset();
}

HealthCache::Dropped HealthCache::forget() {
    Dropped dropped{std::exchange(results_, nullptr), std::exchange(shownIssues_, {})};
    ++generation_;
    dirty_.clear();
    if (pass_) pass_->stale = true;
    return dropped;
}

void HealthCache::warm() const {
    if (results_ || (pass_ && !pass_->stale) || (!rules_.issues && !rules_.issuesOfAll)) return;
    auto pass = std::make_shared<Pass>();
    pass_ = pass;
    // The cache stops the pass and waits for it before it goes, so it is alive while
    // the pass runs; its results, not taken in by then, go with it.
    const bool started = background_.tryDetach(
        [this, post = calls_.poster(), pass, rules = rules_, snap = store_.snapshot()](std::stop_token stop) mutable {
            std::shared_ptr<Results> results = resultsOfAll(
                rules, *snap, [snap] { return snap; }, stop);
            if (stop.stop_requested()) return;
            post([this, pass, results = std::move(results)]() mutable { adopt(pass, std::move(results)); });
        });
    // Without a thread to be had there is no pass: the next warm() tries again, and a reader
    // meanwhile builds what it needs itself.
    if (!started) pass_.reset();
}

void HealthCache::adopt(const std::shared_ptr<Pass>& pass, std::shared_ptr<Results> results) const {
    if (pass != pass_) return;  // superseded by a pass of its own or a full build
    pass_.reset();
    if (pass->stale) {
        warm();
        return;
    }
    replaceResults(std::move(results));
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
        shownIssues_.remove(key);
        const std::optional<RecordSlot> slot = store_.index().songPosition(id);
        if (const std::optional<Song> song = store_.song(id); song && song->id == id && slot) {
            const HealthIssues issues = rules_.issues(*song, store_);
            results_->put(key, *slot, issues);
            keepShown(key, issues);  // the issues of a song just changed are the likeliest to be shown
        } else {
            results_->drop(key);
        }
    }
}

void HealthCache::settleNow() const {
    if (results_ && rules_.issues) settle();
}

const HealthCache::Results& HealthCache::settled() const {
    if (!results_)
        build();
    else
        settle();
    return *results_;
}

const HealthSummaries& HealthCache::summaries() const { return settled().summaries; }

HealthSummary HealthCache::summary(const QString& songId) const {
    if (!results_ && rules_.issues) return HealthSummary::of(issuesNow(songId));
    return summaries().value(RecordId(songId));
}

std::span<const HealthCache::ShapeRef> HealthCache::shapesOf(const RecordId& songId) const {
    const Results& results = settled();
    const auto it = results.slotOf.constFind(songId);
    return it == results.slotOf.constEnd() ? std::span<const ShapeRef>{} : results.refsAt(*it, songId);
}

std::span<const HealthCache::ShapeRef> HealthCache::shapesAt(RecordSlot slot, const RecordId& songId) const {
    return settled().refsAt(slot.value, songId);
}

const HealthCache::Shape& HealthCache::shape(ShapeRef ref) const {
    if (!results_ || ref >= results_->table.size()) return noShape();
    return results_->table[ref];
}

qsizetype HealthCache::shapeCount() const { return results_ ? qsizetype(results_->table.size()) : 0; }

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
    if (!results_) return issuesNow(songId);  // no changes are followed yet: nothing to keep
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
    return int(settled().scoreTotal / qint64(store_.songs().size()));
}
