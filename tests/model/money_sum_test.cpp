// Money sums that add and take away exactly: the value is the double nearest the exact sum
// of the amounts, whatever their order, and an amount taken away leaves no trace.
#include "model/money_sum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

MoneySum sumOf(const std::vector<double>& amounts) {
    MoneySum sum;
    for (const double amount : amounts) sum += amount;
    return sum;
}

constexpr double infiniteAmount = std::numeric_limits<double>::infinity();
constexpr double noNumberAmount = std::numeric_limits<double>::quiet_NaN();

struct SumCase {
    const char* what;
    std::vector<double> amounts;
    double value;
};

const SumCase sumCases[] = {
    {"nothing", {}, 0.0},
    {"a cent and a half cent, the cent taken away", {0.01, 0.005, -0.01}, 0.005},
    {"a big amount cancelled keeps the small one", {1e16, 1, -1e16}, 1},
    {"two small amounts beside a big one still count", {9007199254740992.0, 1, 1}, 9007199254740994.0},
    {"cents that cancel out are exactly zero", {0.1, 0.2, -0.3, -0.1, 0.3, -0.2}, 0.0},
    {"a negative total", {-0.005, 0.001, -0.001}, -0.005},
    {"the largest amounts held exactly",
     {std::ldexp(1.0, 99), std::ldexp(1.0, 99), -std::ldexp(1.0, 99)},
     std::ldexp(1.0, 99)},
    // Amounts below 2^-11 are rounded to the nearest 2^-64th, ties to even.
    {"half a unit rounds to zero", {std::ldexp(1.0, -65)}, 0.0},
    {"one and a half units round to two", {std::ldexp(3.0, -65)}, std::ldexp(1.0, -63)},
    {"far below a unit", {1e-30, 1e-30}, 0.0},
    {"the smallest double", {std::numeric_limits<double>::denorm_min()}, 0.0},
    // Beyond what can be held exactly: counted apart, and shown as no amount.
    {"an infinite amount", {1, infiniteAmount}, infiniteAmount},
    {"an amount of 2^100 counts as infinite", {std::ldexp(1.0, 100)}, infiniteAmount},
    {"a negative one beyond the range", {1, -1e300}, -infiniteAmount},
    {"both signs beyond the range", {infiniteAmount, -1e300}, noNumberAmount},
    {"no number", {1, noNumberAmount}, noNumberAmount},
    {"both infinities", {1, infiniteAmount, -infiniteAmount, 0.5}, noNumberAmount},
    // A sum that reaches the range's end is beyond it, as an amount that big would be.
    {"a sum of 2^100 is infinite", {std::ldexp(1.0, 99), std::ldexp(1.0, 99)}, infiniteAmount},
    {"a sum of -2^100 is infinite", {-std::ldexp(1.0, 99), -std::ldexp(1.0, 99)}, -infiniteAmount},
    {"a sum just below 2^100 is not",
     {std::ldexp(1.0, 99), std::ldexp(1.0, 99), -std::ldexp(1.0, -11)},
     std::ldexp(1.0, 100)},
    {"a sum beyond the range beside an amount beyond it the other way",
     {std::ldexp(1.0, 99), std::ldexp(1.0, 99), -infiniteAmount},
     noNumberAmount},
};

class MoneySumCases : public testing::TestWithParam<SumCase> {};

TEST_P(MoneySumCases, ValueIsTheNearestDoubleToTheExactSum) {
    const SumCase& c = GetParam();
    const double value = sumOf(c.amounts).value();
    if (std::isnan(c.value))
        EXPECT_TRUE(std::isnan(value)) << value;
    else
        EXPECT_EQ(value, c.value);
    // Whatever the order.
    std::vector<double> reversed(c.amounts.rbegin(), c.amounts.rend());
    const double backwards = sumOf(reversed).value();
    EXPECT_TRUE(backwards == value || (std::isnan(backwards) && std::isnan(value)));
}

INSTANTIATE_TEST_SUITE_P(Amounts, MoneySumCases, testing::ValuesIn(sumCases),
                         [](const testing::TestParamInfo<SumCase>& info) { return std::to_string(info.index); });

