// The store's lists in memory, once their rows are written: copy-on-write against
// snapshots, the identity lookup, and the index, health, earnings and notice kept in
// step record by record.
#include <atomic>
#include <cstddef>

#include "model/code_check.h"
#include "store/catalog_store.h"
#include "store/catalog_store_operation.h"

template <class R>
RecordList<R>& CatalogStore::writable() {
    // use_count() above 1 means a snapshot still holds this list.
    OwnedList<R>& list = lists_.get<R>();
    // A snapshot still reading the list keeps it; the store goes on with a copy that
    // shares every chunk, and copies a chunk when it writes it.
    if (list.use_count() > 1)
        list = std::make_shared<RecordList<R>>(*list);
    else
        std::atomic_thread_fence(std::memory_order_acquire);  // after the last reader let go
    return *list;
}

CatalogIndex& CatalogStore::writableIndex() {
    index();
    // The index is copied on the same rule as the lists.
    if (index_.use_count() > 1)
        index_ = std::make_shared<CatalogIndex>(*index_);  // the shards detach one by one as they change
    else
        std::atomic_thread_fence(std::memory_order_acquire);
    return *index_;
}

template <class R>
RecordPositions<R>& CatalogStore::positions() {
    // The table is built from the whole list on its first lookup. eraseAt and moveSongToFront
    // reach positions_ directly, so they never build it.
    RecordPositions<R>& table = positions_.get<R>();
    if (!table.built()) table.build(list<R>());
    return table;
}

template <class R>
void CatalogStore::collectAffected(const R& record, QSet<QString>& songs) const {
    // A release reaches each song with a track on it, found through the index. Every other kind
    // names one owning song, and owningSongId's result is dereferenced without a check.
    if constexpr (std::is_same_v<R, Release>) {
        for (RecordSlot p : index().positionsOf<ReleaseTrack>(record.id)) songs.insert(tracks()[p].songId);
    } else {
        songs.insert(*owningSongId(record));
    }
}

namespace {

// The songs sharing the song's ISRC (itself included), whose duplicate counts move
// when it comes, goes or changes its ISRC.
void addIsrcPeers(const CatalogIndex& index, const Song& song, QSet<QString>& songs) {
    if (song.isrc.isEmpty()) return;
    for (const QString& id : index.isrcSongIds(song.isrc)) songs.insert(id);
}

}  // namespace

template <class R>
void CatalogStore::place(R record) {
    RecordList<R>& list = writable<R>();
    CatalogIndex& idx = writableIndex();
    RecordPositions<R>& where = positions<R>();
    QSet<QString> affected;
    // A record is replaced when its id is already placed, and appended otherwise. On a replace,
    // the songs of both the old and the new record are affected, so a credit moved from song A to
    // song B notifies A and B.
    if (const auto found = where.find(list, record.id)) {
        const RecordSlot slot = *found;
        R before = std::exchange(list.writable(slot), record);  // `record` stays: collected below
        collectAffected(before, affected);
        // ISRCs are compared after CodeCheck::clean, so two spellings that clean alike do not
        // count as a move.
        const bool isrcMoved = [&] {
            if constexpr (std::is_same_v<R, Song>)
                return CodeCheck::clean(before.isrc) != CodeCheck::clean(record.isrc);
            else
                return false;
        }();
        // The old ISRC's peers are gathered before idx.replaced, and the new ISRC's peers after
        // it. Both groups' duplicate counts change.
        if constexpr (std::is_same_v<R, Song>)
            if (isrcMoved) addIsrcPeers(idx, before, affected);
        idx.replaced(list, slot, before);
        if constexpr (std::is_same_v<R, Song>)
            if (isrcMoved) addIsrcPeers(idx, record, affected);
    } else {
        const RecordSlot slot = list.append(record);
        where.added(record.id, slot);
        idx.added(list, slot);
        if constexpr (std::is_same_v<R, Song>) addIsrcPeers(idx, record, affected);
    }
    collectAffected(record, affected);
    changedList<R>(affected, {record.id});
}

