#include "store/catalog_reader.h"

std::optional<Song> CatalogReader::song(const std::optional<QString>& id) const {
    if (!id) return std::nullopt;
    const auto pos = index().songPosition(*id);
    if (!pos || *pos < 0 || size_t(*pos) >= songs().size()) return std::nullopt;
    return songs()[size_t(*pos)];
}

std::optional<Release> CatalogReader::release(const std::optional<QString>& id) const {
    if (!id) return std::nullopt;
    const auto pos = index().releasePosition(*id);
    if (!pos || *pos < 0 || size_t(*pos) >= releases().size()) return std::nullopt;
    return releases()[size_t(*pos)];
}

QList<Credit> CatalogReader::creditsFor(const QString& songId) const { return index().creditsOf(songId, credits()); }

QList<Credit> CatalogReader::writersFor(const QString& songId) const {
    QList<Credit> writers;
    for (qsizetype p : index().positionsOf<Credit>(songId))
        if (const Credit& credit = credits()[size_t(p)]; credit.isWriter()) writers.append(credit);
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
    const auto it = idx.releaseIDsBySong.constFind(Text::canonical(songId));
    if (it == idx.releaseIDsBySong.constEnd()) return result;
    for (const Release& release : releases())
        if (it->contains(Text::canonical(release.id))) result.append(release);
    return result;
}

std::optional<FileLink> CatalogReader::masterAudio(const QString& songId) const {
    const FileLink* anyAudio = nullptr;
    for (qsizetype p : index().positionsOf<FileLink>(songId)) {
        const FileLink& link = files()[size_t(p)];
        if (!link.isAudio()) continue;
        if (link.kind == QLatin1String("Master Audio")) return link;
        if (!anyAudio) anyAudio = &link;
    }
    if (anyAudio) return *anyAudio;
    return std::nullopt;
}

double CatalogReader::writerSplitTotal(const QString& songId) const {
    double total = 0;
    for (const Credit& credit : writersFor(songId)) total += credit.split;
    return total;
}

double CatalogReader::earningsFor(const QString& songId) const { return earnings().value(songId, 0.0); }
