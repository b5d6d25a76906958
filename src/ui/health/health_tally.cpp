/*
 * Keeps, over the store's health cache, one row per song slot, one member list per
 * kind-and-severity group and a passing count per group, so the screen reads figures without
 * rescanning the catalogue. reload clears it all, takes every song in stored order and then
 * refilters. update sends each named song through drop and then take, between the follower's two
 * calls. take and drop keep songs_, issues_, groups_ and passing_ in step under the current
 * filter. The search state (query_, the lowered titles and the shapeMatch_ cache) is shared by
 * passes, matchSong and refilter.
 */
#include "ui/health/health_tally.h"

#include <QStringMatcher>
#include <algorithm>

#include "model/catalog_index.h"
#include "model/search_form.h"
#include "store/catalog_store.h"

namespace {

// Members of a group stand in slot order.
template <class Members>
auto firstAt(Members& members, std::int32_t slot) {
    // Finds the first member at or after the slot; this needs each group kept sorted by slot, and
    // it leaves one song's members together, which drop relies on.
    return std::lower_bound(members.begin(), members.end(), slot,
                            [](const auto& member, std::int32_t s) { return member.slot < s; });
}

}  // namespace

HealthTally::HealthTally(const CatalogStore& store) : store_(store) {}

bool HealthTally::stale() const { return generation_ != store_.health().generation(); }

// ---- Rows ----

bool HealthTally::has(Slot slot) const { return rows_.has(slot); }

const RecordId& HealthTally::idOf(Slot slot) const {
    // A static empty id lets a reference be returned for a slot with no row.
    static const RecordId none;
    const Row* r = row(slot);
    return r ? r->id : none;
}

std::optional<HealthTally::Slot> HealthTally::slotOf(const QString& songId) const {
    const std::optional<RecordSlot> at = store_.index().songPosition(songId);
    // A song the index places but the tally has not taken yet yields nothing.
    if (!at || !has(at->value)) return std::nullopt;
    return at->value;
}

// ---- Whole catalogue ----

void HealthTally::reload(Focus focus, const QString& query) {
    focus_ = focus;
    query_ = Text::searchForm(query);
    songs_ = 0;
    issues_ = {};
    for (auto& members : groups_) members.clear();
    // With lowered_ false, take skips lowerTitle during the reload, and refilter makes all titles
    // at once if a query is set.
    lowered_ = false;
    shapeMatch_.clear();
    generation_ = store_.health().generation();
    const RecordList<Song>& songs = store_.songs();
    rows_.reserveFor(songs);
    // Stored order means each take appends to its groups instead of searching.
    for (auto it = songs.begin(); it != songs.end(); ++it) take(it.slot().value, it->id);
    refilter();
}

void HealthTally::take(Slot slot, const RecordId& songId) {
    const HealthCache& health = store_.health();
    Row& r = rows_.place(slot);
    r.id = songId;
    const std::span<const HealthCache::ShapeRef> shapes = health.shapesAt(RecordSlot{slot}, songId);
    for (const HealthCache::ShapeRef ref : shapes) {
        const HealthCache::Shape& shape = health.shape(ref);
        const size_t g = index({shape.kind, shape.severity});
        r.groups.set(g);
        ++r.counts[size_t(shape.severity)];
        ++issues_[size_t(shape.severity)];
        auto& members = groups_[g];
        // Songs come in stored order when all are taken: then this is the end.
        auto at = members.empty() || members.back().slot < slot ? members.end() : firstAt(members, slot);
        members.insert(at, Member{slot, ref});
    }
    ++songs_;
    if (lowered_) r.lowerTitle = Text::searchForm(store_.songs()[RecordSlot{slot}].title);
    // The match flags must be set before passes runs below, because passes reads this row's
    // titleMatch.
    matchSong(slot, r, shapes);
    for (const HealthCache::ShapeRef ref : shapes) {
        const HealthCache::Shape& shape = health.shape(ref);
        if (passes(Member{slot, ref}, shape.severity)) ++passing_[index({shape.kind, shape.severity})];
    }
}

void HealthTally::drop(Slot slot) {
    Row* r = row(slot);
    // An unknown or empty slot is a no-op, so update can drop before it takes, even for a new
    // song.
    if (!r || r->id.isEmpty()) return;
    for (size_t g = 0; g < kGroups; ++g) {
        if (!r->groups.test(g)) continue;
        const Severity severity = keyAt(g).severity;
        auto& members = groups_[g];
        // Only members that pass under the current filter are subtracted, which matches how take
        // and refilter counted them.
        auto first = firstAt(members, slot);
        auto last = first;
        for (; last != members.end() && last->slot == slot; ++last)
            if (passes(*last, severity)) --passing_[g];
        members.erase(first, last);
    }
    for (size_t s = 0; s < 3; ++s) issues_[s] -= r->counts[s];
    *r = Row{};
    --songs_;
}

