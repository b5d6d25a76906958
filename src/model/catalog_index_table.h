#pragma once

#include <QtGlobal>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

// The tables of the catalogue index: hash tables split into shards, each shared between
// copies of the index until one of them writes it.

// One shard: its entries side by side in one array (no node per entry, no spare
// storage once built), found through a table of 4-byte places probed linearly. A place
// holds the entry's number and 8 bits of its key's hash, so a probe reads an entry only
// when those bits match. The place table is kept at most three quarters full.
template <class K, class V>
class IndexShard {
public:
    struct Entry {
        K key;
        V value;
    };

    template <bool Const>
    class Iterator {
        using E = std::conditional_t<Const, const Entry, Entry>;

    public:
        explicit Iterator(E* at) : at_(at) {}
        decltype(auto) operator*() const { return (at_->value); }
        auto* operator->() const { return &at_->value; }
        const K& key() const { return at_->key; }
        decltype(auto) value() const { return (at_->value); }
        Iterator& operator++() {
            ++at_;
            return *this;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.at_ == b.at_; }

    private:
        E* at_;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    qsizetype size() const { return qsizetype(entries_.size()); }
    bool isEmpty() const { return entries_.empty(); }
    iterator begin() { return iterator(entries_.data()); }
    iterator end() { return iterator(entries_.data() + entries_.size()); }
    const_iterator begin() const { return const_iterator(entries_.data()); }
    const_iterator end() const { return const_iterator(entries_.data() + entries_.size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    // `hash` is the key's hash, as the sharded table computes it once.
    const V* find(const K& key, std::size_t hash) const {
        const std::int64_t at = placeOf(key, hash);
        return at < 0 ? nullptr : &entries_[entryAt(std::size_t(at))].value;
    }
    V& slot(const K& key, std::size_t hash) {
        const std::int64_t at = placeOf(key, hash);
        if (at >= 0) return entries_[entryAt(std::size_t(at))].value;
        return add(key, hash, V())->value;
    }
    void insert(const K& key, std::size_t hash, V value) {
        const std::int64_t at = placeOf(key, hash);
        if (at >= 0)
            entries_[entryAt(std::size_t(at))].value = std::move(value);
        else
            add(key, hash, std::move(value));
    }
    void remove(const K& key, std::size_t hash) {
        const std::int64_t at = placeOf(key, hash);
        if (at < 0) return;
        const std::uint32_t gone = entryAt(std::size_t(at));
        clearPlace(std::size_t(at));
        // The last entry fills the gap, so the entries stay side by side.
        const std::uint32_t last = std::uint32_t(entries_.size() - 1);
        if (gone != last) {
            places_[placeOfEntry(last)] = tagOf(hashOfEntry(last)) | (gone + 1);
            entries_[gone] = std::move(entries_[last]);
        }
        entries_.pop_back();
    }
    V& operator[](const K& key) { return slot(key, hashOf(key)); }
    void insert(const K& key, V value) { insert(key, hashOf(key), std::move(value)); }
    // Room for `count` entries without growing.
    void reserve(qsizetype count) {
        entries_.reserve(std::size_t(count));
        if (std::size_t(count) * 4 > places_.size() * 3) rehash(placesFor(std::size_t(count)));
    }
    // Lets go of spare room in the entries (after a build).
    void squeeze() {
        if (entries_.capacity() > entries_.size()) entries_.shrink_to_fit();
    }

    // The same keys with equal values.
    friend bool operator==(const IndexShard& a, const IndexShard& b) {
        if (a.size() != b.size()) return false;
        for (const Entry& e : a.entries_) {
            const std::int64_t at = b.placeOf(e.key, hashOf(e.key));
            if (at < 0 || !(b.entries_[b.entryAt(std::size_t(at))].value == e.value)) return false;
        }
        return true;
    }

    static std::size_t hashOf(const K& key) { return qHash(key, 0x2545F491u); }

private:
    static constexpr std::uint32_t kEmpty = 0;
    static constexpr std::uint32_t kEntryBits = 24;
    static constexpr std::uint32_t kEntryMask = (std::uint32_t(1) << kEntryBits) - 1;

    // The hash mixed again, so the home place (its top bits) and the tag (bits below
    // them) do not repeat the bits that chose the shard.
    static std::uint64_t mixed(std::size_t hash) { return std::uint64_t(hash) * 0x9E3779B97F4A7C15ULL; }
    static std::uint32_t tagOf(std::size_t hash) { return std::uint32_t(mixed(hash) >> 8) & ~kEntryMask; }
    std::size_t homeOf(std::size_t hash) const { return std::size_t(mixed(hash) >> shift_); }
    std::size_t mask() const { return places_.size() - 1; }
    std::uint32_t entryAt(std::size_t place) const { return (places_[place] & kEntryMask) - 1; }
    std::size_t hashOfEntry(std::uint32_t entry) const { return hashOf(entries_[entry].key); }

    // The place holding the key's entry, or -1.
    std::int64_t placeOf(const K& key, std::size_t hash) const {
        if (places_.empty()) return -1;
        const std::uint32_t tag = tagOf(hash);
        for (std::size_t at = homeOf(hash);; at = (at + 1) & mask()) {
            const std::uint32_t p = places_[at];
            if (p == kEmpty) return -1;
            if ((p & ~kEntryMask) == tag && entries_[(p & kEntryMask) - 1].key == key) return std::int64_t(at);
        }
    }
    // The place pointing at an entry that is there.
    std::size_t placeOfEntry(std::uint32_t entry) const {
        std::size_t at = homeOf(hashOfEntry(entry));
        while ((places_[at] & kEntryMask) != entry + 1) at = (at + 1) & mask();
        return at;
    }
    Entry* add(const K& key, std::size_t hash, V value) {
        if (entries_.size() + 1 > kEntryMask - 1) throw std::length_error("index shard full");
        if ((entries_.size() + 1) * 4 > places_.size() * 3) rehash(placesFor(entries_.size() + 1));
        entries_.push_back(Entry{key, std::move(value)});
        put(hash, std::uint32_t(entries_.size() - 1));
        return &entries_.back();
    }
    void put(std::size_t hash, std::uint32_t entry) {
        std::size_t at = homeOf(hash);
        while (places_[at] != kEmpty) at = (at + 1) & mask();
        places_[at] = tagOf(hash) | (entry + 1);
    }
    // Empties a place, moving later places of its run back so that every entry stays
    // reachable from its home without markers of removed ones.
    void clearPlace(std::size_t gap) {
        places_[gap] = kEmpty;
        for (std::size_t next = (gap + 1) & mask(); places_[next] != kEmpty; next = (next + 1) & mask()) {
            const std::size_t home = homeOf(hashOfEntry(entryAt(next)));
            const bool homeAfterGap = gap < next ? (home > gap && home <= next) : (home > gap || home <= next);
            if (!homeAfterGap) {
                places_[gap] = places_[next];
                places_[next] = kEmpty;
                gap = next;
            }
        }
    }
    static std::size_t placesFor(std::size_t count) {
        std::size_t size = 16;
        while (size * 3 < count * 4) size *= 2;
        return size;
    }
    void rehash(std::size_t size) {
        places_.assign(size, kEmpty);
        shift_ = 64 - std::countr_zero(size);
        for (std::uint32_t e = 0; e < entries_.size(); ++e) put(hashOfEntry(e), e);
    }

    std::vector<Entry> entries_;
    std::vector<std::uint32_t> places_;  // a power of two of them, or none
    int shift_ = 64;
};

// A hash table split into shards, each shared between copies until one writes it, so
// that a copy of a large table (for a snapshot) and a change afterwards cost one shard,
// not the table. Keys are what the index keys by: canonical record ids, or cleaned codes.
template <class K, class V>
class ShardedHash {
public:
    static constexpr int kShards = 256;
    using Shard = IndexShard<K, V>;

    qsizetype size() const {
        qsizetype n = 0;
        for (const auto& s : shards_)
            if (s) n += s->size();
        return n;
    }
    bool isEmpty() const { return size() == 0; }
    const V* find(const K& key) const {
        const std::size_t hash = Shard::hashOf(key);
        const Shard* s = shards_[shardIndex(hash)].get();
        return s ? s->find(key, hash) : nullptr;
    }
    bool contains(const K& key) const { return find(key) != nullptr; }
    V value(const K& key) const {
        const V* v = find(key);
        return v ? *v : V();
    }
    V& operator[](const K& key) {
        const std::size_t hash = Shard::hashOf(key);
        return own(shardIndex(hash)).slot(key, hash);
    }
    void insert(const K& key, V value) {
        const std::size_t hash = Shard::hashOf(key);
        own(shardIndex(hash)).insert(key, hash, std::move(value));
    }
    void remove(const K& key) {
        const std::size_t hash = Shard::hashOf(key);
        const std::size_t i = shardIndex(hash);
        if (shards_[i] && shards_[i]->find(key, hash)) own(i).remove(key, hash);
    }
    // The shard a key lives in, for building shards side by side.
    static int shardOf(const K& key) { return int(shardIndex(Shard::hashOf(key))); }
    Shard& shard(int i) { return own(std::size_t(i)); }
    const Shard& shard(int i) const {
        static const Shard none;
        const Shard* s = shards_[std::size_t(i)].get();
        return s ? *s : none;
    }

    friend bool operator==(const ShardedHash& a, const ShardedHash& b) {
        for (int i = 0; i < kShards; ++i)
            if (!(a.shard(i) == b.shard(i))) return false;
        return true;
    }

private:
    static std::size_t shardIndex(std::size_t hash) { return (hash >> 24) & (kShards - 1); }
    // The shard, made this table's own to write (copied when a copy of the table shares it).
    Shard& own(std::size_t i) {
        std::shared_ptr<Shard>& s = shards_[i];
        if (!s)
            s = std::make_shared<Shard>();
        else if (s.use_count() > 1)
            s = std::make_shared<Shard>(*s);
        else
            std::atomic_thread_fence(std::memory_order_acquire);  // after the last other reader let go
        return *s;
    }

    std::array<std::shared_ptr<Shard>, kShards> shards_;
};
