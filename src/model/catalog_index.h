#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "model/catalog_index_table.h"
#include "model/record_list.h"
#include "model/record_set.h"

// The slots of a group of records (a song's credits, a release's tracks) in the
// group's order: two inside itself, more in a block of their own.
class SlotList {
public:
    SlotList() = default;
    SlotList(const SlotList& other) { assign(other.data(), other.size_); }
    SlotList(SlotList&& other) noexcept : size_(other.size_), capacity_(other.capacity_), store_(other.store_) {
        other.size_ = 0;
        other.capacity_ = kInline;
    }
    SlotList(const RecordSlot* first, const RecordSlot* last) { assign(first, qint32(last - first)); }
    ~SlotList() {
        if (capacity_ > kInline) delete[] store_.heap;
    }
    SlotList& operator=(const SlotList& other) {
        if (this != &other) assign(other.data(), other.size_);
        return *this;
    }
    SlotList& operator=(SlotList&& other) noexcept {
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
        std::swap(store_, other.store_);
        return *this;
    }

    qsizetype size() const { return size_; }
    bool isEmpty() const { return size_ == 0; }
    const RecordSlot* begin() const { return data(); }
    const RecordSlot* end() const { return data() + size_; }
    RecordSlot* begin() { return data(); }
    RecordSlot* end() { return data() + size_; }
    RecordSlot operator[](qsizetype i) const { return data()[i]; }
    void insert(qsizetype at, RecordSlot slot);
    void append(RecordSlot slot) { insert(size_, slot); }
    void removeOne(RecordSlot slot);
    // Lets go of spare room (after a build).
    void squeeze();
    friend bool operator==(const SlotList& a, const SlotList& b) {
        return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    static constexpr qint32 kInline = 2;
    const RecordSlot* data() const { return capacity_ > kInline ? store_.heap : store_.inline_; }
    RecordSlot* data() { return capacity_ > kInline ? store_.heap : store_.inline_; }
    void assign(const RecordSlot* from, qint32 count);

    qint32 size_ = 0;
    qint32 capacity_ = kInline;
    union Store {
        RecordSlot inline_[kInline];
        RecordSlot* heap;
    } store_{};
};

// Ids in a list, the first held in place (the usual single one costs no block of its own).
class IdList {
public:
    IdList() = default;
    IdList(const IdList& other) {
        for (const RecordId& id : other) append(id);
    }
    IdList(IdList&& other) noexcept : one_(std::move(other.one_)), more_(std::exchange(other.more_, nullptr)) {
        size_ = std::exchange(other.size_, 0);
    }
    IdList& operator=(const IdList& other) {
        if (this != &other) *this = IdList(other);
        return *this;
    }
    IdList& operator=(IdList&& other) noexcept {
        std::swap(size_, other.size_);
        one_.swap(other.one_);
        std::swap(more_, other.more_);
        return *this;
    }
    ~IdList() { delete more_; }

    qsizetype size() const { return size_; }
    bool isEmpty() const { return size_ == 0; }
    const RecordId* begin() const { return more_ ? more_->data() : &one_; }
    const RecordId* end() const { return begin() + size_; }
    void append(const RecordId& id);
    void removeOne(const RecordId& id);
    QList<RecordId> toList() const { return QList<RecordId>(begin(), end()); }
    friend bool operator==(const IdList& a, const IdList& b) {
        return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    qint32 size_ = 0;
    RecordId one_;                           // the id while there is one
    std::vector<RecordId>* more_ = nullptr;  // every id once there are two or more
};

// Ids in no order, each once (a small set).
class IdSet {
public:
    bool isEmpty() const { return ids_.isEmpty(); }
    qsizetype size() const { return ids_.size(); }
    bool contains(const RecordId& id) const { return ids_.contains(id); }
    void insert(const RecordId& id) {
        if (!contains(id)) ids_.append(id);
    }
    void remove(const RecordId& id) { ids_.removeOne(id); }
    const RecordId* begin() const { return ids_.constData(); }
    const RecordId* end() const { return ids_.constData() + ids_.size(); }
    QSet<QString> toSet() const;
    friend bool operator==(const IdSet& a, const IdSet& b) {
        if (a.size() != b.size()) return false;
        for (const RecordId& id : a.ids_)
            if (!b.contains(id)) return false;
        return true;
    }

private:
    QList<RecordId> ids_;
};

// The positions of the records of one child list, grouped by the (canonical) id of the
// song or release they belong to.
class SlotGroups : public ShardedHash<RecordId, SlotList> {
public:
    using ShardedHash::contains;
    bool contains(const QString& id) const { return ShardedHash::contains(RecordId(id).canonical()); }
};

// Songs by cleaned ISRC: the ids of the songs carrying it, in no order.
class IsrcOwners : public ShardedHash<CompactText, IdList> {
public:
    QList<RecordId> value(const QString& cleaned) const { return ShardedHash::value(CompactText(cleaned)).toList(); }
    operator QHash<QString, QStringList>() const;  // NOLINT: read as a plain table (tests)
};

// The derived lookups of a whole catalogue: where songs and releases stand by id, the
// slots of each song's children in their display order, the tracks of each release in
// running order, the releases each song is on, and the songs sharing each ISRC. It
// holds slots of the record lists and ids, never copies of records, so every lookup
// that returns records takes the list the slots point into.
//
// Children are grouped by the id they carry, whether or not that song or release
// exists; a key is present only when some record has it. Keys are ids in their
// canonical form; the accessors take care of that and answer an empty list, set or
// zero for a missing key.
//
// Built in one call from the eight lists; afterwards the owner of the lists keeps it
// in step record by record through the patch operations below, each told what changed
// in one list (the index does not keep the lists). Records keep their slots, so a
// change touches only the entries of the records it changes. Copies share every
// table shard by shard (a snapshot's copy costs a few thousand counts), and a change
// afterwards copies the shards it writes. Not thread-safe for writing; a const index
// is safe to read from any thread.
struct CatalogIndex {
    using Positions = SlotList;

