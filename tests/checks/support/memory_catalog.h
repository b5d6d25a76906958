/*
 * Serves a fixed DeletedBundle as a read-only catalogue for tests. The constructor copies each
 * record type's list out of the bundle, and only then builds the CatalogIndex from those copies,
 * so the lists must be filled first. Every accessor returns a reference into the object's own
 * storage. revision is always 1, and earnings stays empty.
 */
#pragma once

#include <utility>

#include "store/catalog_reader.h"
#include "store/deleted_bundle.h"

// A catalogue held in memory, for tests of code that only reads one.
class MemoryCatalog final : public CatalogReader {
public:
    explicit MemoryCatalog(const DeletedBundle& records) {
        // The generic lambda runs once per record type R and copies that type's list from the
        // bundle.
        forEachRecordType([&]<class R>() { lists_.get<R>() = RecordList<R>(records.list<R>()); });
        index_ = CatalogIndex(songs(), credits(), releases(), tracks(), samples(), syncDeals(), royalties(), files());
    }

    const RecordList<Song>& songs() const override { return lists_.get<Song>(); }
    const RecordList<Credit>& credits() const override { return lists_.get<Credit>(); }
    const RecordList<Release>& releases() const override { return lists_.get<Release>(); }
    const RecordList<ReleaseTrack>& tracks() const override { return lists_.get<ReleaseTrack>(); }
    const RecordList<SampleClearance>& samples() const override { return lists_.get<SampleClearance>(); }
    const RecordList<SyncDeal>& syncDeals() const override { return lists_.get<SyncDeal>(); }
    const RecordList<RoyaltyEntry>& royalties() const override { return lists_.get<RoyaltyEntry>(); }
    const RecordList<FileLink>& files() const override { return lists_.get<FileLink>(); }
    qint64 revision() const override { return 1; }
    const CatalogIndex& index() const override { return index_; }
    const QHash<QString, double>& earnings() const override { return earnings_; }

private:
    // One RecordList per record type, reached through get<R>.
    RecordTuple<RecordList> lists_;
    CatalogIndex index_;
    QHash<QString, double> earnings_;
};
