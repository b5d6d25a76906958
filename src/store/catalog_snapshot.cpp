/*
 * Builds snapshots from records that no store holds. The lists are wrapped as shared constant
 * lists, the index and earnings are derived from them, and the result is handed out only through a
 * shared pointer.
 */
#include "store/catalog_snapshot.h"

#include "store/earnings.h"
#include "store/prefs.h"

CatalogSnapshot::CatalogSnapshot(RecordTuple<SharedList> lists, std::shared_ptr<const CatalogIndex> index,
                                 QHash<QString, double> earnings, qint64 revision)
    : lists_(std::move(lists)), index_(std::move(index)), earnings_(std::move(earnings)), revision_(revision) {}

CatalogSnapshotPtr CatalogSnapshot::of(RecordSet records, qint64 revision) {
    RecordTuple<SharedList> lists;
    forEachRecordType(
        [&]<class R>() { lists.get<R>() = std::make_shared<const RecordList<R>>(std::move(records.get<R>())); });
    // The index is built from the snapshot's own lists, so its slots are slots of these lists.
    auto index = std::make_shared<const CatalogIndex>(
        *lists.get<Song>(), *lists.get<Credit>(), *lists.get<Release>(), *lists.get<ReleaseTrack>(),
        *lists.get<SampleClearance>(), *lists.get<SyncDeal>(), *lists.get<RoyaltyEntry>(), *lists.get<FileLink>());
    // The currency is read once, when the snapshot is made. A later change of the preference does
    // not reach this snapshot.
    auto earnings = Earnings::of(*lists.get<RoyaltyEntry>(), Prefs::currency());
    return CatalogSnapshotPtr(new CatalogSnapshot(std::move(lists), std::move(index), std::move(earnings), revision));
}

CatalogSnapshotPtr CatalogSnapshot::of(const DeletedBundle& bundle, qint64 revision) {
    RecordSet records;
    // Fills a set from the bundle's lists, which the other of() then consumes. The bundle, taken
    // by const reference, is left unchanged.
    forEachRecordType([&]<class R>() { records.get<R>() = bundle.list<R>(); });
    return of(std::move(records), revision);
}