    ShardedHash<RecordId, RecordSlot> songPos;
    ShardedHash<RecordId, RecordSlot> releasePos;
    SlotGroups credits;  // by sortIndex, then list order
    SlotGroups samples;
    SlotGroups syncDeals;
    SlotGroups royalties;  // periodEnd, newest first, then list order
    SlotGroups files;
    SlotGroups tracksByRelease;  // by disc, then track number, then list order
    ShardedHash<RecordId, IdSet> releaseIDsBySong;
    IsrcOwners isrcOwners;  // cleaned ISRC → ids of the songs carrying it

    CatalogIndex() = default;
    CatalogIndex(const RecordList<Song>& songs, const RecordList<Credit>& credits, const RecordList<Release>& releases,
                 const RecordList<ReleaseTrack>& tracks, const RecordList<SampleClearance>& samples,
                 const RecordList<SyncDeal>& syncDeals, const RecordList<RoyaltyEntry>& royalties,
                 const RecordList<FileLink>& files);
    explicit CatalogIndex(const RecordSet& lists);

    // The slot of the song (release) with this id; a later one of two with the same id wins.
    std::optional<RecordSlot> songPosition(const QString& songId) const;
    std::optional<RecordSlot> releasePosition(const QString& releaseId) const;

    // The slots of the records of type R grouped under `key` (a song id; a release
    // id for tracks), in display order; empty when none.
    template <class R>
    const Positions& positionsOf(const QString& key) const;
    template <class R>
    const Positions& positionsOf(const RecordId& key) const;
    // Those records, copied out of `list` (the list the index describes).
    template <class R>
    QList<R> recordsOf(const QString& key, const RecordList<R>& list) const {
        QList<R> out;
        const Positions& at = positionsOf<R>(key);
        out.reserve(at.size());
        for (const RecordSlot p : at) out.append(list[p]);
        return out;
    }

    QList<Credit> creditsOf(const QString& songId, const RecordList<Credit>& list) const {
        return recordsOf(songId, list);
    }
    QList<SampleClearance> samplesOf(const QString& songId, const RecordList<SampleClearance>& list) const {
        return recordsOf(songId, list);
    }
    QList<SyncDeal> syncDealsOf(const QString& songId, const RecordList<SyncDeal>& list) const {
        return recordsOf(songId, list);
    }
    QList<RoyaltyEntry> royaltiesOf(const QString& songId, const RecordList<RoyaltyEntry>& list) const {
        return recordsOf(songId, list);
    }
    QList<FileLink> filesOf(const QString& songId, const RecordList<FileLink>& list) const {
        return recordsOf(songId, list);
    }
    QList<ReleaseTrack> tracksOf(const QString& releaseId, const RecordList<ReleaseTrack>& list) const {
        return recordsOf(releaseId, list);
    }
    QSet<QString> releaseIDsOf(const QString& songId) const;
    // Number of songs carrying this ISRC (compared in its cleaned form), and their ids.
    qsizetype isrcCount(const QString& isrc) const;
    QStringList isrcSongIds(const QString& isrc) const;

    // ---- Keeping the index in step with one list of records ----
    // `list` is always the list as it is after the change.

    // The record at `slot` was replaced; `before` is what it held.
    template <class R>
    void replaced(const RecordList<R>& list, RecordSlot slot, const R& before);
    // A record was put at `slot` (after the last record, or before the first).
    template <class R>
    void added(const RecordList<R>& list, RecordSlot slot);
    // The record `removed`, which stood at `slot`, was taken out.
    template <class R>
    void erased(const RecordList<R>& list, RecordSlot slot, const R& removed);
};
