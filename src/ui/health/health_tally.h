#pragma once

#include <QSet>
#include <QString>
#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "model/record_id.h"
#include "store/health_cache.h"
#include "store/health_issue.h"
#include "ui/health/song_slots.h"

class CatalogStore;

// The health screen's figures and groups over the store's kept health results, taken once
// when the screen is shown and then patched from the songs each store notice names:
//
// - the issues of each severity over the whole catalogue (the tiles: a focus or a search
//   leaves them as they are);
// - one group per kind and severity with its songs in stored order (the problem cards: a
//   kind that is critical on some songs and a warning on others makes two groups, so that
//   a card's severity and its count name the same songs);
// - each song's score and issue counts (the song list).
//
// A focus level and a search text narrow the groups and the songs. A search tests the
// lower-cased song titles (made on the first search, then kept) and each distinct issue
// title once, not every issue. Main thread; reads the store when told to.
class HealthTally {
public:
    using Severity = HealthIssue::Severity;
    using Focus = std::optional<Severity>;
    // A song's slot in the catalogue: its place in the stored order (see RecordSlot).
    using Slot = std::int32_t;

    struct GroupKey {
        HealthKind kind = HealthKind::missingISRC;
        Severity severity = Severity::info;
        friend bool operator==(GroupKey, GroupKey) = default;
    };

    // Told about each song of a change as it is followed: before the tally changes it and
    // after (`present` is false for a song that left the catalogue).
    class Follower {
    public:
        virtual ~Follower() = default;
        virtual void songChanging(Slot slot) = 0;
        virtual void songChanged(Slot slot, bool present) = 0;
    };

    explicit HealthTally(const CatalogStore& store);

    // Takes every song anew (a whole-catalogue change, new results) under this filter.
    void reload(Focus focus = std::nullopt, const QString& query = {});
    // Whether the store's results were made anew since the last reload.
    bool stale() const;
    // Follows a change of these songs: added, changed or removed, their slots included (a
    // song can move to another slot).
    void update(const QSet<QString>& songIds, Follower& follower);

    // ---- Whole catalogue ----
    qsizetype issues(Severity severity) const { return issues_[size_t(severity)]; }
    qsizetype songCount() const { return songs_; }

    // ---- Filter ----
    // `query` as typed; it is lower-cased here. Both narrow groups and songs.
    void setFilter(Focus focus, const QString& query);
    const Focus& focus() const { return focus_; }
    const QString& query() const { return query_; }

    // ---- Groups ----
    // The groups with a song that passes, in card order: the more severe first, then the
    // one with more songs (a song has one issue of a kind), then by the kind's case name.
    std::vector<GroupKey> groups() const;
    bool groupBefore(GroupKey a, GroupKey b) const;
    // The songs of the group that pass, and the first `limit` of them in stored order.
    qsizetype passing(GroupKey key) const { return passing_[index(key)]; }
    std::vector<Slot> passingSongs(GroupKey key, qsizetype limit) const;
    // Whether any song passes the filter with an issue.
    bool anyPassing() const;
    // The groups a song is in.
    std::vector<GroupKey> groupsOf(Slot slot) const;

    // ---- Songs ----
    bool has(Slot slot) const;
    const RecordId& idOf(Slot slot) const;
    std::optional<Slot> slotOf(const QString& songId) const;
    // From every issue of the song, whatever the focus.
    int score(Slot slot) const;
    // The song's issues that pass the focus level (all without one), and those by severity.
    int shownCount(Slot slot) const;
    std::array<int, 3> shownCounts(Slot slot) const;
    // Whether the song list lists the song: it shows an issue (or `hidePerfect` is off),
    // and its stored title or one of its shown issues' titles holds the search text.
    bool listed(Slot slot, bool hidePerfect) const;
    // The song list's order: lowest score first, ties in stored order.
    bool songBefore(Slot a, Slot b) const;
    // The card order over given song counts (a list that re-places one card at a time
    // orders by the counts it was told).
    static bool groupBefore(GroupKey a, qsizetype songsOfA, GroupKey b, qsizetype songsOfB);
    // The listed songs in that order.
    std::vector<Slot> songList(bool hidePerfect) const;

private:
    struct Member {
        Slot slot;
        HealthCache::ShapeRef shape;
    };
    static constexpr size_t kGroups = size_t(kHealthKindCount) * 3;
    struct Row {
        RecordId id;                      // empty: no song at this slot
        std::bitset<kGroups> groups;      // the groups the song is in
        std::array<quint16, 3> counts{};  // issues of each severity
        bool titleMatch = false;          // the stored title holds the query
        bool issueMatch = false;          // a shown issue's title holds the query
        QString lowerTitle;               // the stored title lower-cased, from the first search
    };
    static constexpr int kPerfectScore = 100;
    static int scoreOf(const Row& r);
    static size_t index(GroupKey key) { return size_t(key.kind) * 3 + size_t(key.severity); }
    static GroupKey keyAt(size_t index) { return {HealthKind(index / 3), Severity(index % 3)}; }

    Row* row(Slot slot) { return rows_.find(slot); }
    const Row* row(Slot slot) const { return rows_.find(slot); }
    bool focusAllows(Severity severity) const { return !focus_ || *focus_ == severity; }
    bool shapeMatches(HealthCache::ShapeRef ref) const;
    bool passes(const Member& member, Severity severity) const;
    // Takes the song at the slot from the store into the rows and groups, or out of them.
    void take(Slot slot, const RecordId& songId);
    void drop(Slot slot);
    void matchSong(Slot slot, Row& row, std::span<const HealthCache::ShapeRef> shapes);
    void ensureLowerTitles();
    void refilter();

    const CatalogStore& store_;
    quint64 generation_ = 0;
    SongSlots<Row> rows_;
    qsizetype songs_ = 0;
    std::array<qsizetype, 3> issues_{};
    std::array<std::vector<Member>, kGroups> groups_;
    std::array<qsizetype, kGroups> passing_{};

    Focus focus_;
    QString query_;
    // Whether the rows hold their lower-cased titles (made on the first search).
    bool lowered_ = false;
    // Whether each shape's title holds the query: -1 not asked yet, else 0 or 1.
    mutable std::vector<std::int8_t> shapeMatch_;
};
