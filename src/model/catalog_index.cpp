#include "model/catalog_index.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <future>
#include <optional>

#include "model/code_check.h"

namespace {

// Array order is kept where no order is asked for.
struct KeepOrder {};

// Positions of the parents' ids, for the grouping passes only. The hundreds of
// thousands of child lookups dominate building the index, so this table uses a
// cheap hash of the UTF-16 units instead of QHash's; it never leaves this file.
class IdTable {
public:
    template <class P>
    explicit IdTable(const std::vector<P>& parents) {
        std::size_t capacity = 16;
        while (capacity < parents.size() * 2) capacity *= 2;
        slots_.assign(capacity, Slot{});
        mask_ = capacity - 1;
        for (std::size_t i = 0; i < parents.size(); ++i) insert(parents[i].id, i);
    }

    // The position of the last parent with this id, or none.
    std::optional<std::size_t> find(const QString& id) const {
        if (!Text::isTriviallyNormalized(id)) return findCanonical(Text::canonical(id));
        return findCanonical(id);
    }

private:
    struct Slot {
        const QString* key = nullptr;
        std::uint64_t hash = 0;
        std::size_t pos = 0;
    };

    static std::uint64_t hashOf(const QString& key) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(key.constData());
        const std::size_t size = static_cast<std::size_t>(key.size()) * sizeof(QChar);
        std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ size;
        std::size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            std::uint64_t chunk;
            std::memcpy(&chunk, bytes + i, 8);
            h = (h ^ chunk) * 0xBF58476D1CE4E5B9ULL;
            h ^= h >> 31;
        }
        std::uint64_t tail = 0;
        std::memcpy(&tail, bytes + i, size - i);
        h = (h ^ tail) * 0x94D049BB133111EBULL;
        return h ^ (h >> 29);
    }

    void insert(const QString& id, std::size_t pos) {
        const QString* key = &id;
        if (!Text::isTriviallyNormalized(id)) {
            normalized_.push_back(Text::canonical(id));
            key = &normalized_.back();
        }
        const std::uint64_t h = hashOf(*key);
        for (std::size_t at = h & mask_;; at = (at + 1) & mask_) {
            Slot& slot = slots_[at];
            if (!slot.key) {
                slot = Slot{key, h, pos};
                return;
            }
            if (slot.hash == h && *slot.key == *key) {
                slot.pos = pos;  // a later parent with the same id wins
                return;
            }
        }
    }

    std::optional<std::size_t> findCanonical(const QString& key) const {
        const std::uint64_t h = hashOf(key);
        for (std::size_t at = h & mask_;; at = (at + 1) & mask_) {
            const Slot& slot = slots_[at];
            if (!slot.key) return std::nullopt;
            if (slot.hash == h && *slot.key == key) return slot.pos;
        }
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::deque<QString> normalized_;  // canonical forms of ids that are not NFC already
};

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

// Runs work(from, to) over [0, n): for large n in two halves side by side. The
// halves touch disjoint elements; a failure of either is rethrown after both ended.
template <class Work>
void inHalves(std::size_t n, Work work) {
    constexpr std::size_t kWorthASecondThread = 20'000;
    if (n < kWorthASecondThread) {
        work(std::size_t{0}, n);
        return;
    }
    auto upper = std::async(std::launch::async, [&] { work(n / 2, n); });
    try {
        work(std::size_t{0}, n / 2);
    } catch (...) {
        upper.wait();
        throw;
    }
    upper.get();
}

