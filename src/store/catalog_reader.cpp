/*
 * Implements the catalogue queries on top of the virtual accessors. Each query looks a song or
 * release up in index(), reads the records at the slots it gets back from the matching list, and
 * returns copies. So the live store and a snapshot answer every query the same way.
 */
#include "store/catalog_reader.h"

std::optional<Song> CatalogReader::song(const std::optional<QString>& id) const {
    if (!id) return std::nullopt;
    const auto slot = index().songPosition(*id);
    // A slot from the index may name a free slot of the list. contains() rules that out before the
    // list is indexed, so such an id gives nullopt rather than a record.
    if (!slot || !songs().contains(*slot)) return std::nullopt;
    return songs()[*slot];
}

std::optional<Release> CatalogReader::release(const std::optional<QString>& id) const {
    if (!id) return std::nullopt;
    const auto slot = index().releasePosition(*id);
    if (!slot || !releases().contains(*slot)) return std::nullopt;
    return releases()[*slot];
}

QList<Credit> CatalogReader::creditsFor(const QString& songId) const { return index().creditsOf(songId, credits()); }

QList<Credit> CatalogReader::writersFor(const QString& songId) const {
    QList<Credit> writers;
    // Walks the song's credit slots in the index's order and keeps only writers, so the result
    // keeps that order.
    for (RecordSlot p : index().positionsOf<Credit>(songId))
        if (const Credit& credit = credits()[p]; credit.isWriter()) writers.append(credit);
    return writers;
}

QList<SampleClearance> CatalogReader::samplesFor(const QString& songId) const {
    return index().samplesOf(songId, samples());
}

QList<SyncDeal> CatalogReader::syncDealsFor(const QString& songId) const {
    return index().syncDealsOf(songId, syncDeals());
}

QList<RoyaltyEntry> CatalogReader::royaltiesFor(const QString& songId) const {
    return index().royaltiesOf(songId, royalties());
}

QList<FileLink> CatalogReader::filesFor(const QString& songId) const { return index().filesOf(songId, files()); }

QList<ReleaseTrack> CatalogReader::tracksFor(const QString& releaseId) const {
    return index().tracksOf(releaseId, tracks());
}

QList<Release> CatalogReader::releasesContaining(const QString& songId) const {
    QList<Release> result;
    const CatalogIndex& idx = index();
    // Both sides are compared in canonical form, so an id spelled differently from the stored one
    // still matches. A song on no release finds no set and returns empty at once.
    const IdSet* ids = idx.releaseIDsBySong.find(RecordId(songId).canonical());
    if (!ids) return result;
    // The result follows the order of releases(), not the order of the set.
    for (const Release& release : releases())
        if (ids->contains(release.id.canonical())) result.append(release);
    return result;
}

std::optional<FileLink> CatalogReader::masterAudio(const QString& songId) const {
    const FileLink* anyAudio = nullptr;
    for (RecordSlot p : index().positionsOf<FileLink>(songId)) {
        const FileLink& link = files()[p];
        // Links that are not audio are skipped before their kind is looked at.
        if (!link.isAudio()) continue;
        // A master link returns at once. Otherwise the first audio link in index order is kept:
        // audio links A and B, neither of them a master, give A.
        if (link.kind == QLatin1String("Master Audio")) return link;
        if (!anyAudio) anyAudio = &link;
    }
    if (anyAudio) return *anyAudio;
    return std::nullopt;
}

double CatalogReader::writerSplitTotal(const QString& songId) const {
    double total = 0;
    // Adds the split of every writer credit. A song with no writers gives 0, and writers of 50 and
    // 25 give 75.
    for (const Credit& credit : writersFor(songId)) total += credit.split;
    return total;
}

// A song with no royalty total gives 0.0. The key is the id exactly as passed.
double CatalogReader::earningsFor(const QString& songId) const { return earnings().value(songId, 0.0); }
