#pragma once

#include <QFlags>
#include <QString>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <vector>

#include "model/credit.h"
#include "model/file_link.h"
#include "model/release.h"
#include "model/royalty_entry.h"
#include "model/sample_clearance.h"
#include "model/song.h"
#include "model/sync_deal.h"

// The eight stored record types, written once. Everything that handles "every list" —
// the store's lists, loading, table creation, bundle writes, snapshots — iterates this
// list, so adding a record type is one entry here (and its list in DeletedBundle).
// The order is the table order: tables are created, loaded and written in it.
template <class... Rs>
struct RecordTypeList {
    static constexpr std::size_t size = sizeof...(Rs);

    // A tuple holding one H<R> per record type.
    template <template <class> class H>
    using Tuple = std::tuple<H<Rs>...>;

    // Calls f.template operator()<R>() for every record type, in order.
    template <class F>
    static void forEach(F&& f) {
        (f.template operator()<Rs>(), ...);
    }

    // Position of R in the list.
    template <class R>
    static constexpr std::size_t indexOf() {
        constexpr bool same[] = {std::is_same_v<R, Rs>...};
        for (std::size_t i = 0; i < sizeof...(Rs); ++i)
            if (same[i]) return i;
        return sizeof...(Rs);
    }
};

using CatalogRecordTypes =
    RecordTypeList<Song, Credit, Release, ReleaseTrack, SampleClearance, SyncDeal, RoyaltyEntry, FileLink>;

template <class F>
void forEachRecordType(F&& f) {
    CatalogRecordTypes::forEach(std::forward<F>(f));
}

// One flag per record type, in the order of the list.
enum class RecordKind : unsigned {
    songs = 1u << 0,
    credits = 1u << 1,
    releases = 1u << 2,
    tracks = 1u << 3,
    samples = 1u << 4,
    syncDeals = 1u << 5,
    royalties = 1u << 6,
    files = 1u << 7,
};
Q_DECLARE_FLAGS(RecordKinds, RecordKind)
Q_DECLARE_OPERATORS_FOR_FLAGS(RecordKinds)

template <class R>
constexpr RecordKind recordKind() {
    constexpr std::size_t i = CatalogRecordTypes::indexOf<R>();
    static_assert(i < CatalogRecordTypes::size, "not a catalogue record type");
    return RecordKind(1u << i);
}

// Whether records of this type belong to one song (they carry `songId`).
template <class R>
constexpr bool belongsToSong = requires(const R& r) {
    r.songId;
};

// The song a record belongs to: a song's own id, a child's songId, none for a release.
template <class R>
const RecordId* owningSongId(const R& record) {
    if constexpr (std::is_same_v<R, Song>)
        return &record.id;
    else if constexpr (belongsToSong<R>)
        return &record.songId;
    else
        return nullptr;
}

// One H<R> per record type, reached by type or visited in table order.
template <template <class> class H>
class RecordTuple {
public:
    template <class R>
    H<R>& get() {
        return std::get<H<R>>(lists_);
    }
    template <class R>
    const H<R>& get() const {
        return std::get<H<R>>(lists_);
    }

    // f(list) for every list, in table order.
    template <class F>
    void forEach(F&& f) {
        std::apply([&](auto&... list) { (f(list), ...); }, lists_);
    }
    template <class F>
    void forEach(F&& f) const {
        std::apply([&](const auto&... list) { (f(list), ...); }, lists_);
    }

private:
    typename CatalogRecordTypes::template Tuple<H> lists_;
};

template <class R>
using RecordVector = std::vector<R>;

// The eight record lists as plain values.
using RecordSet = RecordTuple<RecordVector>;
