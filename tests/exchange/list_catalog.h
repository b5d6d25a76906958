/*
 * Serves a catalogue to CatalogReader users straight from public vectors. Each record accessor
 * passes its vector to the PlainList for that record type inside lists_ and returns the result.
 * The index is built from those accessors on its first request and then kept, while earnings are
 * recomputed from the royalty lines on every call. Because the index is kept, edits to the lists
 * after the first index() call do not reach it.
 */
#pragma once

#include <optional>

#include "store/catalog_reader.h"
#include "store/earnings.h"
#include "support/plain_lists.h"

// A catalogue held in plain lists, for testing what only reads one without opening a store.
// Fill the lists, then read; earnings count the lines in `currency`, summed as the store sums them.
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

    const RecordList<Song>& songs() const override { return lists_.get<Song>().of(songList); }
    const RecordList<Credit>& credits() const override { return lists_.get<Credit>().of(creditList); }
    const RecordList<Release>& releases() const override { return lists_.get<Release>().of(releaseList); }
    const RecordList<ReleaseTrack>& tracks() const override { return lists_.get<ReleaseTrack>().of(trackList); }
    const RecordList<SampleClearance>& samples() const override { return lists_.get<SampleClearance>().of(sampleList); }
    const RecordList<SyncDeal>& syncDeals() const override { return lists_.get<SyncDeal>().of(dealList); }
    const RecordList<RoyaltyEntry>& royalties() const override { return lists_.get<RoyaltyEntry>().of(royaltyList); }
    const RecordList<FileLink>& files() const override { return lists_.get<FileLink>().of(fileList); }
    // A constant revision, because nothing here counts changes to the lists.
    qint64 revision() const override { return 0; }
    const CatalogIndex& index() const override {
        if (!index_)
            index_.emplace(songs(), credits(), releases(), tracks(), samples(), syncDeals(), royalties(), files());
        return *index_;
    }
    const QHash<QString, double>& earnings() const override {
        // Recomputed on every call, so changes to royaltyList or currency show up; the returned
        // reference is to earnings_, which the next call overwrites.
        earnings_ = Earnings::of(royalties(), currency);
        return earnings_;
    }

private:
    // Mutable because the const accessors fill these on demand.
    mutable RecordTuple<PlainList> lists_;
    mutable std::optional<CatalogIndex> index_;
    mutable QHash<QString, double> earnings_;
};
