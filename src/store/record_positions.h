#pragma once

#include <QString>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/record_id.h"
#include "model/record_list.h"

// Where each record of one list stands, by its exact id: the store's identity lookup
// (a save replaces the record with the same id, a removal takes it out). A compact
// open-addressing table of slots, 8 bytes an entry; ids are compared in the list
// itself, so none is copied. Ids are unique in a store's list (they are the tables'
// primary keys); where a list holds one twice, the first is found.
template <class R>
class RecordPositions {
public:
    bool built() const { return !entries_.empty(); }
    void clear() {
        entries_.clear();
        count_ = 0;
    }

    void build(const RecordList<R>& list) {
        clear();
        resize(list.size() * 2);
        for (auto it = list.begin(); it != list.end(); ++it)
            if (!find(list, it->id)) put(hashOf(it->id), it.slot());
    }

    std::optional<RecordSlot> find(const RecordList<R>& list, const QString& id) const {
        return find(list, RecordId(id));
    }
    std::optional<RecordSlot> find(const RecordList<R>& list, const RecordId& id) const {
        if (entries_.empty()) return std::nullopt;
        const std::uint32_t h = hashOf(id);
        for (size_t at = h & mask_;; at = (at + 1) & mask_) {
            const Entry& e = entries_[at];
            if (e.slot == kEmpty) return std::nullopt;
            if (e.hash == h && list[RecordSlot{e.slot}].id == id) return RecordSlot{e.slot};
        }
    }

    // A record was put at `slot`. A table not built yet is left to be built from the list.
    void added(const RecordId& id, RecordSlot slot) {
        if (!built()) return;
        if ((count_ + 1) * 4 > entries_.size() * 3) resize(std::max<size_t>(16, entries_.size() * 2));
        put(hashOf(id), slot);
    }

    // The record with this id at `slot` was taken out (nothing to do before the table is built).
    void removed(const RecordId& id, RecordSlot slot) {
        if (entries_.empty()) return;
        size_t at = hashOf(id) & mask_;
        while (entries_[at].slot != kEmpty && entries_[at].slot != slot.value) at = (at + 1) & mask_;
        if (entries_[at].slot == kEmpty) return;
        // Moves the later entries of its run back, so every lookup still reaches its
        // record without tombstones.
        entries_[at] = Entry{};
        --count_;
        for (size_t next = (at + 1) & mask_; entries_[next].slot != kEmpty; next = (next + 1) & mask_) {
            const size_t home = entries_[next].hash & mask_;
            // The entry may fill the gap unless its home lies in (gap, next].
            const bool homeAfterGap = at < next ? (home > at && home <= next) : (home > at || home <= next);
            if (!homeAfterGap) {
                entries_[at] = entries_[next];
                entries_[next] = Entry{};
                at = next;
            }
        }
    }

private:
    static constexpr std::int32_t kEmpty = INT32_MIN;
    struct Entry {
        std::uint32_t hash = 0;  // the id's hash; its low bits pick the home entry
        std::int32_t slot = kEmpty;
    };

    static std::uint32_t hashOf(const RecordId& id) { return std::uint32_t(id.hash(0x5bd1e995u)); }

    void put(std::uint32_t h, RecordSlot slot) {
        size_t at = h & mask_;
        while (entries_[at].slot != kEmpty) at = (at + 1) & mask_;
        entries_[at] = Entry{h, slot.value};
        ++count_;
    }

    void resize(size_t capacity) {
        size_t size = 16;
        while (size < capacity) size *= 2;
        std::vector<Entry> old = std::move(entries_);
        entries_.assign(size, Entry{});
        mask_ = size - 1;
        count_ = 0;
        for (const Entry& e : old)
            if (e.slot != kEmpty) put(e.hash, RecordSlot{e.slot});
    }

    std::vector<Entry> entries_;
    size_t mask_ = 0;
    size_t count_ = 0;
};
