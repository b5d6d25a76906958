#pragma once

#include <QtGlobal>
#include <algorithm>
#include <cstddef>
#include <vector>

// The positions erased from a list, for renumbering every position kept after them: a
// position p moves down by the number of erased positions below it. Renumbering
// touches every entry of a table, so for the usual handful of erased positions the
// count is taken without a branch (comparisons summed), which keeps the pass at the
// speed of reading the table; longer lists are searched.
template <class T>
class PositionGaps {
public:
    // `at` ascending; `offset` is added to each (a table storing position + 1 passes 1).
    explicit PositionGaps(const std::vector<qsizetype>& at, T offset = 0) {
        few_ = at.size() <= kFew;
        if (few_) {
            count_ = at.size();
            for (std::size_t i = 0; i < count_; ++i) small_[i] = T(at[i] + offset);
        } else {
            all_.reserve(at.size());
            for (qsizetype p : at) all_.push_back(T(p + offset));
        }
    }

    // The number of erased positions below `value`.
    T below(T value) const {
        if (few_) {
            T n = 0;
            for (std::size_t i = 0; i < count_; ++i) n += T(value > small_[i]);
            return n;
        }
        return T(std::lower_bound(all_.begin(), all_.end(), value) - all_.begin());
    }

    // The value once the gaps are closed.
    T shifted(T value) const { return value - below(value); }

private:
    static constexpr std::size_t kFew = 16;
    bool few_ = true;
    std::size_t count_ = 0;
    T small_[kFew] = {};
    std::vector<T> all_;
};