// Groups records by the id in `keyField`. Ids of the parent array are resolved
// through an id table and the records are bucketed by parent position, so
// each group is sorted as positions and copied once at its final size; ids that
// match no parent (orphans) are grouped under their own key.
template <class R, class P, class Less>
QHash<QString, QList<R>> group(const std::vector<R>& records, QString R::*keyField, const std::vector<P>& parentList,
                               const IdTable& parentPos, Less less) {
    if (records.empty()) return {};
    const std::size_t parents = parentList.size();
    constexpr std::size_t orphan = static_cast<std::size_t>(-1);
    std::vector<std::size_t> slot(records.size(), orphan);
    inHalves(records.size(), [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            if (const auto parent = parentPos.find(records[i].*keyField)) slot[i] = *parent;
    });
    std::vector<std::size_t> start(parents + 1, 0);
    std::vector<std::size_t> orphans;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (slot[i] == orphan)
            orphans.push_back(i);
        else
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

    // An id held by several parents resolves to the last; the others have no records.
    std::vector<QList<R>> lists(parents);
    inHalves(parents, [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k) {
            if (start[k] == start[k + 1]) continue;
            std::size_t* first = order.data() + start[k];
            std::size_t* last = order.data() + start[k + 1];
            stableSortPositions(first, last, records, less);
            lists[k].reserve(static_cast<qsizetype>(last - first));
            for (std::size_t* p = first; p < last; ++p) lists[k].append(records[*p]);
        }
    });
    QHash<QString, QList<R>> groups;
    groups.reserve(groupsWithRecords);
    for (std::size_t k = 0; k < parents; ++k)
        if (!lists[k].isEmpty()) groups.insert(Text::canonical(parentList[k].id), std::move(lists[k]));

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
    // The tables are independent of one another and read only the given arrays, so
    // for a large catalogue they are built side by side; each task writes its own
    // fields. A small catalogue is built in this thread, without the threads' cost.
    const std::size_t total = songList.size() + creditList.size() + releaseList.size() + trackList.size() +
                              sampleList.size() + dealList.size() + royaltyList.size() + fileList.size();
    const auto policy = total >= 20'000 ? std::launch::async : std::launch::deferred;
    auto positions = std::async(policy, [&] {
        songPos.reserve(static_cast<qsizetype>(songList.size()));
        for (std::size_t i = 0; i < songList.size(); ++i)
            songPos.insert(Text::canonical(songList[i].id), static_cast<qsizetype>(i));
        for (std::size_t i = 0; i < releaseList.size(); ++i)
            releasePos.insert(Text::canonical(releaseList[i].id), static_cast<qsizetype>(i));
    });
    auto isrcs = std::async(policy, [&] {
        // Reserved up front: growing a QHash hashes every key again.
        isrcOwners.reserve(static_cast<qsizetype>(songList.size()));
        for (const Song& s : songList)
            if (!s.isrc.isEmpty()) ++isrcOwners[CodeCheck::clean(s.isrc)];
    });

    const IdTable songTable(songList);
    auto children = std::async(policy, [&] {
        samples = group(sampleList, &SampleClearance::songId, songList, songTable, KeepOrder{});
        syncDeals = group(dealList, &SyncDeal::songId, songList, songTable, KeepOrder{});
        files = group(fileList, &FileLink::songId, songList, songTable, KeepOrder{});
        royalties = group(royaltyList, &RoyaltyEntry::songId, songList, songTable,
                          [](const RoyaltyEntry& a, const RoyaltyEntry& b) {
                              return a.periodEnd.secondsSince1970 > b.periodEnd.secondsSince1970;
                          });
        tracksByRelease = group(trackList, &ReleaseTrack::releaseId, releaseList, IdTable(releaseList),
                                [](const ReleaseTrack& a, const ReleaseTrack& b) {
                                    return a.disc < b.disc || (a.disc == b.disc && a.trackNumber < b.trackNumber);
                                });
        for (const ReleaseTrack& t : trackList)
            releaseIDsBySong[Text::canonical(t.songId)].insert(Text::canonical(t.releaseId));
    });

    credits = group(creditList, &Credit::songId, songList, songTable,
                    [](const Credit& a, const Credit& b) { return a.sortIndex < b.sortIndex; });

    // get() rethrows a task's failure (out of memory) here, after every task ended.
    positions.wait();
    isrcs.wait();
    children.wait();
    positions.get();
    isrcs.get();
    children.get();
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
