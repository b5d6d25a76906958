#pragma once

// How each child record type is grouped in the catalogue index: the table, the id it
// is grouped by and its order within a group. Records that compare equal by `before`
// keep list order, so a group is always sorted by (order key, position).
// Internal to the index's own files.

#include "model/catalog_index.h"

namespace CatalogIndexGrouping {

template <class R>
struct Of;

// Children that keep list order.
template <class R>
struct BySongInListOrder {
    static const RecordId& key(const R& r) { return r.songId; }
    static bool before(const R&, const R&) { return false; }
};

template <>
struct Of<Credit> {
    static constexpr auto table = &CatalogIndex::credits;
    static const RecordId& key(const Credit& c) { return c.songId; }
    static bool before(const Credit& a, const Credit& b) { return a.sortIndex < b.sortIndex; }
};

template <>
struct Of<SampleClearance> : BySongInListOrder<SampleClearance> {
    static constexpr auto table = &CatalogIndex::samples;
};

template <>
struct Of<SyncDeal> : BySongInListOrder<SyncDeal> {
    static constexpr auto table = &CatalogIndex::syncDeals;
};

template <>
struct Of<FileLink> : BySongInListOrder<FileLink> {
    static constexpr auto table = &CatalogIndex::files;
};

template <>
struct Of<RoyaltyEntry> {
    static constexpr auto table = &CatalogIndex::royalties;
    static const RecordId& key(const RoyaltyEntry& r) { return r.songId; }
    static bool before(const RoyaltyEntry& a, const RoyaltyEntry& b) {
        return a.periodEnd.secondsSince1970 > b.periodEnd.secondsSince1970;  // newest first
    }
};

template <>
struct Of<ReleaseTrack> {
    static constexpr auto table = &CatalogIndex::tracksByRelease;
    static const RecordId& key(const ReleaseTrack& t) { return t.releaseId; }
    static bool before(const ReleaseTrack& a, const ReleaseTrack& b) {
        return a.disc < b.disc || (a.disc == b.disc && a.trackNumber < b.trackNumber);
    }
};

}  // namespace CatalogIndexGrouping