template <class R>
void CatalogStore::eraseAt(const std::vector<RecordSlot>& at) {
    if (at.empty()) {
        // An empty removal still bumps revision_ and marks the kind in the pending notice.
        changedList<R>({}, {});  // a removal of nothing still counts as a change
        return;
    }
    RecordList<R>& list = writable<R>();
    CatalogIndex& idx = writableIndex();
    // Kept in step only once built: a removal has no need to build it (a whole-list pass).
    RecordPositions<R>& where = positions_.get<R>();
    QSet<QString> affected;
    QSet<QString> ids;
    ids.reserve(qsizetype(at.size()));
    for (RecordSlot slot : at) {
        // The record is moved out before list.erase, so its id and fields are still there for
        // positions, the index and the affected songs.
        const R removed = std::move(list.writable(slot));
        list.erase(slot);
        ids.insert(removed.id);
        where.removed(removed.id, slot);
        idx.erased(list, slot, removed);
        collectAffected(removed, affected);
        if constexpr (std::is_same_v<R, Song>) addIsrcPeers(idx, removed, affected);
    }
    changedList<R>(affected, ids);
}

template <class R>
void CatalogStore::eraseIds(const QSet<QString>& ids) {
    std::vector<RecordSlot> at;
    at.reserve(size_t(ids.size()));
    RecordPositions<R>& where = positions<R>();
    // Ids with no placed record are skipped. If none is found, eraseAt still counts a change.
    for (const QString& id : ids)
        if (const auto slot = where.find(list<R>(), id)) at.push_back(*slot);
    eraseAt<R>(at);
}

void CatalogStore::moveSongToFront(RecordSlot from) {
    RecordList<Song>& list = writable<Song>();
    CatalogIndex& idx = writableIndex();
    RecordPositions<Song>& where = positions_.get<Song>();
    // The song leaves its slot and is prepended. Its new slot is read back from the list because
    // `song` has been moved from. Only the song itself is named, since its ISRC is unchanged.
    Song song = std::move(list.writable(from));
    list.erase(from);
    where.removed(song.id, from);
    idx.erased(list, from, song);
    const QString id = song.id;
    const RecordSlot to = list.prepend(std::move(song));
    where.added(list[to].id, to);
    idx.added(list, to);
    changedList<Song>({id}, {id});
}

template <class R>
void CatalogStore::changedList(const QSet<QString>& songs, const QSet<QString>& ids) {
    // Changes add up in pending_ until it is sent: kinds OR together, and song and record ids
    // unite. Health is told of the affected songs, and earnings are refreshed only for royalty
    // entries.
    ++revision_;
    pending_.kinds |= recordKind<R>();
    pending_.songIds.unite(songs);
    pending_.ids(recordKind<R>()).unite(ids);
    pendingAny_ = true;
    noteChanged<R>(ids);
    health_.songsChanged(songs);
    if constexpr (std::is_same_v<R, RoyaltyEntry>) earnings_.refresh(songs);
}

template <class R>
void CatalogStore::noteChanged(const QSet<QString>& ids) {
    // Live watchers collect the ids under their record type, and watchers that have expired are
    // dropped in the same pass.
    std::erase_if(changedSince_, [&](const std::weak_ptr<ChangedSince>& watcher) {
        const std::shared_ptr<ChangedSince> changed = watcher.lock();
        if (changed) changed->ids[CatalogRecordTypes::indexOf<R>()].unite(ids);
        return !changed;
    });
}

void CatalogStore::noteChangedWhole() {
    // Marks every live watcher as having seen the whole catalogue replaced.
    std::erase_if(changedSince_, [](const std::weak_ptr<ChangedSince>& watcher) {
        const std::shared_ptr<ChangedSince> changed = watcher.lock();
        if (changed) changed->whole = true;
        return !changed;
    });
}

// These are explicit instantiations, one line per record type. A type left out here has no
// definitions of these members to link against.
#define CADENZO_STORE_MEMORY(R)                                                     \
    template RecordList<R>& CatalogStore::writable<R>();                            \
    template RecordPositions<R>& CatalogStore::positions<R>();                      \
    template void CatalogStore::place<R>(R);                                        \
    template void CatalogStore::eraseAt<R>(const std::vector<RecordSlot>&);         \
    template void CatalogStore::eraseIds<R>(const QSet<QString>&);                  \
    template void CatalogStore::collectAffected<R>(const R&, QSet<QString>&) const; \
    template void CatalogStore::changedList<R>(const QSet<QString>&, const QSet<QString>&);

CADENZO_STORE_MEMORY(Song)
CADENZO_STORE_MEMORY(Credit)
CADENZO_STORE_MEMORY(Release)
CADENZO_STORE_MEMORY(ReleaseTrack)
CADENZO_STORE_MEMORY(SampleClearance)
CADENZO_STORE_MEMORY(SyncDeal)
CADENZO_STORE_MEMORY(RoyaltyEntry)
CADENZO_STORE_MEMORY(FileLink)
