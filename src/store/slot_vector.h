#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/record_list.h"

// Values kept by a record's slot in a list of the catalogue (see RecordSlot), from the
// first slot kept on: reading them in stored order is reading them in memory order, with
// no hash of ids to look each one up in. A slot with no value holds a default `T`.
template <class T>
class SlotVector {
public:
    using Slot = std::int32_t;

    void clear() {
        values_.clear();
        base_ = 0;
    }
    // Room for the slots of every record of the list.
    template <class R>
    void reserveFor(const RecordList<R>& list) {
        clear();
        if (list.empty()) return;
        base_ = list.begin().slot().value;
        values_.reserve(std::size_t(list.slotAt(list.size() - 1).value - base_) + 1);
    }

    T* find(Slot slot) {
        const std::int64_t at = std::int64_t(slot) - base_;
        return at >= 0 && at < std::int64_t(values_.size()) ? &values_[std::size_t(at)] : nullptr;
    }
    const T* find(Slot slot) const { return const_cast<SlotVector*>(this)->find(slot); }
    // The value of the slot, made (default) if it was not there.
    T& place(Slot slot) {
        if (values_.empty()) base_ = slot;
        if (slot < base_) {
            // A record put before the first (an undone deletion puts it back in front): rare.
            values_.insert(values_.begin(), std::size_t(base_ - slot), T{});
            base_ = slot;
        }
        if (std::int64_t(slot) - base_ >= std::int64_t(values_.size())) values_.resize(std::size_t(slot - base_) + 1);
        return values_[std::size_t(slot - base_)];
    }

    // By place, for a pass in stored order: the i-th value kept and its slot.
    std::size_t size() const { return values_.size(); }
    T& operator[](std::size_t i) { return values_[i]; }
    const T& operator[](std::size_t i) const { return values_[i]; }
    Slot slotAt(std::size_t i) const { return Slot(std::int64_t(i) + base_); }

private:
    std::vector<T> values_;
    Slot base_ = 0;
};
