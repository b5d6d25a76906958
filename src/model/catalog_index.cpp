#include "model/catalog_index.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>

#include "model/catalog_index_grouping.h"
#include "model/code_check.h"
#include "model/position_gaps.h"
#include "platform/parallel.h"

namespace {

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
// groups (the usual case) by insertion.
template <class R, class Less>
void stableSortPositions(qsizetype* begin, qsizetype* end, const std::vector<R>& records, Less less) {
    const auto before = [&](qsizetype a, qsizetype b) { return less(records[size_t(a)], records[size_t(b)]); };
    if (end - begin <= 16) {
        for (qsizetype* i = begin + 1; i < end; ++i) {
            const qsizetype value = *i;
            qsizetype* j = i;
            for (; j > begin && before(value, *(j - 1)); --j) *j = *(j - 1);
            *j = value;
        }
    } else {
        std::stable_sort(begin, end, before);
    }
}

// Runs work(from, to) over [0, n), spread over the pool for large n.
void inRanges(std::size_t n, const std::function<void(std::size_t, std::size_t)>& work) {
    constexpr std::size_t kWorthAnotherThread = 20'000;
    Parallel::forRanges(n, work, {.maxThreads = n < kWorthAnotherThread ? 1 : 4, .minChunk = kWorthAnotherThread / 2});
}

// Groups the positions of records by the id their grouping key holds. Ids of the
// parent list are resolved through an id table and the records are bucketed by
// parent position, so each group is sorted once at its final size; ids that match no
// parent (orphans) are grouped under their own key.
template <class R, class P>
PositionGroups group(const std::vector<R>& records, const std::vector<P>& parentList, const IdTable& parentPos) {
    using G = CatalogIndexGrouping::Of<R>;
    PositionGroups groups;
    if (records.empty()) return groups;
    const std::size_t parents = parentList.size();
    constexpr std::size_t orphan = static_cast<std::size_t>(-1);
    std::vector<std::size_t> slot(records.size(), orphan);
    inRanges(records.size(), [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            if (const auto parent = parentPos.find(G::key(records[i]))) slot[i] = *parent;
    });
    std::vector<std::size_t> start(parents + 1, 0);
    std::vector<qsizetype> orphans;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (slot[i] == orphan)
            orphans.push_back(qsizetype(i));
        else
            ++start[slot[i] + 1];
    }
    qsizetype groupsWithRecords = 0;
    for (std::size_t k = 0; k < parents; ++k) {
        if (start[k + 1] > 0) ++groupsWithRecords;
        start[k + 1] += start[k];
    }
    // Record positions bucketed by parent, in list order within each bucket.
    std::vector<qsizetype> order(records.size() - orphans.size());
    std::vector<std::size_t> next(start.begin(), start.end() - 1);
    for (std::size_t i = 0; i < records.size(); ++i)
        if (slot[i] != orphan) order[next[slot[i]]++] = qsizetype(i);

    // An id held by several parents resolves to the last; the others have no records.
    std::vector<CatalogIndex::Positions> lists(parents);
    inRanges(parents, [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k) {
            if (start[k] == start[k + 1]) continue;
            qsizetype* first = order.data() + start[k];
            qsizetype* last = order.data() + start[k + 1];
            stableSortPositions(first, last, records, &G::before);
            lists[k] = CatalogIndex::Positions(first, last);
        }
    });
    groups.reserve(groupsWithRecords);
    for (std::size_t k = 0; k < parents; ++k)
        if (!lists[k].isEmpty()) groups.add(Text::canonical(parentList[k].id), std::move(lists[k]));

    if (!orphans.empty()) {
        QHash<QString, std::vector<qsizetype>> byKey;
        for (qsizetype i : orphans) byKey[Text::canonical(G::key(records[size_t(i)]))].push_back(i);
        for (auto it = byKey.begin(); it != byKey.end(); ++it) {
            auto& positions = it.value();
            stableSortPositions(positions.data(), positions.data() + positions.size(), records, &G::before);
            CatalogIndex::Positions list;
            for (qsizetype p : positions) list.append(qint32(p));
            groups.add(it.key(), std::move(list));
        }
    }
    return groups;
}

}  // namespace

