/*
 * Builds the catalogue index from the record lists. Each table is filled in two steps: first the
 * keys of a list are bucketed by the shard they fall in, then the shards are filled side by side,
 * so no two threads ever write the same shard. Position tables map an id to one slot, group tables
 * collect child slots under the parent id sorted by the type's order, and the ISRC table collects
 * song ids by cleaned ISRC. The file also holds the small containers those tables store: SlotList
 * with two slots inline, and IdList with its first id inline.
 */
#include "model/catalog_index.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>

#include "model/catalog_index_grouping.h"
#include "model/code_check.h"
#include "platform/parallel.h"

namespace {

// Buckets are indexed by shard number, so their count must match the shard count of the index
// tables.
constexpr int kShards = SlotGroups::kShards;

// Large lists are read in ranges side by side; small ones on the calling thread.
constexpr std::size_t kWorthAnotherThread = 20'000;

// A list under 20,000 records gets maxThreads 1; one of 20,000 or more gets up to 4 threads, with
// minChunk 10,000.
Parallel::Options spread(std::size_t n) {
    return {.maxThreads = n < kWorthAnotherThread ? 1 : 4, .minChunk = kWorthAnotherThread / 2};
}

// The keys of a list's records with their slots, bucketed by the shard each key
// lives in, each bucket in slot order. `keyOf(record)` gives the key, or none for a
// record that has no entry.
template <class K, class R, class KeyOf>
std::vector<std::vector<std::pair<K, RecordSlot>>> bucketed(const RecordList<R>& list, KeyOf keyOf) {
    using Buckets = std::vector<std::vector<std::pair<K, RecordSlot>>>;
    const std::size_t n = list.size();
    // An empty list still yields one empty bucket per shard, so callers can index buckets[s] for
    // every shard.
    if (n == 0) return Buckets(kShards);
    std::vector<std::pair<std::size_t, Buckets>> ranges;
    std::mutex guard;
    Parallel::forRanges(
        n,
        [&](std::size_t from, std::size_t to) {
            Buckets local(kShards);
            auto it = list.begin() + std::ptrdiff_t(from);
            for (std::size_t i = from; i < to; ++i, ++it)
                if (std::optional<K> key = keyOf(*it)) {
                    // Uses the same shard function as the table will, so the bucket for shard s
                    // holds exactly the keys that shard s receives.
                    const int shard = ShardedHash<K, int>::shardOf(*key);
                    local[size_t(shard)].emplace_back(std::move(*key), it.slot());
                }
            // Each range fills its own buckets without the lock; only handing them over takes the
            // mutex, tagged with the range's first index.
            std::lock_guard lock(guard);
            ranges.emplace_back(from, std::move(local));
        },
        spread(n));
    // Ranges finish in any order, so sorting them by first index and then concatenating per shard
    // puts every bucket back in list order, which the tie order of groups relies on.
    std::sort(ranges.begin(), ranges.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (ranges.size() == 1) return std::move(ranges.front().second);
    Buckets out(kShards);
    for (auto& [from, local] : ranges)
        for (int s = 0; s < kShards; ++s)
            for (auto& item : local[size_t(s)]) out[size_t(s)].push_back(std::move(item));
    return out;
}

// Stable sort of a group's slots by the records they point to; short groups (the
// usual case) by insertion.
template <class R, class Less>
void stableSortSlots(RecordSlot* begin, RecordSlot* end, const RecordList<R>& records, Less less) {
    const auto before = [&](RecordSlot a, RecordSlot b) { return less(records[a], records[b]); };
    // Insertion moves a slot left only past a strictly greater record, so equal records keep their
    // order, just as std::stable_sort does for longer groups.
    if (end - begin <= 16) {
        for (RecordSlot* i = begin + 1; i < end; ++i) {
            const RecordSlot value = *i;
            RecordSlot* j = i;
            for (; j > begin && before(value, *(j - 1)); --j) *j = *(j - 1);
            *j = value;
        }
    } else {
        std::stable_sort(begin, end, before);
    }
}

// The children of R grouped by the id their grouping key holds, each group in its order.
template <class R>
void group(SlotGroups& groups, const RecordList<R>& records) {
    using G = CatalogIndexGrouping::Of<R>;
    // Every record yields a key whatever its parent id holds, so every child is placed in some
    // group.
    auto buckets =
        bucketed<RecordId>(records, [](const R& r) { return std::optional<RecordId>(G::key(r).canonical()); });
    Parallel::forEach(
        kShards,
        [&](std::size_t s) {
            if (buckets[s].empty()) return;
            SlotGroups::Shard& shard = groups.shard(int(s));
            // Slots are appended in bucket order, that is list order, and each group is then
            // sorted by its type's order.
            for (const auto& [key, slot] : buckets[s]) shard[key].append(slot);
            for (SlotList& group : shard) {
                stableSortSlots(group.begin(), group.end(), records, &G::before);
                // Squeezing after the sort frees the doubling slack left by the appends; squeezing
                // the shard then frees its spare hash room.
                group.squeeze();
            }
            shard.squeeze();
        },
        spread(records.size()));
}

template <class R>
void place(ShardedHash<RecordId, RecordSlot>& positions, const RecordList<R>& records) {
    auto buckets = bucketed<RecordId>(records, [](const R& r) { return std::optional<RecordId>(r.id.canonical()); });
    Parallel::forEach(
        kShards,
        [&](std::size_t s) {
            if (buckets[s].empty()) return;
            auto& shard = positions.shard(int(s));
            shard.reserve(qsizetype(buckets[s].size()));
            for (const auto& [key, slot] : buckets[s]) shard.insert(key, slot);  // a later record wins
        },
        spread(records.size()));
}

CompactText cleanedIsrc(const CompactText& isrc) { return CompactText(CodeCheck::clean(isrc)); }

}  // namespace

CatalogIndex::CatalogIndex(const RecordList<Song>& songList, const RecordList<Credit>& creditList,
                           const RecordList<Release>& releaseList, const RecordList<ReleaseTrack>& trackList,
                           const RecordList<SampleClearance>& sampleList, const RecordList<SyncDeal>& dealList,
                           const RecordList<RoyaltyEntry>& royaltyList, const RecordList<FileLink>& fileList) {
    // The tables are independent of one another and read only the given lists; each
    // is built shard by shard, side by side for a large catalogue.
    place(songPos, songList);
    place(releasePos, releaseList);
    {
        auto buckets = bucketed<CompactText>(songList, [](const Song& s) -> std::optional<CompactText> {
            // A song without an ISRC gets no entry; any other is keyed by its cleaned ISRC, so
            // spellings that clean to the same text share one entry.
            if (s.isrc.isEmpty()) return std::nullopt;
            return cleanedIsrc(s.isrc);
        });
        Parallel::forEach(
            kShards,
            [&](std::size_t s) {
                if (buckets[s].empty()) return;
                IsrcOwners::Shard& shard = isrcOwners.shard(int(s));
                shard.reserve(qsizetype(buckets[s].size()));
                // Ids are appended without a duplicate check, so a song id listed twice with the
                // same ISRC appears twice.
                for (const auto& [key, slot] : buckets[s]) shard[key].append(songList[slot].id);
                shard.squeeze();
            },
            spread(songList.size()));
    }
    group(credits, creditList);
    group(samples, sampleList);
    group(syncDeals, dealList);
    group(royalties, royaltyList);
    group(files, fileList);
    group(tracksByRelease, trackList);
    // Built on the calling thread; a release holding one song on several tracks is recorded once
    // for it, because IdSet skips duplicates.
    for (const ReleaseTrack& t : trackList) releaseIDsBySong[t.songId.canonical()].insert(t.releaseId.canonical());
}

namespace {

template <class R>
RecordList<R> listOf(const std::vector<R>& records) {
    return RecordList<R>(records);
}

}  // namespace

CatalogIndex::CatalogIndex(const RecordSet& lists)
    : CatalogIndex(listOf(lists.get<Song>()), listOf(lists.get<Credit>()), listOf(lists.get<Release>()),
                   listOf(lists.get<ReleaseTrack>()), listOf(lists.get<SampleClearance>()),
                   listOf(lists.get<SyncDeal>()), listOf(lists.get<RoyaltyEntry>()), listOf(lists.get<FileLink>())) {}

std::optional<RecordSlot> CatalogIndex::songPosition(const QString& songId) const {
    const RecordSlot* slot = songPos.find(RecordId(songId).canonical());
    return slot ? std::optional(*slot) : std::nullopt;
}

std::optional<RecordSlot> CatalogIndex::releasePosition(const QString& releaseId) const {
    const RecordSlot* slot = releasePos.find(RecordId(releaseId).canonical());
    return slot ? std::optional(*slot) : std::nullopt;
}

template <class R>
const CatalogIndex::Positions& CatalogIndex::positionsOf(const RecordId& key) const {
    // A shared empty list, so a missing key still returns a reference that stays valid rather than
    // a temporary.
    static const Positions none;
    const Positions* found = (this->*CatalogIndexGrouping::Of<R>::table).find(key.canonical());
    return found ? *found : none;
}

template <class R>
const CatalogIndex::Positions& CatalogIndex::positionsOf(const QString& key) const {
    return positionsOf<R>(RecordId(key));
}

QSet<QString> CatalogIndex::releaseIDsOf(const QString& songId) const {
    const IdSet* ids = releaseIDsBySong.find(RecordId(songId).canonical());
    return ids ? ids->toSet() : QSet<QString>();
}

// The given ISRC is cleaned the same way the constructor cleaned stored ones, so a code written
// differently still finds its owners.
qsizetype CatalogIndex::isrcCount(const QString& isrc) const {
    const IdList* owners = isrcOwners.find(CompactText(CodeCheck::clean(isrc)));
    return owners ? owners->size() : 0;
}

QStringList CatalogIndex::isrcSongIds(const QString& isrc) const {
    QStringList out;
    if (const IdList* owners = isrcOwners.find(CompactText(CodeCheck::clean(isrc))))
        for (const RecordId& id : *owners) out << id;
    return out;
}

// Explicit instantiations of positionsOf for the six grouped child types, so that callers outside
// this file link against them.
#define CADENZO_INDEX_GROUPS(R)                                                                 \
    template const CatalogIndex::Positions& CatalogIndex::positionsOf<R>(const QString&) const; \
    template const CatalogIndex::Positions& CatalogIndex::positionsOf<R>(const RecordId&) const;

CADENZO_INDEX_GROUPS(Credit)
CADENZO_INDEX_GROUPS(SampleClearance)
CADENZO_INDEX_GROUPS(SyncDeal)
CADENZO_INDEX_GROUPS(RoyaltyEntry)
CADENZO_INDEX_GROUPS(FileLink)
CADENZO_INDEX_GROUPS(ReleaseTrack)

// ---- SlotList ----

void SlotList::assign(const RecordSlot* from, qint32 count) {
    // Any block of its own is freed first and the list reset to inline, so assigning two slots or
    // fewer needs no allocation.
    if (capacity_ > kInline) delete[] store_.heap;
    capacity_ = kInline;
    size_ = 0;
    if (count > kInline) {
        store_.heap = new RecordSlot[size_t(count)];
        capacity_ = count;
    }
    std::copy(from, from + count, data());
    size_ = count;
}

void SlotList::squeeze() {
    // The copy constructor assigns exactly size_ slots, so move-assigning the copy in drops the
    // slack: three slots in capacity 8 end with capacity 3.
    if (capacity_ > kInline && capacity_ > size_) *this = SlotList(*this);  // the copy holds exactly its slots
}

void SlotList::insert(qsizetype at, RecordSlot slot) {
    // Capacity doubles from the inline two to 4, 8, 16; `at` must lie between 0 and size_.
    if (size_ == capacity_) {
        const qint32 grown = capacity_ * 2;
        auto* heap = new RecordSlot[size_t(grown)];
        std::copy(begin(), end(), heap);
        if (capacity_ > kInline) delete[] store_.heap;
        store_.heap = heap;
        capacity_ = grown;
    }
    RecordSlot* d = data();
    std::copy_backward(d + at, d + size_, d + size_ + 1);
    d[at] = slot;
    ++size_;
}

void SlotList::removeOne(RecordSlot slot) {
    RecordSlot* d = data();
    RecordSlot* found = std::find(d, d + size_, slot);
    // Only the first equal slot is removed, and an absent slot changes nothing; the block is never
    // shrunk.
    if (found == d + size_) return;
    std::copy(found + 1, d + size_, found);
    --size_;
}

// ---- IdList, IdSet, IsrcOwners ----

void IdList::append(const RecordId& id) {
    // The first id is held in one_; the second moves it into a new vector, after which every id
    // lives there.
    if (size_ == 0) {
        one_ = id;
    } else {
        if (!more_) more_ = new std::vector<RecordId>{std::exchange(one_, RecordId())};
        more_->push_back(id);
    }
    ++size_;
}

void IdList::removeOne(const RecordId& id) {
    // With no vector there is at most one id, and it is removed only when it matches.
    if (!more_) {
        if (size_ == 1 && one_ == id) {
            one_ = RecordId();
            size_ = 0;
        }
        return;
    }
    // Once the vector exists the ids stay in it, even if removals bring the count to one or none,
    // and begin keeps pointing into it.
    const auto found = std::find(more_->begin(), more_->end(), id);
    if (found == more_->end()) return;
    more_->erase(found);
    --size_;
}

QSet<QString> IdSet::toSet() const {
    QSet<QString> out;
    for (const RecordId& id : ids_) out.insert(id);
    return out;
}

// Flattens all shards into one plain table, turning each cleaned ISRC's ids into strings in their
// stored order.
IsrcOwners::operator QHash<QString, QStringList>() const {
    QHash<QString, QStringList> out;
    for (int s = 0; s < kShards; ++s)
        for (auto it = shard(s).cbegin(); it != shard(s).cend(); ++it) {
            QStringList& ids = out[it.key()];
            for (const RecordId& id : it.value()) ids << id;
        }
    return out;
}
