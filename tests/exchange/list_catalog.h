#pragma once

#include <optional>

#include "store/catalog_reader.h"

// A catalogue held in plain lists, for testing what only reads one without opening a store.
// Fill the lists, then read; earnings count the lines in `currency`.
class ListCatalog final : public CatalogReader {
public:
    std::vector<Song> songList;
    std::vector<Credit> creditList;
    std::vector<Release> releaseList;
    std::vector<ReleaseTrack> trackList;
    std::vector<SampleClearance> sampleList;
    std::vector<SyncDeal> dealList;
    std::vector<RoyaltyEntry> royaltyList;
    std::vector<FileLink> fileList;
    QString currency = QStringLiteral("USD");

    const std::vector<Song>& songs() const override { return songList; }
    const std::vector<Credit>& credits() const override { return creditList; }
    const std::vector<Release>& releases() const override { return releaseList; }
    const std::vector<ReleaseTrack>& tracks() const override { return trackList; }
    const std::vector<SampleClearance>& samples() const override { return sampleList; }
    const std::vector<SyncDeal>& syncDeals() const override { return dealList; }
    const std::vector<RoyaltyEntry>& royalties() const override { return royaltyList; }
    const std::vector<FileLink>& files() const override { return fileList; }
    qint64 revision() const override { return 0; }
    const CatalogIndex& index() const override {
        if (!index_)
            index_.emplace(songList, creditList, releaseList, trackList, sampleList, dealList, royaltyList, fileList);
        return *index_;
    }
    const QHash<QString, double>& earnings() const override {
        earnings_.clear();
        for (const RoyaltyEntry& line : royaltyList)
            if (!line.songId.isEmpty() && line.currency == currency) earnings_[line.songId] += line.amount;
        return earnings_;
    }

private:
    mutable std::optional<CatalogIndex> index_;
    mutable QHash<QString, double> earnings_;
};
