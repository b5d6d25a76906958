// The writers' share arithmetic that the split meter, the health check and the split sheet share.
#include "model/split_rules.h"

#include <gtest/gtest.h>

namespace {

// Even shares are cut down to hundredths and the first writer takes the remainder: 3 writers give
// 33.34 + 2 × 33.33 = 100 and 7 give 14.32 + 6 × 14.28 = 100. Zero writers give no shares.
TEST(SplitRulesTest, EvenSharesAddUpToAHundred) {
    const struct {
        int writers;
        double first, others;
    } cases[] = {{2, 50, 50}, {3, 33.34, 33.33}, {6, 16.70, 16.66}, {7, 14.32, 14.28}};
    for (const auto& c : cases) {
        const std::vector<double> shares = SplitRules::evenShares(c.writers);
        ASSERT_EQ(int(shares.size()), c.writers);
        EXPECT_NEAR(shares.front(), c.first, 1e-9) << c.writers;
        for (size_t i = 1; i < shares.size(); ++i) EXPECT_NEAR(shares[i], c.others, 1e-9);
        double sum = 0;
        for (double share : shares) sum += share;
        EXPECT_EQ(SplitRules::state(sum), SplitRules::State::ready) << c.writers;
    }
    EXPECT_TRUE(SplitRules::evenShares(0).empty());
}

// A sum counts as ready within 0.001 of 100, so 100.0005 passes and 100.002 is over.
TEST(SplitRulesTest, BalancedStrictlyWithinAThousandth) {
    using S = SplitRules::State;
    EXPECT_EQ(SplitRules::state(100.0005), S::ready);
    EXPECT_EQ(SplitRules::state(100.002), S::over);
    EXPECT_EQ(SplitRules::state(150), S::over);
    EXPECT_EQ(SplitRules::state(99.9), S::under);
    EXPECT_EQ(SplitRules::state(0), S::under);
}

}  // namespace
