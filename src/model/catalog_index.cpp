#include "model/catalog_index.h"

#include <algorithm>

#include "model/code_check.h"

namespace {

template <class R>
QHash<QString, QList<R>> groupBySong(const std::vector<R>& records) {
    QHash<QString, QList<R>> groups;
    for (const R& r : records) groups[Text::canonical(r.songId)].append(r);
    return groups;
}

template <class R, class Less>
void sortGroups(QHash<QString, QList<R>>& groups, Less less) {
    for (auto it = groups.begin(); it != groups.end(); ++it) std::stable_sort(it->begin(), it->end(), less);
}

}  // namespace

CatalogIndex::CatalogIndex(const std::vector<Song>& songList, const std::vector<Credit>& creditList,
                           const std::vector<Release>& releaseList, const std::vector<ReleaseTrack>& trackList,
                           const std::vector<SampleClearance>& sampleList, const std::vector<SyncDeal>& dealList,
                           const std::vector<RoyaltyEntry>& royaltyList, const std::vector<FileLink>& fileList) {
    songPos.reserve(static_cast<qsizetype>(songList.size()));
    for (std::size_t i = 0; i < songList.size(); ++i)
        songPos.insert(Text::canonical(songList[i].id), static_cast<qsizetype>(i));

    for (std::size_t i = 0; i < releaseList.size(); ++i)
        releasePos.insert(Text::canonical(releaseList[i].id), static_cast<qsizetype>(i));

    credits = groupBySong(creditList);
    sortGroups(credits, [](const Credit& a, const Credit& b) { return a.sortIndex < b.sortIndex; });

    samples = groupBySong(sampleList);
    syncDeals = groupBySong(dealList);
    files = groupBySong(fileList);

    royalties = groupBySong(royaltyList);
    sortGroups(royalties, [](const RoyaltyEntry& a, const RoyaltyEntry& b) {
        return a.periodEnd.secondsSince1970 > b.periodEnd.secondsSince1970;
    });

    for (const ReleaseTrack& t : trackList) {
        tracksByRelease[Text::canonical(t.releaseId)].append(t);
        releaseIDsBySong[Text::canonical(t.songId)].insert(Text::canonical(t.releaseId));
    }
    sortGroups(tracksByRelease, [](const ReleaseTrack& a, const ReleaseTrack& b) {
        return a.disc < b.disc || (a.disc == b.disc && a.trackNumber < b.trackNumber);
    });

    for (const Song& s : songList)
        if (!s.isrc.isEmpty()) ++isrcOwners[CodeCheck::clean(s.isrc)];
}

std::optional<qsizetype> CatalogIndex::songPosition(const QString& songId) const {
    const auto it = songPos.constFind(Text::canonical(songId));
    if (it == songPos.constEnd()) return std::nullopt;
    return *it;
}

std::optional<qsizetype> CatalogIndex::releasePosition(const QString& releaseId) const {
    const auto it = releasePos.constFind(Text::canonical(releaseId));
    if (it == releasePos.constEnd()) return std::nullopt;
    return *it;
}

qsizetype CatalogIndex::isrcCount(const QString& isrc) const { return isrcOwners.value(CodeCheck::clean(isrc)); }
