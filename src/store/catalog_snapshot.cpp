#include "store/catalog_snapshot.h"

#include "store/earnings.h"
#include "store/prefs.h"

CatalogSnapshot::CatalogSnapshot(RecordTuple<SharedList> lists, std::shared_ptr<const CatalogIndex> index,
                                 QHash<QString, double> earnings, qint64 revision)
    : lists_(std::move(lists)), index_(std::move(index)), earnings_(std::move(earnings)), revision_(revision) {}

CatalogSnapshotPtr CatalogSnapshot::of(RecordSet records, qint64 revision) {
    auto index = std::make_shared<const CatalogIndex>(records);
    auto earnings = Earnings::of(records.get<RoyaltyEntry>(), Prefs::currency());
    RecordTuple<SharedList> lists;
    forEachRecordType(
        [&]<class R>() { lists.get<R>() = std::make_shared<const std::vector<R>>(std::move(records.get<R>())); });
    return CatalogSnapshotPtr(new CatalogSnapshot(std::move(lists), std::move(index), std::move(earnings), revision));
}

CatalogSnapshotPtr CatalogSnapshot::of(const DeletedBundle& bundle, qint64 revision) {
    RecordSet records;
    forEachRecordType([&]<class R>() { records.get<R>() = bundle.list<R>(); });
    return of(std::move(records), revision);
}
