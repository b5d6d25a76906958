#pragma once

#include <optional>
#include <vector>

#include "model/record_list.h"

// A catalogue list read from a plain vector that a test fills and changes: the
// RecordList is made again whenever the vector differs from what it was made from.
template <class R>
class PlainList {
public:
    const RecordList<R>& of(const std::vector<R>& plain) const {
        if (!list_ || made_ != plain) {
            made_ = plain;
            list_.emplace(plain);
        }
        return *list_;
    }

private:
    mutable std::vector<R> made_;
    mutable std::optional<RecordList<R>> list_;
};
