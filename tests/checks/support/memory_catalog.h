#pragma once

#include <utility>

#include "store/catalog_reader.h"
#include "store/deleted_bundle.h"

// A catalogue held in memory, for tests of code that only reads one.
class MemoryCatalog final : public CatalogReader {
public:
    explicit MemoryCatalog(DeletedBundle records)
        : r_(std::move(records)),
          index_(r_.songs, r_.credits, r_.releases, r_.tracks, r_.samples, r_.syncDeals, r_.royalties, r_.files) {}

    const std::vector<Song>& songs() const override { return r_.songs; }
    const std::vector<Credit>& credits() const override { return r_.credits; }
    const std::vector<Release>& releases() const override { return r_.releases; }
    const std::vector<ReleaseTrack>& tracks() const override { return r_.tracks; }
    const std::vector<SampleClearance>& samples() const override { return r_.samples; }
    const std::vector<SyncDeal>& syncDeals() const override { return r_.syncDeals; }
    const std::vector<RoyaltyEntry>& royalties() const override { return r_.royalties; }
    const std::vector<FileLink>& files() const override { return r_.files; }
    qint64 revision() const override { return 1; }
    const CatalogIndex& index() const override { return index_; }
    const QHash<QString, double>& earnings() const override { return earnings_; }

private:
    DeletedBundle r_;
    CatalogIndex index_;
    QHash<QString, double> earnings_;
};
