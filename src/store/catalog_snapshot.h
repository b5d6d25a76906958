#pragma once

#include <memory>

#include "store/catalog_reader.h"
#include "store/deleted_bundle.h"

class CatalogStore;

template <class R>
using SharedList = std::shared_ptr<const RecordList<R>>;

// An immutable view of a catalogue at one revision, for work off the main thread
// (exports, planners, checks running as jobs) and for rules run over plain records.
// Taking one from the store (CatalogStore::snapshot(), main thread) shares the store's
// lists and index instead of copying them, so it costs a few reference counts; the
// store copies a list only when it changes that list while a snapshot still holds it.
// Afterwards the snapshot never changes, whatever the store does. Safe to read from
// any number of threads at once.
class CatalogSnapshot final : public CatalogReader {
public:
    // A snapshot of records that belong to no store: the index is built here and the
    // earnings are taken in the reporting currency (Prefs::currency()).
    static std::shared_ptr<const CatalogSnapshot> of(RecordSet records, qint64 revision = 0);
    static std::shared_ptr<const CatalogSnapshot> of(const DeletedBundle& bundle, qint64 revision = 0);

    CatalogSnapshot(const CatalogSnapshot&) = delete;
    CatalogSnapshot& operator=(const CatalogSnapshot&) = delete;

    const RecordList<Song>& songs() const override { return *lists_.get<Song>(); }
    const RecordList<Credit>& credits() const override { return *lists_.get<Credit>(); }
    const RecordList<Release>& releases() const override { return *lists_.get<Release>(); }
    const RecordList<ReleaseTrack>& tracks() const override { return *lists_.get<ReleaseTrack>(); }
    const RecordList<SampleClearance>& samples() const override { return *lists_.get<SampleClearance>(); }
    const RecordList<SyncDeal>& syncDeals() const override { return *lists_.get<SyncDeal>(); }
    const RecordList<RoyaltyEntry>& royalties() const override { return *lists_.get<RoyaltyEntry>(); }
    const RecordList<FileLink>& files() const override { return *lists_.get<FileLink>(); }
    qint64 revision() const override { return revision_; }
    const CatalogIndex& index() const override { return *index_; }
    const QHash<QString, double>& earnings() const override { return earnings_; }

private:
    friend class CatalogStore;
    CatalogSnapshot(RecordTuple<SharedList> lists, std::shared_ptr<const CatalogIndex> index,
                    QHash<QString, double> earnings, qint64 revision);

    RecordTuple<SharedList> lists_;
    std::shared_ptr<const CatalogIndex> index_;
    QHash<QString, double> earnings_;
    qint64 revision_ = 0;
};

using CatalogSnapshotPtr = std::shared_ptr<const CatalogSnapshot>;
