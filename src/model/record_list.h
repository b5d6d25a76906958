#pragma once

#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// Where a record stays in its list for as long as it is there: saving it again keeps
// it in place, and other records coming and going never move it. Slots ascend in the
// list's order, so sorting slots sorts records as the list shows them.
struct RecordSlot {
    std::int32_t value;
    friend auto operator<=>(RecordSlot, RecordSlot) = default;
    friend bool operator==(RecordSlot, RecordSlot) = default;
    friend bool operator==(RecordSlot a, std::int32_t value) { return a.value == value; }
};

// One list of records of the catalogue, in its order, held in chunks of slots.
//
// - Records never move: a removal frees the slot (the others stay where they are), a
//   new record takes the slot after the last one, and a record can be put before the
//   first. The list's order is the order of its slots; freed slots are skipped.
// - Chunks are shared between copies of the list and copied only when written: a
//   list copied for a reader on another thread (a snapshot) costs one pointer per
//   chunk, and a change afterwards copies the one chunk it touches.
// - Reading it as a sequence (size(), operator[](i), iteration) goes through the
//   records in order, as a std::vector would; operator[](RecordSlot) reads by slot.
//
// A const list is safe to read from any number of threads; writing needs the only
// copy that is being written (other copies are not touched).
template <class R>
class RecordList {
public:
    // A chunk holds at most about 128 KiB of records (a power of two of them).
    static constexpr int kChunkBits = std::clamp(int(std::bit_width(std::size_t(128 * 1024) / sizeof(R))) - 1, 6, 12);
    static constexpr std::int32_t kChunkSize = std::int32_t(1) << kChunkBits;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = R;
        using difference_type = std::ptrdiff_t;
        using pointer = const R*;
        using reference = const R&;

        const_iterator() = default;
        const R& operator*() const { return (*list_)[RecordSlot{slot_}]; }
        const R* operator->() const { return &**this; }
        const_iterator& operator++() {
            slot_ = list_->nextLive(slot_ + 1);
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        const_iterator operator+(difference_type n) const {
            if (n == 0) return *this;
            const std::size_t at = list_->indexOf(RecordSlot{slot_}) + std::size_t(n);
            return at >= list_->size() ? list_->end() : const_iterator(list_, list_->slotAt(at).value);
        }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return difference_type(a.index()) - difference_type(b.index());
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.slot_ == b.slot_; }
        RecordSlot slot() const { return RecordSlot{slot_}; }