// Amounts of every size a statement may hold and a few below: cents, fractions of a cent,
// and whole-number amounts, either sign; now and then one that cannot be held exactly.
double randomAmount(std::mt19937_64& random) {
    std::uniform_int_distribution<int> kind(0, 99), exponent(-20, 40);
    std::uniform_real_distribution<double> fraction(0.5, 1.0);
    const double sign = random() % 2 ? -1 : 1;
    const int k = kind(random);
    if (k < 40) return sign * double(random() % 10'000'000) / 100;
    if (k < 70) return sign * double(random() % 100'000) / 1000;
    if (k < 98) return sign * std::ldexp(fraction(random), exponent(random));
    if (k == 98) return sign * 1e300;
    return random() % 2 ? sign * infiniteAmount : noNumberAmount;
}

// Two amounts: the sum is the one floating-point addition rounds (which is exact rounding).
TEST(MoneySum, TwoAmountsGiveTheRoundedSumOfTheirAddition) {
    std::mt19937_64 random(5);
    for (int i = 0; i < 20000; ++i) {
        const double a = randomAmount(random), b = randomAmount(random);
        const auto heldExactly = [](double x) {
            return std::fabs(x) >= std::ldexp(1.0, -11) && std::fabs(x) < std::ldexp(1.0, 100);
        };
        if (!heldExactly(a) || !heldExactly(b)) continue;
        MoneySum sum;
        sum += a;
        sum += b;
        ASSERT_EQ(sum.value(), a + b) << a << " + " << b;
    }
}

// Amounts added and taken away in random orders, and sums of sums: the same bits as the
// sum of what is left, added up afresh.
TEST(MoneySum, AmountsTakenAwayLeaveNoTraceInAnyOrder) {
    std::mt19937_64 random(9);
    std::vector<double> kept;
    MoneySum running;
    for (int step = 0; step < 3000; ++step) {
        if (kept.empty() || random() % 3 != 0) {
            kept.push_back(randomAmount(random));
            running += kept.back();
        } else {
            const size_t at = size_t(random() % kept.size());
            running -= kept[at];
            kept.erase(kept.begin() + std::ptrdiff_t(at));
        }
        if (step % 100 != 0) continue;
        std::vector<double> shuffled = kept;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        const MoneySum fresh = sumOf(shuffled);
        ASSERT_EQ(running, fresh) << "step " << step;
        const double value = running.value();
        ASSERT_TRUE(value == fresh.value() || (std::isnan(value) && std::isnan(fresh.value()))) << "step " << step;
        // Split in two halves summed apart, then put together and taken apart again.
        const auto half = shuffled.begin() + std::ptrdiff_t(shuffled.size() / 2);
        MoneySum front = sumOf({shuffled.begin(), half});
        const MoneySum back = sumOf({half, shuffled.end()});
        front += back;
        ASSERT_EQ(front, fresh) << "step " << step;
        front -= back;
        ASSERT_EQ(front, sumOf({shuffled.begin(), half})) << "step " << step;
    }
}

// A sum that outgrows the bits it is held in (here by doubling it again and again: 2^99 added
// to itself reaches 2^127 after 28 doublings, where it once wrapped round to a negative
// total) shows as infinite with its sign, and taking it away again leaves the exact sum that
// was there before.
struct OverflowCase {
    double start;
    int doublings;
};

class MoneySumOverflow : public testing::TestWithParam<OverflowCase> {};

TEST_P(MoneySumOverflow, ShowsAsInfiniteAndComesBackExactly) {
    const OverflowCase c = GetParam();
    MoneySum big;
    big += c.start;
    for (int i = 0; i < c.doublings; ++i) {
        big += big;
        // Twice as much, or infinite once past the range: never the other sign.
        const double expected = std::ldexp(c.start, i + 1);
        ASSERT_EQ(big.value(),
                  std::fabs(expected) < std::ldexp(1.0, 100) ? expected : std::copysign(infiniteAmount, c.start))
            << "after " << i + 1 << " doublings";
    }
    MoneySum sum;
    sum += 0.01;
    sum += 0.005;
    const MoneySum before = sum;
    sum += big;
    EXPECT_EQ(sum.value(), std::copysign(infiniteAmount, c.start));
    sum += big;
    sum -= 0.005;
    EXPECT_EQ(sum.value(), std::copysign(infiniteAmount, c.start));
    sum -= big;
    sum -= big;
    sum += 0.005;
    EXPECT_EQ(sum, before);
    EXPECT_EQ(sum.value(), 0.015);
    // The other way round: the sum beside its own negation is nothing.
    MoneySum negated;
    negated -= big;
    negated += big;
    EXPECT_EQ(negated.value(), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Doublings, MoneySumOverflow,
                         testing::Values(OverflowCase{std::ldexp(1.0, 99), 28}, OverflowCase{-std::ldexp(1.0, 99), 28},
                                         OverflowCase{std::ldexp(1.0, 99), 29}, OverflowCase{std::ldexp(1.5, 98), 90},
                                         OverflowCase{-std::ldexp(1.0, 90), 99}),
                         [](const testing::TestParamInfo<OverflowCase>& info) { return std::to_string(info.index); });

}  // namespace
