#include "model/catalog_index.h"

#include <algorithm>

#include "model/code_check.h"

namespace {

// Array order is kept where no order is asked for.
struct KeepOrder {};

// Looks a key up in its canonical form without copying texts that already are.
template <class V>
typename QHash<QString, V>::const_iterator findCanonical(const QHash<QString, V>& hash, const QString& key) {
    return Text::isTriviallyNormalized(key) ? hash.constFind(key) : hash.constFind(Text::canonical(key));
}

// Stable sort of a range of record positions by the records they point to; short
// groups (the usual case) by insertion, so no record is moved more than once.
template <class R, class Less>
void stableSortPositions(std::size_t* begin, std::size_t* end, const std::vector<R>& records, Less less) {
    if constexpr (!std::is_same_v<Less, KeepOrder>) {
        const auto before = [&](std::size_t a, std::size_t b) { return less(records[a], records[b]); };
        if (end - begin <= 16) {
            for (std::size_t* i = begin + 1; i < end; ++i) {
                const std::size_t value = *i;
                std::size_t* j = i;
                for (; j > begin && before(value, *(j - 1)); --j) *j = *(j - 1);
                *j = value;
            }
        } else {
            std::stable_sort(begin, end, before);
        }
    }
}

// Groups records by the id in `keyField`. Ids of the parent array are resolved
// through its position table and the records are bucketed by parent position, so
// each group is sorted as positions and copied once at its final size; ids that
// match no parent (orphans) are grouped under their own key.
template <class R, class P, class Less>
QHash<QString, QList<R>> group(const std::vector<R>& records, QString R::*keyField,
                               const QHash<QString, qsizetype>& parentPos, const std::vector<P>& parentList,
                               Less less) {
    if (records.empty()) return {};
    const std::size_t parents = parentList.size();
    constexpr std::size_t orphan = static_cast<std::size_t>(-1);
    std::vector<std::size_t> slot(records.size(), orphan);
    std::vector<std::size_t> start(parents + 1, 0);
    std::vector<std::size_t> orphans;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto it = findCanonical(parentPos, records[i].*keyField);
        if (it == parentPos.constEnd()) {
            orphans.push_back(i);
            continue;
        }
        slot[i] = static_cast<std::size_t>(*it);
        ++start[slot[i] + 1];
    }
    qsizetype groupsWithRecords = 0;
    for (std::size_t k = 0; k < parents; ++k) {
        if (start[k + 1] > 0) ++groupsWithRecords;
        start[k + 1] += start[k];
    }
    // Record positions bucketed by parent, in array order within each bucket.
    std::vector<std::size_t> order(records.size() - orphans.size());
    std::vector<std::size_t> next(start.begin(), start.end() - 1);
    for (std::size_t i = 0; i < records.size(); ++i)
        if (slot[i] != orphan) order[next[slot[i]]++] = i;

    QHash<QString, QList<R>> groups;
    groups.reserve(groupsWithRecords);
    for (std::size_t k = 0; k < parents; ++k) {
        // An id held by several parents resolves to the last; the others have no records.
        if (start[k] == start[k + 1]) continue;
        std::size_t* first = order.data() + start[k];
        std::size_t* last = order.data() + start[k + 1];
        stableSortPositions(first, last, records, less);
        QList<R> list;
        list.reserve(static_cast<qsizetype>(last - first));
        for (std::size_t* p = first; p < last; ++p) list.append(records[*p]);
        groups.insert(Text::canonical(parentList[k].id), std::move(list));
    }
    if (!orphans.empty()) {
        QHash<QString, std::vector<std::size_t>> byKey;
        for (std::size_t i : orphans) byKey[Text::canonical(records[i].*keyField)].push_back(i);
        for (auto it = byKey.begin(); it != byKey.end(); ++it) {
            auto& positions = it.value();
            stableSortPositions(positions.data(), positions.data() + positions.size(), records, less);
            QList<R>& list = groups[it.key()];
            for (std::size_t p : positions) list.append(records[p]);
        }
    }
    return groups;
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

    credits = group(creditList, &Credit::songId, songPos, songList,
                    [](const Credit& a, const Credit& b) { return a.sortIndex < b.sortIndex; });
    samples = group(sampleList, &SampleClearance::songId, songPos, songList, KeepOrder{});
    syncDeals = group(dealList, &SyncDeal::songId, songPos, songList, KeepOrder{});
    files = group(fileList, &FileLink::songId, songPos, songList, KeepOrder{});
    royalties =
        group(royaltyList, &RoyaltyEntry::songId, songPos, songList, [](const RoyaltyEntry& a, const RoyaltyEntry& b) {
            return a.periodEnd.secondsSince1970 > b.periodEnd.secondsSince1970;
        });
    tracksByRelease = group(trackList, &ReleaseTrack::releaseId, releasePos, releaseList,
                            [](const ReleaseTrack& a, const ReleaseTrack& b) {
                                return a.disc < b.disc || (a.disc == b.disc && a.trackNumber < b.trackNumber);
                            });
    for (const ReleaseTrack& t : trackList)
        releaseIDsBySong[Text::canonical(t.songId)].insert(Text::canonical(t.releaseId));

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
