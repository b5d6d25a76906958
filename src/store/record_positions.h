#pragma once

#include <QHashFunctions>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/position_gaps.h"

// Where each record of one list stands, by its exact id: the store's identity lookup
// (a save replaces the record with the same id, a removal takes it out). A compact
// open-addressing table of positions, 8 bytes a slot; ids are compared in the list
// itself, so none is copied. Ids are unique in a store's list (they are the tables'
// primary keys); where a list holds one twice, the first is found.
template <class R>
class RecordPositions {
public:
    bool built() const { return !slots_.empty(); }
    void clear() {
        slots_.clear();
        count_ = 0;
    }

    void build(const std::vector<R>& list) {
        clear();
        resize(list.size() * 2);
        for (size_t i = 0; i < list.size(); ++i)
            if (!find(list, list[i].id)) put(hashOf(list[i].id), i);
    }

    std::optional<size_t> find(const std::vector<R>& list, const QString& id) const {
        if (slots_.empty()) return std::nullopt;
        const std::uint32_t h = hashOf(id);
        for (size_t at = h & mask_;; at = (at + 1) & mask_) {
            const Slot& s = slots_[at];
            if (s.pos1 == 0) return std::nullopt;
            if (s.hash == h && list[s.pos1 - 1].id == id) return size_t(s.pos1 - 1);
        }
    }

    // The last record of `list` was appended.
    void appended(const std::vector<R>& list) {
        if ((count_ + 1) * 4 > slots_.size() * 3) resize(std::max<size_t>(16, slots_.size() * 2));
        put(hashOf(list.back().id), list.size() - 1);
    }

    // The records `removed` stood at the ascending positions `at` and were erased.
    void erased(const std::vector<R>& removed, const std::vector<qsizetype>& at) {
        if (at.empty()) return;
        for (size_t i = 0; i < removed.size(); ++i) remove(removed[i].id, size_t(at[i]));
        // Empty slots hold 0, which no gap lies below, so every slot is renumbered alike.
        const PositionGaps<std::uint32_t> gaps(at, 1);
        for (Slot& s : slots_) s.pos1 = gaps.shifted(s.pos1);
    }

    // The record at `from` moved to the front; those before it moved back by one.
    void movedToFront(size_t from) {
        for (Slot& s : slots_) {
            if (s.pos1 == 0) continue;
            if (s.pos1 - 1 < from)
                ++s.pos1;
            else if (s.pos1 - 1 == from)
                s.pos1 = 1;
        }
    }

private:
    struct Slot {
        std::uint32_t hash = 0;  // the id's hash; its low bits pick the home slot
        std::uint32_t pos1 = 0;  // position + 1; 0 marks an empty slot
    };

    static std::uint32_t hashOf(const QString& id) { return std::uint32_t(qHash(id, 0x5bd1e995u)); }

    void put(std::uint32_t h, size_t pos) {
        size_t at = h & mask_;
        while (slots_[at].pos1 != 0) at = (at + 1) & mask_;
        slots_[at] = Slot{h, std::uint32_t(pos + 1)};
        ++count_;
    }

    // Takes out the slot holding `pos` and moves the later slots of its run back, so
    // every lookup still reaches its record without tombstones.
    void remove(const QString& id, size_t pos) {
        if (slots_.empty()) return;
        size_t at = hashOf(id) & mask_;
        while (slots_[at].pos1 != 0 && slots_[at].pos1 - 1 != pos) at = (at + 1) & mask_;
        if (slots_[at].pos1 == 0) return;
        slots_[at] = Slot{};
        --count_;
        for (size_t next = (at + 1) & mask_; slots_[next].pos1 != 0; next = (next + 1) & mask_) {
            const size_t home = slots_[next].hash & mask_;
            // The slot may fill the gap unless its home lies in (gap, next].
            const bool homeAfterGap = at < next ? (home > at && home <= next) : (home > at || home <= next);
            if (!homeAfterGap) {
                slots_[at] = slots_[next];
                slots_[next] = Slot{};
                at = next;
            }
        }
    }

    void resize(size_t capacity) {
        size_t size = 16;
        while (size < capacity) size *= 2;
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(size, Slot{});
        mask_ = size - 1;
        count_ = 0;
        for (const Slot& s : old)
            if (s.pos1 != 0) put(s.hash, s.pos1 - 1);
    }

    std::vector<Slot> slots_;
    size_t mask_ = 0;
    size_t count_ = 0;
};
