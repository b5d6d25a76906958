// Keeping the catalogue index in step with single changes of one list: what a full
// build would give for the list after the change, reached by touching only the
// entries of the changed records (and, after an erase, renumbering later positions).
#include <algorithm>

#include "model/catalog_index.h"
#include "model/catalog_index_grouping.h"
#include "model/code_check.h"

namespace {

using Positions = CatalogIndex::Positions;

// Inserts `pos` into a group kept sorted by (order key, position).
template <class R>
void insertSorted(Positions& group, qsizetype pos, const std::vector<R>& list) {
    using P = Positions::value_type;
    using G = CatalogIndexGrouping::Of<R>;
    const R& record = list[size_t(pos)];
    const auto goesBefore = [&](qsizetype other) {
        const R& o = list[size_t(other)];
        if (G::before(record, o)) return true;
        if (G::before(o, record)) return false;
        return pos < other;
    };
    qsizetype at = group.size();
    while (at > 0 && goesBefore(group[at - 1])) --at;
    group.insert(at, P(pos));
}

void removeFromGroup(PositionGroups& table, const QString& key, qsizetype pos) {
    table.remove(Text::canonical(key), pos);
}

void addOwner(QHash<QString, QStringList>& owners, const Song& song) {
    if (!song.isrc.isEmpty()) owners[CodeCheck::clean(song.isrc)].append(song.id);
}

void removeOwner(QHash<QString, QStringList>& owners, const Song& song) {
    if (song.isrc.isEmpty()) return;
    const auto it = owners.find(CodeCheck::clean(song.isrc));
    if (it == owners.end()) return;
    it->removeOne(song.id);
    if (it->isEmpty()) owners.erase(it);
}

// Whether any track of the release still places the song on it.
bool stillOn(const CatalogIndex& index, const std::vector<ReleaseTrack>& tracks, const ReleaseTrack& gone) {
    const QString song = Text::canonical(gone.songId);
    for (qsizetype p : index.positionsOf<ReleaseTrack>(gone.releaseId))
        if (Text::canonical(tracks[size_t(p)].songId) == song) return true;
    return false;
}

void dropPlacement(CatalogIndex& index, const std::vector<ReleaseTrack>& tracks, const ReleaseTrack& gone) {
    if (stillOn(index, tracks, gone)) return;
    const auto it = index.releaseIDsBySong.find(Text::canonical(gone.songId));
    if (it == index.releaseIDsBySong.end()) return;
    it->remove(Text::canonical(gone.releaseId));
    if (it->isEmpty()) index.releaseIDsBySong.erase(it);
}

void addPlacement(CatalogIndex& index, const ReleaseTrack& track) {
    index.releaseIDsBySong[Text::canonical(track.songId)].insert(Text::canonical(track.releaseId));
}

}  // namespace

template <class R>
void CatalogIndex::replaced(const std::vector<R>& list, qsizetype pos, const R& before) {
    const R& after = list[size_t(pos)];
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
        removeFromGroup(table, G::key(before), pos);
        insertSorted(table.group(Text::canonical(G::key(after))), pos, list);
        if constexpr (std::is_same_v<R, ReleaseTrack>) {
            dropPlacement(*this, list, before);
            addPlacement(*this, after);
        }
    }
}

template <class R>
void CatalogIndex::appended(const std::vector<R>& list) {
    const qsizetype pos = qsizetype(list.size()) - 1;
    const R& record = list.back();
    if constexpr (std::is_same_v<R, Song>) {
        songPos.insert(Text::canonical(record.id), pos);
        addOwner(isrcOwners, record);
    } else if constexpr (std::is_same_v<R, Release>) {
        releasePos.insert(Text::canonical(record.id), pos);
    } else {
        using G = CatalogIndexGrouping::Of<R>;
        insertSorted((this->*G::table).group(Text::canonical(G::key(record))), pos, list);
        if constexpr (std::is_same_v<R, ReleaseTrack>) addPlacement(*this, record);
    }
}

template <class R>
void CatalogIndex::erased(const std::vector<R>& list, const std::vector<qsizetype>& at, const std::vector<R>& removed) {
    if (at.empty()) return;
    // Every later position moves down; nothing to renumber when the tail was removed.
    const bool tail = at.front() >= qsizetype(list.size());
    if constexpr (std::is_same_v<R, Song> || std::is_same_v<R, Release>) {
        auto& positions = std::is_same_v<R, Song> ? songPos : releasePos;
        for (size_t i = 0; i < removed.size(); ++i) {
            positions.remove(Text::canonical(removed[i].id), at[i]);
            if constexpr (std::is_same_v<R, Song>) removeOwner(isrcOwners, removed[i]);
        }
        if (!tail) positions.closeGaps(at);
    } else {
        using G = CatalogIndexGrouping::Of<R>;
        auto& table = this->*G::table;
        for (size_t i = 0; i < removed.size(); ++i) removeFromGroup(table, G::key(removed[i]), at[i]);
        if (!tail) table.closeGaps(at);
        if constexpr (std::is_same_v<R, ReleaseTrack>)
            for (const ReleaseTrack& gone : removed) dropPlacement(*this, list, gone);
    }
}

void CatalogIndex::songMovedToFront(const std::vector<Song>& songs, qsizetype from) {
    songPos.movedToFront(Text::canonical(songs.front().id), from);
}

#define CADENZO_INDEX_PATCHES(R)                                                         \
    template void CatalogIndex::replaced<R>(const std::vector<R>&, qsizetype, const R&); \
    template void CatalogIndex::appended<R>(const std::vector<R>&);                      \
    template void CatalogIndex::erased<R>(const std::vector<R>&, const std::vector<qsizetype>&, const std::vector<R>&);

CADENZO_INDEX_PATCHES(Song)
CADENZO_INDEX_PATCHES(Credit)
CADENZO_INDEX_PATCHES(Release)
CADENZO_INDEX_PATCHES(ReleaseTrack)
CADENZO_INDEX_PATCHES(SampleClearance)
CADENZO_INDEX_PATCHES(SyncDeal)
CADENZO_INDEX_PATCHES(RoyaltyEntry)
CADENZO_INDEX_PATCHES(FileLink)