CatalogIndex::CatalogIndex(const std::vector<Song>& songList, const std::vector<Credit>& creditList,
                           const std::vector<Release>& releaseList, const std::vector<ReleaseTrack>& trackList,
                           const std::vector<SampleClearance>& sampleList, const std::vector<SyncDeal>& dealList,
                           const std::vector<RoyaltyEntry>& royaltyList, const std::vector<FileLink>& fileList) {
    // The tables are independent of one another and read only the given lists, so for
    // a large catalogue they are built side by side; each task writes its own fields.
    const std::size_t total = songList.size() + creditList.size() + releaseList.size() + trackList.size() +
                              sampleList.size() + dealList.size() + royaltyList.size() + fileList.size();
    const IdTable songTable(songList);
    const std::function<void()> tasks[] = {
        [&] {
            songPos.reserve(static_cast<qsizetype>(songList.size()));
            for (std::size_t i = 0; i < songList.size(); ++i)
                songPos.insert(Text::canonical(songList[i].id), static_cast<qsizetype>(i));
            for (std::size_t i = 0; i < releaseList.size(); ++i)
                releasePos.insert(Text::canonical(releaseList[i].id), static_cast<qsizetype>(i));
        },
        [&] {
            // Reserved up front: growing a QHash hashes every key again.
            isrcOwners.reserve(static_cast<qsizetype>(songList.size()));
            for (const Song& s : songList)
                if (!s.isrc.isEmpty()) isrcOwners[CodeCheck::clean(s.isrc)].append(s.id);
        },
        [&] {
            samples = group(sampleList, songList, songTable);
            syncDeals = group(dealList, songList, songTable);
            files = group(fileList, songList, songTable);
            royalties = group(royaltyList, songList, songTable);
            tracksByRelease = group(trackList, releaseList, IdTable(releaseList));
            for (const ReleaseTrack& t : trackList)
                releaseIDsBySong[Text::canonical(t.songId)].insert(Text::canonical(t.releaseId));
        },
        [&] { credits = group(creditList, songList, songTable); },
    };
    Parallel::forEach(std::size(tasks), [&](std::size_t i) { tasks[i](); },
                      {.maxThreads = total >= 20'000 ? int(std::size(tasks)) : 1});
}

CatalogIndex::CatalogIndex(const RecordSet& lists)
    : CatalogIndex(lists.get<Song>(), lists.get<Credit>(), lists.get<Release>(), lists.get<ReleaseTrack>(),
                   lists.get<SampleClearance>(), lists.get<SyncDeal>(), lists.get<RoyaltyEntry>(),
                   lists.get<FileLink>()) {}

std::optional<qsizetype> CatalogIndex::songPosition(const QString& songId) const {
    return songPos.find(Text::canonical(songId));
}

std::optional<qsizetype> CatalogIndex::releasePosition(const QString& releaseId) const {
    return releasePos.find(Text::canonical(releaseId));
}

template <class R>
const CatalogIndex::Positions& CatalogIndex::positionsOf(const QString& key) const {
    static const Positions none;
    const Positions* found = (this->*CatalogIndexGrouping::Of<R>::table).find(Text::canonical(key));
    return found ? *found : none;
}

// ---- PositionGroups ----

void PositionGroups::reserve(qsizetype groups) {
    slotOf_.reserve(groups);
    slots_.reserve(groups);
}

const PositionGroups::Positions* PositionGroups::find(const QString& key) const {
    const auto it = slotOf_.constFind(key);
    return it == slotOf_.constEnd() ? nullptr : &slots_.at(*it);
}

PositionGroups::Positions& PositionGroups::group(const QString& key) {
    if (const auto it = slotOf_.constFind(key); it != slotOf_.constEnd()) return slots_[*it];
    qint32 slot;
    if (!free_.isEmpty()) {
        slot = free_.takeLast();
    } else {
        slot = qint32(slots_.size());
        slots_.append(Positions());
    }
    slotOf_.insert(key, slot);
    return slots_[slot];
}

void PositionGroups::add(const QString& key, Positions positions) { group(key) = std::move(positions); }

void PositionGroups::remove(const QString& key, qsizetype pos) {
    const auto it = slotOf_.constFind(key);
    if (it == slotOf_.constEnd()) return;
    Positions& positions = slots_[*it];
    positions.removeOne(qint32(pos));
    if (!positions.isEmpty()) return;
    free_.append(*it);
    slotOf_.remove(key);
}

void PositionGroups::closeGaps(const std::vector<qsizetype>& at) {
    const PositionGaps<qint32> gaps(at);
    for (Positions& positions : slots_)
        for (qint32& p : positions) p = gaps.shifted(p);
}

QHash<QString, PositionGroups::Positions> PositionGroups::toHash() const {
    QHash<QString, Positions> out;
    out.reserve(slotOf_.size());
    for (auto it = slotOf_.constBegin(); it != slotOf_.constEnd(); ++it) out.insert(it.key(), slots_.at(*it));
    return out;
}

// ---- PositionTable ----

void PositionTable::reserve(qsizetype keys) {
    slotOf_.reserve(keys);
    positions_.reserve(keys);
}

std::optional<qsizetype> PositionTable::find(const QString& key) const {
    const auto it = slotOf_.constFind(key);
    if (it == slotOf_.constEnd()) return std::nullopt;
    return positions_.at(*it);
}

void PositionTable::insert(const QString& key, qsizetype pos) {
    if (const auto it = slotOf_.constFind(key); it != slotOf_.constEnd()) {
        positions_[*it] = pos;
        return;
    }
    qint32 slot;
    if (!free_.isEmpty()) {
        slot = free_.takeLast();
        positions_[slot] = pos;
    } else {
        slot = qint32(positions_.size());
        positions_.append(pos);
    }
    slotOf_.insert(key, slot);
}

void PositionTable::remove(const QString& key, qsizetype pos) {
    const auto it = slotOf_.find(key);
    if (it == slotOf_.end() || positions_.at(*it) != pos) return;
    free_.append(*it);
    slotOf_.erase(it);
}

void PositionTable::closeGaps(const std::vector<qsizetype>& at) {
    // Free slots are renumbered too: they are written again before they are read.
    const PositionGaps<qsizetype> gaps(at);
    for (qsizetype& p : positions_) p = gaps.shifted(p);
}

void PositionTable::movedToFront(const QString& key, qsizetype from) {
    for (qsizetype& p : positions_) p += qsizetype(p < from);
    insert(key, 0);
}

QHash<QString, qsizetype> PositionTable::toHash() const {
    QHash<QString, qsizetype> out;
    out.reserve(slotOf_.size());
    for (auto it = slotOf_.constBegin(); it != slotOf_.constEnd(); ++it) out.insert(it.key(), positions_.at(*it));
    return out;
}

template const CatalogIndex::Positions& CatalogIndex::positionsOf<Credit>(const QString&) const;
template const CatalogIndex::Positions& CatalogIndex::positionsOf<SampleClearance>(const QString&) const;
template const CatalogIndex::Positions& CatalogIndex::positionsOf<SyncDeal>(const QString&) const;
template const CatalogIndex::Positions& CatalogIndex::positionsOf<RoyaltyEntry>(const QString&) const;
template const CatalogIndex::Positions& CatalogIndex::positionsOf<FileLink>(const QString&) const;
template const CatalogIndex::Positions& CatalogIndex::positionsOf<ReleaseTrack>(const QString&) const;

qsizetype CatalogIndex::isrcCount(const QString& isrc) const {
    const auto it = isrcOwners.constFind(CodeCheck::clean(isrc));
    return it == isrcOwners.constEnd() ? 0 : it->size();
}

QStringList CatalogIndex::isrcSongIds(const QString& isrc) const { return isrcOwners.value(CodeCheck::clean(isrc)); }