    private:
        friend class RecordList;
        const_iterator(const RecordList* list, std::int32_t slot) : list_(list), slot_(slot) {}
        std::size_t index() const { return slot_ >= list_->end_ ? list_->size() : list_->indexOf(RecordSlot{slot_}); }
        const RecordList* list_ = nullptr;
        std::int32_t slot_ = 0;
    };
    using iterator = const_iterator;
    using value_type = R;
    using size_type = std::size_t;

    RecordList() = default;
    RecordList(const std::vector<R>& records) {  // NOLINT: plain lists read as catalogue lists
        for (const R& r : records) append(r);
    }
    RecordList(std::vector<R>&& records) {  // NOLINT
        for (R& r : records) append(std::move(r));
    }
    RecordList(std::initializer_list<R> records) {
        for (const R& r : records) append(r);
    }

    // ---- Reading, in order ----
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const R& operator[](std::size_t index) const { return (*this)[slotAt(index)]; }
    const R& operator[](RecordSlot slot) const { return *chunk(slot).at(offset(slot)); }
    const R& front() const { return (*this)[firstLive()]; }
    const R& back() const { return (*this)[lastLive()]; }
    const_iterator begin() const { return const_iterator(this, nextLive(begin_)); }
    const_iterator end() const { return const_iterator(this, end_); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    // Whether a record stands at the slot.
    bool contains(RecordSlot slot) const {
        if (slot.value < begin_ || slot.value >= end_) return false;
        const Chunk* c = chunks_[chunkIndex(slot)].get();
        return c && c->isLive(offset(slot));
    }
    // The slot of the record at `index` in the list's order (index < size()).
    RecordSlot slotAt(std::size_t index) const {
        // The chunk holding it: the last whose records before it are at most `index`.
        const auto it = std::upper_bound(before_.begin(), before_.end(), std::int64_t(index));
        const std::size_t k = std::size_t(it - before_.begin()) - 1;
        const std::int32_t within = std::int32_t(std::int64_t(index) - before_[k]);
        return RecordSlot{base_ + std::int32_t(k) * kChunkSize + chunks_[k]->select(within)};
    }
    // The place of the record at the slot in the list's order.
    std::size_t indexOf(RecordSlot slot) const {
        const std::size_t k = chunkIndex(slot);
        return std::size_t(before_[k] + chunks_[k]->rank(offset(slot)));
    }
    // The slots in use lie in [firstSlot, endSlot).
    RecordSlot firstSlot() const { return RecordSlot{begin_}; }
    RecordSlot endSlot() const { return RecordSlot{end_}; }
    // Slots in use that hold no record.
    std::size_t freeSlots() const { return std::size_t(end_ - begin_) - size_; }

    std::vector<R> toVector() const { return std::vector<R>(begin(), end()); }
    // The same records in the same order.
    friend bool operator==(const RecordList& a, const std::vector<R>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }
    friend bool operator==(const RecordList& a, const RecordList& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }
    // The records in order, by address: for work that reads them by position many times.
    std::vector<const R*> pointers() const {
        std::vector<const R*> out;
        out.reserve(size_);
        for (const R& r : *this) out.push_back(&r);
        return out;
    }

    // ---- Writing (the copy being written must be the only one writing) ----
    // The record at the slot, to change in place (its chunk is copied first when shared).
    R& writable(RecordSlot slot) { return *ownChunk(slot).at(offset(slot)); }
    RecordSlot append(R record) {
        const RecordSlot slot{end_};
        if (end_ == base_ + std::int32_t(chunks_.size()) * kChunkSize) chunks_.emplace_back();
        ++end_;
        put(slot, std::move(record));
        return slot;
    }
    RecordSlot prepend(R record) {
        if (begin_ == base_) {
            chunks_.insert(chunks_.begin(), nullptr);
            before_.insert(before_.begin(), 0);
            base_ -= kChunkSize;
        }
        --begin_;
        const RecordSlot slot{begin_};
        put(slot, std::move(record));
        return slot;
    }
    // Makes room for slots [firstSlot, firstSlot + count) of an empty list; then
    // putAt() fills them in any order, and a slot not filled stays free.
    void reserveSlots(std::size_t count) {
        Q_ASSERT(size_ == 0 && begin_ == end_);
        chunks_.resize((count + std::size_t(kChunkSize) - 1) / std::size_t(kChunkSize));
        before_.assign(chunks_.size(), 0);
        end_ = begin_ + std::int32_t(count);
    }
    // Puts a record at a free slot reserved by reserveSlots(). Writes of different
    // chunks may run on different threads; call recount() when all are done.
    void putAt(RecordSlot slot, R record) {
        std::shared_ptr<Chunk>& c = chunks_[chunkIndex(slot)];
        if (!c) c = std::make_shared<Chunk>();
        c->emplace(offset(slot), std::move(record));
    }
    // Makes every chunk of the slots reserved by reserveSlots(), for putConcurrently().
    void makeChunks() {
        for (std::shared_ptr<Chunk>& c : chunks_)
            if (!c) c = std::make_shared<Chunk>();
    }
    // putAt() that any number of threads may call at once, for different slots, once
    // makeChunks() has made the chunks; recount() when all are done.
    void putConcurrently(RecordSlot slot, R record) {
        chunks_[chunkIndex(slot)]->emplaceConcurrently(offset(slot), std::move(record));
    }
    // Counts the records after putAt() or putConcurrently(); a chunk left without
    // records goes.
    void recount() {
        std::int64_t total = 0;
        for (std::size_t k = 0; k < chunks_.size(); ++k) {
            if (chunks_[k] && chunks_[k]->count == 0) chunks_[k].reset();
            before_[k] = total;
            total += chunks_[k] ? chunks_[k]->count : 0;
        }
        size_ = std::size_t(total);
    }
    // Puts the records of `tail` (a list filled by append()) after this list's, taking
    // its chunks as they are: no record moves. The slots from the end of this list's
    // last chunk to the tail's first record stay free.
    void appendChunks(RecordList&& tail) {
        if (tail.size_ == 0) return;
        if (size_ == 0) {
            *this = std::move(tail);
            return;
        }
        Q_ASSERT(tail.base_ == 0 && tail.begin_ == 0);
        const std::int32_t start = base_ + std::int32_t(chunks_.size()) * kChunkSize;
        for (std::shared_ptr<Chunk>& c : tail.chunks_) chunks_.push_back(std::move(c));
        before_.resize(chunks_.size());
        end_ = start + tail.end_;
        recount();
        tail = RecordList();
    }
    // Takes the record out; the slot stays free.
    void erase(RecordSlot slot) {
        const std::size_t k = chunkIndex(slot);
        if (chunks_[k].use_count() == 1 && chunks_[k]->count == 1) {
            chunks_[k].reset();  // its last record: the chunk goes
        } else {
            ownChunk(slot).destroy(offset(slot));
        }
        counted(k, -1);
    }
    // The same records in slots 0 to size() - 1, in order, without free slots.
    RecordList compacted() const {
        RecordList out;
        out.reserveSlots(size_);
        std::int32_t next = 0;
        for (const R& r : *this) out.putAt(RecordSlot{next++}, r);
        out.recount();
        return out;
    }

private:
    struct Chunk {
        static constexpr int kWords = (kChunkSize + 63) / 64;
        std::uint64_t live[kWords] = {};
        std::int32_t count = 0;
        alignas(R) std::byte storage[sizeof(R) * std::size_t(kChunkSize)];

        // Leaves the storage as it is (a value-initialised chunk would clear 128 KiB first).
        Chunk() {}  // NOLINT(modernize-use-equals-default)
        Chunk(const Chunk& other) : count(other.count) {
            std::memcpy(live, other.live, sizeof live);
            for (std::int32_t i = 0; i < kChunkSize; ++i)
                if (isLive(i)) new (raw(i)) R(*other.at(i));
        }
        Chunk& operator=(const Chunk&) = delete;
        ~Chunk() {
            for (std::int32_t i = 0; i < kChunkSize; ++i)
                if (isLive(i)) at(i)->~R();
        }

        void* raw(std::int32_t i) { return storage + sizeof(R) * std::size_t(i); }
        R* at(std::int32_t i) { return std::launder(reinterpret_cast<R*>(raw(i))); }
        const R* at(std::int32_t i) const {
            return std::launder(reinterpret_cast<const R*>(storage + sizeof(R) * std::size_t(i)));
        }
        bool isLive(std::int32_t i) const { return (live[i >> 6] >> (i & 63)) & 1u; }
        void emplace(std::int32_t i, R&& r) {
            new (raw(i)) R(std::move(r));
            live[i >> 6] |= std::uint64_t(1) << (i & 63);
            ++count;
        }
        void emplaceConcurrently(std::int32_t i, R&& r) {
            new (raw(i)) R(std::move(r));
            std::atomic_ref<std::uint64_t>(live[i >> 6])
                .fetch_or(std::uint64_t(1) << (i & 63), std::memory_order_relaxed);
            std::atomic_ref<std::int32_t>(count).fetch_add(1, std::memory_order_relaxed);
        }
        void destroy(std::int32_t i) {
            at(i)->~R();
            live[i >> 6] &= ~(std::uint64_t(1) << (i & 63));
            --count;
        }
        // Live records before offset i.
        std::int32_t rank(std::int32_t i) const {
            std::int32_t n = 0;
            for (int w = 0; w < (i >> 6); ++w) n += std::popcount(live[w]);
            if (i & 63) n += std::popcount(live[i >> 6] & ((std::uint64_t(1) << (i & 63)) - 1));
            return n;
        }
        // The offset of the live record with `n` live records before it.
        std::int32_t select(std::int32_t n) const {
            for (int w = 0; w < kWords; ++w) {
                const int here = std::popcount(live[w]);
                if (n < here) {
                    std::uint64_t bits = live[w];
                    for (int k = 0; k < n; ++k) bits &= bits - 1;
                    return std::int32_t(w * 64 + std::countr_zero(bits));
                }
                n -= here;
            }
            return kChunkSize;
        }
        // The first live offset at or after i, or kChunkSize.
        std::int32_t nextLive(std::int32_t i) const {
            if (i >= kChunkSize) return kChunkSize;
            int w = i >> 6;
            std::uint64_t bits = live[w] & (~std::uint64_t(0) << (i & 63));
            while (bits == 0) {
                if (++w >= kWords) return kChunkSize;
                bits = live[w];
            }
            return std::int32_t(w * 64 + std::countr_zero(bits));
        }
    };

    std::size_t chunkIndex(RecordSlot slot) const { return std::size_t((slot.value - base_) >> kChunkBits); }
    static std::int32_t offset(RecordSlot slot) { return slot.value & (kChunkSize - 1); }
    const Chunk& chunk(RecordSlot slot) const { return *chunks_[chunkIndex(slot)]; }
    Chunk& ownChunk(RecordSlot slot) {
        std::shared_ptr<Chunk>& c = chunks_[chunkIndex(slot)];
        if (!c)
            c = std::make_shared<Chunk>();
        else if (c.use_count() > 1)
            c = std::make_shared<Chunk>(*c);  // a copy of the list still reads the old one
        return *c;
    }
    void put(RecordSlot slot, R&& record) {
        if (before_.size() < chunks_.size()) before_.resize(chunks_.size(), std::int64_t(size_));
        ownChunk(slot).emplace(offset(slot), std::move(record));
        counted(chunkIndex(slot), +1);
    }
    void counted(std::size_t k, int delta) {
        for (std::size_t j = k + 1; j < before_.size(); ++j) before_[j] += delta;
        size_ = std::size_t(std::int64_t(size_) + delta);
    }
    // The first slot at or after `from` holding a record, or end_.
    std::int32_t nextLive(std::int32_t from) const {
        for (std::int32_t s = std::max(from, begin_); s < end_;) {
            const std::size_t k = chunkIndex(RecordSlot{s});
            const Chunk* c = chunks_[k].get();
            const std::int32_t chunkStart = base_ + std::int32_t(k) * kChunkSize;
            if (c) {
                const std::int32_t at = c->nextLive(s - chunkStart);
                if (at < kChunkSize) return std::min(chunkStart + at, end_);
            }
            s = chunkStart + kChunkSize;
        }
        return end_;
    }
    RecordSlot firstLive() const { return RecordSlot{nextLive(begin_)}; }
    RecordSlot lastLive() const { return slotAt(size_ - 1); }

    std::vector<std::shared_ptr<Chunk>> chunks_;  // a chunk without records may be none
    std::vector<std::int64_t> before_;            // records in the chunks before each chunk
    std::int32_t base_ = 0;                       // the first slot of the first chunk
    std::int32_t begin_ = 0;                      // slots in use: [begin_, end_)
    std::int32_t end_ = 0;
    std::size_t size_ = 0;
};
