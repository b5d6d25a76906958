// Keeping the catalogue index in step with single changes of one list: what a full
// build would give for the list after the change, reached by touching only the
// entries of the changed records (records keep their slots, so nothing is renumbered).
#include <algorithm>

#include "model/catalog_index.h"
#include "model/catalog_index_grouping.h"
#include "model/code_check.h"

namespace {

using Positions = CatalogIndex::Positions;

// Inserts `slot` into a group kept sorted by (order key, slot).
template <class R>
void insertSorted(Positions& group, RecordSlot slot, const RecordList<R>& list) {
    using G = CatalogIndexGrouping::Of<R>;
    const R& record = list[slot];
    const auto goesBefore = [&](RecordSlot other) {
        const R& o = list[other];
        if (G::before(record, o)) return true;
        if (G::before(o, record)) return false;
        return slot < other;
    };
    qsizetype at = group.size();
    while (at > 0 && goesBefore(group[at - 1])) --at;
    group.insert(at, slot);
}

void removeFromGroup(SlotGroups& table, const RecordId& key, RecordSlot slot) {
    const RecordId canonical = key.canonical();
    if (!table.find(canonical)) return;
    SlotList& own = table[canonical];  // a shard shared with a copy is made this index's own here
    own.removeOne(slot);
    if (own.isEmpty()) table.remove(canonical);
}

void addOwner(IsrcOwners& owners, const Song& song) {
    if (!song.isrc.isEmpty()) owners[CompactText(CodeCheck::clean(song.isrc))].append(song.id);
}

void removeOwner(IsrcOwners& owners, const Song& song) {
    if (song.isrc.isEmpty()) return;
    const CompactText key(CodeCheck::clean(song.isrc));
    if (!owners.find(key)) return;
    IdList& ids = owners[key];
    ids.removeOne(song.id);
    if (ids.isEmpty()) owners.remove(key);
}

// Whether any track of the release still places the song on it.
bool stillOn(const CatalogIndex& index, const RecordList<ReleaseTrack>& tracks, const ReleaseTrack& gone) {
    const RecordId song = gone.songId.canonical();
    for (RecordSlot p : index.positionsOf<ReleaseTrack>(gone.releaseId))
        if (tracks[p].songId.canonical() == song) return true;
    return false;
}

void dropPlacement(CatalogIndex& index, const RecordList<ReleaseTrack>& tracks, const ReleaseTrack& gone) {
    if (stillOn(index, tracks, gone)) return;
    const RecordId song = gone.songId.canonical();
    if (!index.releaseIDsBySong.find(song)) return;
    IdSet& set = index.releaseIDsBySong[song];
    set.remove(gone.releaseId.canonical());
    if (set.isEmpty()) index.releaseIDsBySong.remove(song);
}

void addPlacement(CatalogIndex& index, const ReleaseTrack& track) {
    index.releaseIDsBySong[track.songId.canonical()].insert(track.releaseId.canonical());
}

// The position of an id after the record at `slot` left: none, unless another record
// of the list carries the same id and stood before the one removed (a later record
// wins, so the removed one was found only when it was the last).
template <class R>
void forgetPosition(ShardedHash<RecordId, RecordSlot>& positions, const R& removed, RecordSlot slot) {
    const RecordId key = removed.id.canonical();
    const RecordSlot* at = positions.find(key);
    if (at && *at == slot) positions.remove(key);
}

}  // namespace

template <class R>
void CatalogIndex::replaced(const RecordList<R>& list, RecordSlot slot, const R& before) {
    const R& after = list[slot];
    if constexpr (std::is_same_v<R, Song>) {
        if (CodeCheck::clean(before.isrc) != CodeCheck::clean(after.isrc) || before.id != after.id) {
            removeOwner(isrcOwners, before);
            addOwner(isrcOwners, after);
        }
    } else if constexpr (std::is_same_v<R, Release>) {
        // Same id: its position is unchanged.
    } else {
        using G = CatalogIndexGrouping::Of<R>;
        auto& table = this->*G::table;
        removeFromGroup(table, G::key(before), slot);
        insertSorted(table[G::key(after).canonical()], slot, list);
        if constexpr (std::is_same_v<R, ReleaseTrack>) {
            dropPlacement(*this, list, before);
            addPlacement(*this, after);
        }
    }
}

template <class R>
void CatalogIndex::added(const RecordList<R>& list, RecordSlot slot) {
    const R& record = list[slot];
    if constexpr (std::is_same_v<R, Song> || std::is_same_v<R, Release>) {
        auto& positions = std::is_same_v<R, Song> ? songPos : releasePos;
        // A later record with the same id wins: the new one, unless it went before the first.
        const RecordId key = record.id.canonical();
        const RecordSlot* at = positions.find(key);
        if (!at || *at < slot) positions.insert(key, slot);
        if constexpr (std::is_same_v<R, Song>) addOwner(isrcOwners, record);
    } else {
        using G = CatalogIndexGrouping::Of<R>;
        insertSorted((this->*G::table)[G::key(record).canonical()], slot, list);
        if constexpr (std::is_same_v<R, ReleaseTrack>) addPlacement(*this, record);
    }
}

template <class R>
void CatalogIndex::erased(const RecordList<R>& list, RecordSlot slot, const R& removed) {
    if constexpr (std::is_same_v<R, Song> || std::is_same_v<R, Release>) {
        forgetPosition(std::is_same_v<R, Song> ? songPos : releasePos, removed, slot);
        if constexpr (std::is_same_v<R, Song>) removeOwner(isrcOwners, removed);
    } else {
        using G = CatalogIndexGrouping::Of<R>;
        removeFromGroup(this->*G::table, G::key(removed), slot);
        if constexpr (std::is_same_v<R, ReleaseTrack>) dropPlacement(*this, list, removed);
    }
}

#define CADENZO_INDEX_PATCHES(R)                                                         \
    template void CatalogIndex::replaced<R>(const RecordList<R>&, RecordSlot, const R&); \
    template void CatalogIndex::added<R>(const RecordList<R>&, RecordSlot);              \
    template void CatalogIndex::erased<R>(const RecordList<R>&, RecordSlot, const R&);

CADENZO_INDEX_PATCHES(Song)
CADENZO_INDEX_PATCHES(Credit)
CADENZO_INDEX_PATCHES(Release)
CADENZO_INDEX_PATCHES(ReleaseTrack)
CADENZO_INDEX_PATCHES(SampleClearance)
CADENZO_INDEX_PATCHES(SyncDeal)
CADENZO_INDEX_PATCHES(RoyaltyEntry)
CADENZO_INDEX_PATCHES(FileLink)
