#pragma once

#include <memory>

#include "store/catalog_reader.h"

class CatalogStore;

// An immutable view of the catalogue at one revision, for work off the main thread
// (exports, planners, checks running as jobs). Taken on the main thread with
// CatalogStore::snapshot(); afterwards it never changes, whatever the store does.
class CatalogSnapshot final : public CatalogReader {
public:
    static std::shared_ptr<const CatalogSnapshot> of(const CatalogStore& store);

    const std::vector<Song>& songs() const override { return *songs_; }
    const std::vector<Credit>& credits() const override { return *credits_; }
    const std::vector<Release>& releases() const override { return *releases_; }
    const std::vector<ReleaseTrack>& tracks() const override { return *tracks_; }
    const std::vector<SampleClearance>& samples() const override { return *samples_; }
    const std::vector<SyncDeal>& syncDeals() const override { return *syncDeals_; }
    const std::vector<RoyaltyEntry>& royalties() const override { return *royalties_; }
    const std::vector<FileLink>& files() const override { return *files_; }
    qint64 revision() const override { return revision_; }
    const CatalogIndex& index() const override { return *index_; }
    const QHash<QString, double>& earnings() const override { return earnings_; }

private:
    CatalogSnapshot() = default;

    std::shared_ptr<const std::vector<Song>> songs_;
    std::shared_ptr<const std::vector<Credit>> credits_;
    std::shared_ptr<const std::vector<Release>> releases_;
    std::shared_ptr<const std::vector<ReleaseTrack>> tracks_;
    std::shared_ptr<const std::vector<SampleClearance>> samples_;
    std::shared_ptr<const std::vector<SyncDeal>> syncDeals_;
    std::shared_ptr<const std::vector<RoyaltyEntry>> royalties_;
    std::shared_ptr<const std::vector<FileLink>> files_;
    std::shared_ptr<const CatalogIndex> index_;
    QHash<QString, double> earnings_;
    qint64 revision_ = 0;
};

using CatalogSnapshotPtr = std::shared_ptr<const CatalogSnapshot>;
