// The store's lists in memory, once their rows are written: copy-on-write against
// snapshots, the identity lookup, and the index, health, earnings and notice kept in
// step record by record.
#include <atomic>
#include <cstddef>
#include <cstring>

#include "model/code_check.h"
#include "store/catalog_store.h"
#include "store/catalog_store_operation.h"
#include "store/earnings.h"
#include "store/prefs.h"

template <class R>
std::vector<R>& CatalogStore::writable() {
    OwnedList<R>& list = lists_.get<R>();
    // A snapshot still reading the list keeps it; the store goes on with a copy.
    if (list.use_count() > 1)
        list = std::make_shared<std::vector<R>>(*list);
    else
        std::atomic_thread_fence(std::memory_order_acquire);  // after the last reader let go
    return *list;
}

CatalogIndex& CatalogStore::writableIndex() {
    index();
    if (index_.use_count() > 1)
        index_ = std::make_shared<CatalogIndex>(*index_);  // the tables detach one by one as they change
    else
        std::atomic_thread_fence(std::memory_order_acquire);
    return *index_;
}

template <class R>
RecordPositions<R>& CatalogStore::positions() {
    RecordPositions<R>& table = positions_.get<R>();
    if (!table.built()) table.build(list<R>());
    return table;
}

template <class R>
void CatalogStore::collectAffected(const R& record, QSet<QString>& songs) const {
    if constexpr (std::is_same_v<R, Release>) {
        for (qsizetype p : index().positionsOf<ReleaseTrack>(record.id)) songs.insert(tracks()[size_t(p)].songId);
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
    std::vector<R>& list = writable<R>();
    CatalogIndex& idx = writableIndex();
    RecordPositions<R>& where = positions<R>();
    QSet<QString> affected;
    if (const auto pos = where.find(list, record.id)) {
        R before = std::exchange(list[*pos], record);  // `record` stays: collected below
        collectAffected(before, affected);
        const bool isrcMoved = [&] {
            if constexpr (std::is_same_v<R, Song>)
                return CodeCheck::clean(before.isrc) != CodeCheck::clean(record.isrc);
            else
                return false;
        }();
        if constexpr (std::is_same_v<R, Song>)
            if (isrcMoved) addIsrcPeers(idx, before, affected);
        idx.replaced(list, qsizetype(*pos), before);
        if constexpr (std::is_same_v<R, Song>)
            if (isrcMoved) addIsrcPeers(idx, record, affected);
    } else {
        list.push_back(record);
        where.appended(list);
        idx.appended(list);
        if constexpr (std::is_same_v<R, Song>) addIsrcPeers(idx, record, affected);
    }
    collectAffected(record, affected);
    changedList<R>(affected, {record.id});
}

template <class R>
CatalogStore::Erasure<R> CatalogStore::startErasing(std::vector<qsizetype> at) {
    Erasure<R> e;
    e.at = std::move(at);
    if (e.at.empty()) return e;
    e.list = &writable<R>();
    e.index = &writableIndex();
    e.positions = &positions<R>();
    e.ids.reserve(qsizetype(e.at.size()));
    for (qsizetype p : e.at) {
        e.ids.insert((*e.list)[size_t(p)].id);
        collectAffected((*e.list)[size_t(p)], e.affected);
        if constexpr (std::is_same_v<R, Song>) addIsrcPeers(*e.index, (*e.list)[size_t(p)], e.affected);
    }
    return e;
}

namespace {

// Moves the records at the ascending positions `at` to the end of the list, the others
// keeping their order: the records are relocated as bytes (see CADENZO_RECORD_OPERATORS),
// each exactly once, so closing the gaps costs a copy of the memory behind them
// rather than a move assignment per field of every later record.
template <class R>
void relocateToEnd(std::vector<R>& list, const std::vector<qsizetype>& at) {
    static_assert(QTypeInfo<R>::isRelocatable);
    struct alignas(R) Bytes {
        std::byte raw[sizeof(R)];
    };
    const size_t count = at.size();
    std::vector<Bytes> held(count);
    auto* const base = reinterpret_cast<Bytes*>(list.data());
    for (size_t i = 0; i < count; ++i) std::memcpy(&held[i], base + at[i], sizeof(R));
    for (size_t i = 0; i < count; ++i) {
        const size_t from = size_t(at[i]) + 1;
        const size_t to = i + 1 < count ? size_t(at[i + 1]) : list.size();
        std::memmove(base + from - (i + 1), base + from, (to - from) * sizeof(R));
    }
    std::memcpy(base + (list.size() - count), held.data(), count * sizeof(R));
}

}  // namespace

template <class R>
void CatalogStore::erase(Erasure<R>& e) {
    if (e.at.empty()) return;
    std::vector<R>& list = *e.list;
    relocateToEnd(list, e.at);
    const auto tail = list.end() - qsizetype(e.at.size());
    std::vector<R> removed(std::make_move_iterator(tail), std::make_move_iterator(list.end()));
    list.erase(tail, list.end());
    e.positions->erased(removed, e.at);
    e.index->erased(list, e.at, removed);
}

template <class R>
void CatalogStore::finishErasing(Erasure<R>& e) {
    changedList<R>(e.affected, e.ids);
}

template <class R>
void CatalogStore::eraseAt(const std::vector<qsizetype>& at) {
    Erasure<R> e = startErasing<R>(at);
    erase(e);
    finishErasing(e);
}

template <class R>
void CatalogStore::eraseIds(const QSet<QString>& ids) {
    std::vector<qsizetype> at;
    at.reserve(size_t(ids.size()));
    RecordPositions<R>& where = positions<R>();
    for (const QString& id : ids)
        if (const auto pos = where.find(list<R>(), id)) at.push_back(qsizetype(*pos));
    std::sort(at.begin(), at.end());
    eraseAt<R>(at);
}

template <class R>
void CatalogStore::changedList(const QSet<QString>& songs, const QSet<QString>& ids) {
    ++revision_;
    pending_.kinds |= recordKind<R>();
    pending_.songIds.unite(songs);
    pending_.ids(recordKind<R>()).unite(ids);
    pendingAny_ = true;
    if (health_)
        healthDirty_.unite(songs);
    else if (healthPass_)
        healthPass_->changed.unite(songs);
    if constexpr (std::is_same_v<R, RoyaltyEntry>)
        Earnings::refresh(earnings_, songs, royalties(), index(), Prefs::currency());
}

#define CADENZO_STORE_MEMORY(R)                                                              \
    template std::vector<R>& CatalogStore::writable<R>();                                    \
    template RecordPositions<R>& CatalogStore::positions<R>();                               \
    template void CatalogStore::place<R>(R);                                                 \
    template void CatalogStore::eraseAt<R>(const std::vector<qsizetype>&);                   \
    template void CatalogStore::eraseIds<R>(const QSet<QString>&);                           \
    template void CatalogStore::collectAffected<R>(const R&, QSet<QString>&) const;          \
    template void CatalogStore::changedList<R>(const QSet<QString>&, const QSet<QString>&);  \
    template CatalogStore::Erasure<R> CatalogStore::startErasing<R>(std::vector<qsizetype>); \
    template void CatalogStore::erase<R>(Erasure<R>&);                                       \
    template void CatalogStore::finishErasing<R>(Erasure<R>&);

CADENZO_STORE_MEMORY(Song)
CADENZO_STORE_MEMORY(Credit)
CADENZO_STORE_MEMORY(Release)
CADENZO_STORE_MEMORY(ReleaseTrack)
CADENZO_STORE_MEMORY(SampleClearance)
CADENZO_STORE_MEMORY(SyncDeal)
CADENZO_STORE_MEMORY(RoyaltyEntry)
CADENZO_STORE_MEMORY(FileLink)
