#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <optional>
#include <vector>

#include "model/record_set.h"

// The positions of records grouped by an id (the canonical form of a song or release
// id): a table from id to a slot, and the slots in one dense list, each holding up to
// eight positions inside itself. Renumbering after an erase is then one pass over
// contiguous memory rather than a walk through scattered allocations. A key is present
// only while its group holds a position. Copies share their data until one changes.
class PositionGroups {
public:
    using Positions = QVarLengthArray<qint32, 8>;  // a list holds fewer than 2^31 records

    qsizetype size() const { return slotOf_.size(); }
    bool isEmpty() const { return slotOf_.isEmpty(); }
    bool contains(const QString& key) const { return slotOf_.contains(key); }
    void reserve(qsizetype groups);

    // The group of a canonical key, or none.
    const Positions* find(const QString& key) const;
    // The group of a canonical key, made empty when missing.
    Positions& group(const QString& key);
    // Adds a whole group under a key that has none.
    void add(const QString& key, Positions positions);
    // Takes `pos` out of the key's group, and the key out when its group is empty.
    void remove(const QString& key, qsizetype pos);
    // Every position above `at.front()` moves down by the number of `at` (ascending,
    // positions erased from the list) below it.
    void closeGaps(const std::vector<qsizetype>& at);

    // Keys with their groups, in no particular order.
    QHash<QString, Positions> toHash() const;
    friend bool operator==(const PositionGroups& a, const PositionGroups& b) { return a.toHash() == b.toHash(); }

private:
    QHash<QString, qint32> slotOf_;
    QList<Positions> slots_;
    QList<qint32> free_;  // slots of groups that became empty
};

// The position of each record of a list by its canonical id, the positions kept in one
// dense list beside the table from id to slot, so that renumbering after an erase is
// one pass over contiguous memory. Copies share their data until one changes.
class PositionTable {
public:
    qsizetype size() const { return slotOf_.size(); }
    bool isEmpty() const { return slotOf_.isEmpty(); }
    bool contains(const QString& key) const { return slotOf_.contains(key); }
    void reserve(qsizetype keys);

    std::optional<qsizetype> find(const QString& key) const;
    // Sets the key's position (a later record with the same key replaces an earlier one).
    void insert(const QString& key, qsizetype pos);
    // Takes the key out when it stands at `pos`.
    void remove(const QString& key, qsizetype pos);
    // Every position moves down by the number of `at` (ascending, erased) below it.
    void closeGaps(const std::vector<qsizetype>& at);
    // The record at `from` moved to position 0 under `key`; those before it moved back by one.
    void movedToFront(const QString& key, qsizetype from);

    QHash<QString, qsizetype> toHash() const;
    friend bool operator==(const PositionTable& a, const PositionTable& b) { return a.toHash() == b.toHash(); }

private:
    QHash<QString, qint32> slotOf_;
    QList<qsizetype> positions_;
    QList<qint32> free_;  // slots of keys taken out
};

// The derived lookups of a whole catalogue: positions of songs and releases by id,
// the positions of each song's children in their display order, the tracks of each
// release in running order, the releases each song is on, and the songs sharing each
// ISRC. It holds positions into the record lists and ids, never copies of records, so
// every lookup that returns records takes the list the positions point into.
//
// Children are grouped by the id they carry, whether or not that song or release
// exists; a key is present only when some record has it. Keys are ids in their
// canonical form (Text::canonical); the accessors take care of that and answer an
// empty list, set or zero for a missing key.
//
// Built in one call from the eight lists; afterwards the owner of the lists keeps it
// in step record by record through the patch operations below, each told what changed
// in one list (the index does not keep the lists). Not thread-safe for writing; a
// const index is safe to read from any thread.
struct CatalogIndex {
    using Positions = PositionGroups::Positions;

    PositionTable songPos;
    PositionTable releasePos;
    PositionGroups credits;  // by sortIndex, then list order
    PositionGroups samples;
    PositionGroups syncDeals;
    PositionGroups royalties;  // periodEnd, newest first, then list order
    PositionGroups files;
    PositionGroups tracksByRelease;  // by disc, then track number, then list order
    QHash<QString, QSet<QString>> releaseIDsBySong;
    QHash<QString, QStringList> isrcOwners;  // cleaned ISRC → ids of the songs carrying it

    CatalogIndex() = default;
    CatalogIndex(const std::vector<Song>& songs, const std::vector<Credit>& credits,
                 const std::vector<Release>& releases, const std::vector<ReleaseTrack>& tracks,
                 const std::vector<SampleClearance>& samples, const std::vector<SyncDeal>& syncDeals,
                 const std::vector<RoyaltyEntry>& royalties, const std::vector<FileLink>& files);
    explicit CatalogIndex(const RecordSet& lists);

    std::optional<qsizetype> songPosition(const QString& songId) const;
    std::optional<qsizetype> releasePosition(const QString& releaseId) const;

    // The positions of the records of type R grouped under `key` (a song id; a release
    // id for tracks), in display order; empty when none.
    template <class R>
    const Positions& positionsOf(const QString& key) const;
    // Those records, copied out of `list` (the list the index describes).
    template <class R>
    QList<R> recordsOf(const QString& key, const std::vector<R>& list) const {
        QList<R> out;
        const Positions& at = positionsOf<R>(key);
        out.reserve(at.size());
        for (const auto p : at) out.append(list[size_t(p)]);
        return out;
    }

    QList<Credit> creditsOf(const QString& songId, const std::vector<Credit>& list) const {
        return recordsOf(songId, list);
    }
    QList<SampleClearance> samplesOf(const QString& songId, const std::vector<SampleClearance>& list) const {
        return recordsOf(songId, list);
    }
    QList<SyncDeal> syncDealsOf(const QString& songId, const std::vector<SyncDeal>& list) const {
        return recordsOf(songId, list);
    }
    QList<RoyaltyEntry> royaltiesOf(const QString& songId, const std::vector<RoyaltyEntry>& list) const {
        return recordsOf(songId, list);
    }
    QList<FileLink> filesOf(const QString& songId, const std::vector<FileLink>& list) const {
        return recordsOf(songId, list);
    }
    QList<ReleaseTrack> tracksOf(const QString& releaseId, const std::vector<ReleaseTrack>& list) const {
        return recordsOf(releaseId, list);
    }
    QSet<QString> releaseIDsOf(const QString& songId) const { return releaseIDsBySong.value(Text::canonical(songId)); }
    // Number of songs carrying this ISRC (compared in its cleaned form), and their ids.
    qsizetype isrcCount(const QString& isrc) const;
    QStringList isrcSongIds(const QString& isrc) const;

    // ---- Keeping the index in step with one list of records ----
    // `list` is always the list as it is after the change.

    // The record at `pos` was replaced; `before` is what it held.
    template <class R>
    void replaced(const std::vector<R>& list, qsizetype pos, const R& before);
    // A record was appended at the end of `list`.
    template <class R>
    void appended(const std::vector<R>& list);
    // The records `removed`, which stood at the ascending positions `at`, were erased.
    template <class R>
    void erased(const std::vector<R>& list, const std::vector<qsizetype>& at, const std::vector<R>& removed);
    // The song at `from` moved to the front; the songs before it moved back by one.
    void songMovedToFront(const std::vector<Song>& songs, qsizetype from);
};
