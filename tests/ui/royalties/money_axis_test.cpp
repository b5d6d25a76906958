// The monthly chart's value axis: steps of 1, 2 or 5 times a power of ten from a cent up,
// scaled to the amounts whatever their size, with labels that differ and never crowd.
#include "ui/royalties/money_axis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <set>

#include "model/fmt.h"

namespace {

struct AxisCase {
    const char* what;
    double lowest, highest;
    int most;
    std::vector<double> marks;
};

const AxisCase axisCases[] = {
    {"a cent and half a cent in one month", 0, 0.015, 8, {0, 0.01, 0.02}},
    {"a cent", 0, 0.01, 8, {0, 0.01}},
    {"half a cent takes a cent's step", 0, 0.005, 8, {0, 0.01}},
    {"a few cents", 0, 0.07, 8, {0, 0.02, 0.04, 0.06, 0.08}},
    {"a refund below zero", -0.03, 0.01, 8, {-0.03, -0.02, -0.01, 0, 0.01}},
    {"dollars", 0, 100, 8, {0, 50, 100}},
    {"both signs", -50, 200, 8, {-100, 0, 100, 200}},
    {"thousands", 0, 12'000, 8, {0, 5'000, 10'000, 15'000}},
    {"millions", 0, 1.2e6, 8, {0, 5e5, 1e6, 1.5e6}},
    {"billions", 0, 3.3e9, 8, {0, 1e9, 2e9, 3e9, 4e9}},
    {"room for one step only", 0, 0.03, 1, {0, 0.05}},
    {"no room still shows an interval", 0, 7, 0, {0, 10}},
    {"both signs in a room for one", -1, 1, 1, {-1, 0, 1}},
    {"nothing to scale to", 0, 0, 8, {0}},
    {"an overflowed sum", 0, std::numeric_limits<double>::infinity(), 8, {0}},
    {"no number", std::numeric_limits<double>::quiet_NaN(), 1, 8, {0}},
};

class MoneyAxisCases : public testing::TestWithParam<AxisCase> {};

TEST_P(MoneyAxisCases, MarksFitTheAmounts) {
    const AxisCase& c = GetParam();
    const MoneyAxis axis = MoneyAxis::of(c.lowest, c.highest, c.most, "USD");
    EXPECT_EQ(axis.marks, c.marks);
    ASSERT_EQ(axis.labels.size(), axis.marks.size());
    for (size_t i = 0; i < axis.marks.size(); ++i) EXPECT_EQ(axis.labels[i], Fmt::compactMoney(axis.marks[i], "USD"));
    EXPECT_LT(axis.low(), axis.high());
}

INSTANTIATE_TEST_SUITE_P(Amounts, MoneyAxisCases, testing::ValuesIn(axisCases),
                         [](const testing::TestParamInfo<AxisCase>& info) { return std::to_string(info.index); });

// Amounts of every size from a tenth of a cent to ten trillion, either sign, in rooms for one
// to eight steps and in four currencies: the axis holds zero and the amounts, keeps to its
// room, steps by 1, 2 or 5 times a power of ten and never less than a cent, labels each mark
// with a text of its own, and is never much longer than the amounts need.
TEST(MoneyAxis, AnyMagnitudeGetsANiceStepAndLabelsOfItsOwn) {
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> exponent(-3, 13), fraction(0, 1);
    for (int i = 0; i < 20'000; ++i) {
        const double high = std::pow(10.0, exponent(random)) * (random() % 4 == 0 ? 0 : 1);
        const double low = random() % 3 == 0 ? -high * fraction(random) : 0;
        const int most = int(random() % 8) + 1;
        const char* currency = std::array{"USD", "EUR", "JPY", "CHF"}[random() % 4];
        const MoneyAxis axis = MoneyAxis::of(low, high, most, currency);
        const std::string what = std::to_string(low) + " to " + std::to_string(high) + " in " + std::to_string(most);
        ASSERT_EQ(axis.labels.size(), axis.marks.size()) << what;
        if (high == 0 && low == 0) {
            ASSERT_EQ(axis.marks, std::vector<double>{0}) << what;
            continue;
        }
        ASSERT_LE(axis.marks.front(), low) << what;
        ASSERT_GE(axis.marks.back(), high) << what;
        const size_t intervals = axis.marks.size() - 1;
        ASSERT_LE(intervals, size_t(std::max(most, low < 0 ? 2 : 1))) << what;
        ASSERT_TRUE(std::find(axis.marks.begin(), axis.marks.end(), 0.0) != axis.marks.end()) << what;
        const double step = axis.marks[1] - axis.marks[0];
        const double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
        const double mantissa = step / power;
        ASSERT_TRUE(std::abs(mantissa - 1) < 1e-6 || std::abs(mantissa - 2) < 1e-6 || std::abs(mantissa - 5) < 1e-6)
            << what << " step " << step;
        ASSERT_GE(step, 0.01 - 1e-12) << what;
        for (size_t m = 1; m < axis.marks.size(); ++m)
            ASSERT_NEAR(axis.marks[m] - axis.marks[m - 1], step, step * 1e-9) << what;
        const std::set<QString> distinct(axis.labels.begin(), axis.labels.end());
        ASSERT_EQ(distinct.size(), axis.labels.size()) << what;
        // Scaled to the amounts: above a few cents the amounts span at least a fifth of it.
        if (high - low >= 0.05) {
            ASSERT_LE(axis.high() - axis.low(), 5 * (high - low)) << what;
        }
    }
}

}  // namespace
