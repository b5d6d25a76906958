// Renumbering after an erase: the count of erased positions below a value, for the
// few positions counted without a branch and the many that are searched.
#include "model/position_gaps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

TEST(PositionGaps, CountsTheErasedPositionsBelowAValue) {
    std::mt19937 rng(5);
    for (const size_t count : {0u, 1u, 2u, 5u, 16u, 17u, 40u}) {
        std::vector<qsizetype> at;
        for (qsizetype p = 0; at.size() < count; ++p)
            if (rng() % 3 == 0) at.push_back(p);
        for (const std::uint32_t offset : {0u, 1u}) {
            const PositionGaps<std::uint32_t> gaps(at, offset);
            for (std::uint32_t value = 0; value < 140; ++value) {
                std::uint32_t expected = 0;
                for (qsizetype p : at) expected += std::uint32_t(p) + offset < value;
                ASSERT_EQ(gaps.below(value), expected) << count << " gaps, offset " << offset << ", value " << value;
                ASSERT_EQ(gaps.shifted(value), value - expected);
            }
        }
    }
}