void HealthTally::update(const QSet<QString>& songIds, Follower& follower) {
    rows_.follow(
        store_, songIds,
        [&](Slot slot) {
            // The follower sees the slot before it is dropped and after, with present false for a
            // song that left.
            follower.songChanging(slot);
            drop(slot);
            follower.songChanged(slot, false);
        },
        [&](Slot slot, const Song& song) {
            follower.songChanging(slot);
            drop(slot);
            take(slot, song.id);
            follower.songChanged(slot, true);
        });
}

// ---- Filter ----

void HealthTally::setFilter(Focus focus, const QString& query) {
    const QString lower = Text::searchForm(query);
    // An unchanged filter returns early, so the shape cache survives.
    if (focus == focus_ && lower == query_) return;
    // Cached shape answers hold for one query only; a focus change alone keeps them.
    if (lower != query_) shapeMatch_.clear();
    focus_ = focus;
    query_ = lower;
    refilter();
}

bool HealthTally::shapeMatches(HealthCache::ShapeRef ref) const {
    if (query_.isEmpty()) return true;
    // The cache grows lazily to the cache's current shape count, with new entries at -1; a ref
    // still out of range counts as no match.
    if (ref >= shapeMatch_.size()) shapeMatch_.resize(size_t(store_.health().shapeCount()), -1);
    if (ref >= shapeMatch_.size()) return false;
    std::int8_t& known = shapeMatch_[ref];
    // Each distinct shape title is lower-cased and tested once per query, however many songs carry
    // it.
    if (known < 0) known = Text::searchForm(store_.health().shape(ref).title).contains(query_) ? 1 : 0;
    return known == 1;
}

bool HealthTally::passes(const Member& member, Severity severity) const {
    if (!focusAllows(severity)) return false;
    // A member passes when its severity is allowed and either its issue title or its song's title
    // holds the query.
    if (query_.isEmpty() || shapeMatches(member.shape)) return true;
    const Row* r = row(member.slot);
    return r && r->titleMatch;
}

void HealthTally::matchSong(Slot, Row& r, std::span<const HealthCache::ShapeRef> shapes) {
    r.titleMatch = false;
    r.issueMatch = false;
    if (query_.isEmpty()) return;
    r.titleMatch = r.lowerTitle.contains(query_);
    const HealthCache& health = store_.health();
    r.issueMatch = std::any_of(shapes.begin(), shapes.end(), [&](HealthCache::ShapeRef ref) {
        // issueMatch counts only the issues the focus shows, so a hidden severity's title cannot
        // list the song.
        return focusAllows(health.shape(ref).severity) && shapeMatches(ref);
    });
}

void HealthTally::ensureLowerTitles() {
    if (lowered_) return;
    const RecordList<Song>& songs = store_.songs();
    rows_.forEach([&](Slot slot, Row& r) { r.lowerTitle = Text::searchForm(songs[RecordSlot{slot}].title); });
    lowered_ = true;
}

void HealthTally::refilter() {
    if (!query_.isEmpty()) {
        ensureLowerTitles();
        const QStringMatcher matcher(query_);
        rows_.forEach([&](Slot, Row& r) {
            // One matcher is reused for every title instead of a search per row.
            r.titleMatch = matcher.indexIn(r.lowerTitle) >= 0;
            r.issueMatch = false;
        });
        // A song's shown issues are those of the groups the focus allows.
        for (size_t g = 0; g < kGroups; ++g) {
            if (!focusAllows(keyAt(g).severity)) continue;
            for (const Member& member : groups_[g])
                if (shapeMatches(member.shape)) row(member.slot)->issueMatch = true;
        }
    }
    for (size_t g = 0; g < kGroups; ++g) {
        const Severity severity = keyAt(g).severity;
        const auto& members = groups_[g];
        // Under a focus on warnings, every info and critical group gets 0; with no query every
        // member of an allowed group passes.
        if (!focusAllows(severity))
            passing_[g] = 0;
        else if (query_.isEmpty())
            passing_[g] = qsizetype(members.size());
        else
            passing_[g] = std::count_if(members.begin(), members.end(),
                                        [&](const Member& member) { return passes(member, severity); });
    }
}

// ---- Groups ----

std::vector<HealthTally::GroupKey> HealthTally::groups() const {
    std::vector<GroupKey> out;
    for (size_t g = 0; g < kGroups; ++g)
        if (passing_[g] > 0) out.push_back(keyAt(g));
    std::sort(out.begin(), out.end(), [this](GroupKey a, GroupKey b) { return groupBefore(a, b); });
    return out;
}

