#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

#include "model/catalog_index.h"

// Read access to a whole catalogue: the eight record lists, their lookup index and the
// queries over them. The live store (main thread only) and its snapshots (any thread)
// both are readers, so code that only reads a catalogue — health rules, exports,
// planners, duplicate finding — takes a `const CatalogReader&` and runs on either.
//
// The index holds slots of the lists (RecordList); the queries below return copies of
// the records, in the index's orders.
class CatalogReader {
public:
    virtual ~CatalogReader() = default;

    virtual const RecordList<Song>& songs() const = 0;
    virtual const RecordList<Credit>& credits() const = 0;
    virtual const RecordList<Release>& releases() const = 0;
    virtual const RecordList<ReleaseTrack>& tracks() const = 0;
    virtual const RecordList<SampleClearance>& samples() const = 0;
    virtual const RecordList<SyncDeal>& syncDeals() const = 0;
    virtual const RecordList<RoyaltyEntry>& royalties() const = 0;
    virtual const RecordList<FileLink>& files() const = 0;
    // Increases at every change of one of the eight lists (and of the earnings).
    virtual qint64 revision() const = 0;
    virtual const CatalogIndex& index() const = 0;
    // Royalty totals per song in the reporting currency.
    virtual const QHash<QString, double>& earnings() const = 0;

    // The list of one record type, for code that handles every list alike.
    template <class R>
    const RecordList<R>& list() const;

    // ---- Queries (through the index) ----
    std::optional<Song> song(const std::optional<QString>& id) const;
    std::optional<Release> release(const std::optional<QString>& id) const;
    QList<Credit> creditsFor(const QString& songId) const;
    QList<Credit> writersFor(const QString& songId) const;
    QList<SampleClearance> samplesFor(const QString& songId) const;
    QList<SyncDeal> syncDealsFor(const QString& songId) const;
    QList<RoyaltyEntry> royaltiesFor(const QString& songId) const;
    QList<FileLink> filesFor(const QString& songId) const;
    QList<ReleaseTrack> tracksFor(const QString& releaseId) const;
    QList<Release> releasesContaining(const QString& songId) const;
    // The song's "Master Audio" link, else its first audio link.
    std::optional<FileLink> masterAudio(const QString& songId) const;
    double writerSplitTotal(const QString& songId) const;
    double earningsFor(const QString& songId) const;
};

template <>
inline const RecordList<Song>& CatalogReader::list<Song>() const {
    return songs();
}
template <>
inline const RecordList<Credit>& CatalogReader::list<Credit>() const {
    return credits();
}
template <>
inline const RecordList<Release>& CatalogReader::list<Release>() const {
    return releases();
}
template <>
inline const RecordList<ReleaseTrack>& CatalogReader::list<ReleaseTrack>() const {
    return tracks();
}
template <>
inline const RecordList<SampleClearance>& CatalogReader::list<SampleClearance>() const {
    return samples();
}
template <>
inline const RecordList<SyncDeal>& CatalogReader::list<SyncDeal>() const {
    return syncDeals();
}
template <>
inline const RecordList<RoyaltyEntry>& CatalogReader::list<RoyaltyEntry>() const {
    return royalties();
}
template <>
inline const RecordList<FileLink>& CatalogReader::list<FileLink>() const {
    return files();
}