bool HealthTally::anyPassing() const {
    return std::any_of(passing_.begin(), passing_.end(), [](qsizetype n) { return n > 0; });
}

std::vector<HealthTally::GroupKey> HealthTally::groupsOf(Slot slot) const {
    std::vector<GroupKey> out;
    if (const Row* r = row(slot))
        for (size_t g = 0; g < kGroups; ++g)
            if (r->groups.test(g)) out.push_back(keyAt(g));
    return out;
}

bool HealthTally::groupBefore(GroupKey a, GroupKey b) const { return groupBefore(a, passing(a), b, passing(b)); }

bool HealthTally::groupBefore(GroupKey a, qsizetype songsOfA, GroupKey b, qsizetype songsOfB) {
    // The larger severity value comes first, then the group with more songs, and on a tie the
    // kind's name.
    if (a.severity != b.severity) return a.severity > b.severity;
    if (songsOfA != songsOfB) return songsOfA > songsOfB;
    return healthKindName(a.kind) < healthKindName(b.kind);
}

std::vector<HealthTally::Slot> HealthTally::passingSongs(GroupKey key, qsizetype limit) const {
    std::vector<Slot> out;
    for (const Member& member : groups_[index(key)]) {
        // The limit counts passing songs only, so a limit of 0 gives an empty list.
        if (qsizetype(out.size()) >= limit) break;
        if (passes(member, key.severity)) out.push_back(member.slot);
    }
    return out;
}

// ---- Songs ----

int HealthTally::score(Slot slot) const {
    const Row* r = row(slot);
    // A slot without a row scores as perfect.
    return r ? scoreOf(*r) : kPerfectScore;
}

int HealthTally::scoreOf(const Row& r) {
    int weight = 0;
    for (const Severity severity : {Severity::info, Severity::warning, Severity::critical})
        weight += r.counts[size_t(severity)] * HealthIssue::weight(severity);
    // Clamped at 0, so a song whose weighted issues total more than 100 scores 0 rather than a
    // negative number.
    return std::max(0, kPerfectScore - weight);
}

int HealthTally::shownCount(Slot slot) const {
    const Row* r = row(slot);
    if (!r) return 0;
    // A focus shows only that severity's count; without one, all three are summed.
    return focus_ ? r->counts[size_t(*focus_)] : r->counts[0] + r->counts[1] + r->counts[2];
}

std::array<int, 3> HealthTally::shownCounts(Slot slot) const {
    std::array<int, 3> out{};
    if (const Row* r = row(slot))
        for (size_t s = 0; s < 3; ++s)
            if (focusAllows(Severity(s))) out[s] = r->counts[s];
    return out;
}

bool HealthTally::listed(Slot slot, bool hidePerfect) const {
    const Row* r = row(slot);
    if (!r || r->id.isEmpty()) return false;
    // hidePerfect drops songs with no issue shown under the focus, which can include songs whose
    // score is below 100.
    if (hidePerfect && shownCount(slot) == 0) return false;
    return query_.isEmpty() || r->titleMatch || r->issueMatch;
}

bool HealthTally::songBefore(Slot a, Slot b) const {
    const int sa = score(a);
    const int sb = score(b);
    // Ties fall back to slot order, matching songList's stable buckets.
    return sa != sb ? sa < sb : a < b;
}

std::vector<HealthTally::Slot> HealthTally::songList(bool hidePerfect) const {
    // Scores run from 0 to 100 and the rows come in stored order: the list is the listed
    // songs bucketed by score, each score's songs in the order they came (a counting sort,
    // one score worked out per song instead of two per comparison).
    std::vector<Slot> listedSlots;
    std::vector<std::uint8_t> scores;
    // It is indexed by score plus one, so after the prefix sums start[s] is where score s begins.
    std::array<size_t, kPerfectScore + 2> start{};
    rows_.forEach([&](Slot slot, const Row& r) {
        if (!listed(slot, hidePerfect)) return;
        const int score = scoreOf(r);
        listedSlots.push_back(slot);
        scores.push_back(std::uint8_t(score));
        ++start[size_t(score) + 1];
    });
    // Scores 40, 100 and 40 give start[41] = 2 and start[101] = 1; the prefix sums make start[40]
    // = 0 and start[100] = 2.
    for (size_t s = 1; s < start.size(); ++s) start[s] += start[s - 1];
    std::vector<Slot> out(listedSlots.size());
    // Continuing that example, the first 40 goes to out[0], the 100 to out[2] and the second 40 to
    // out[1], so order within a score is kept.
    for (size_t i = 0; i < listedSlots.size(); ++i) out[start[scores[i]]++] = listedSlots[i];
    return out;
}
