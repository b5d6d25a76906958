// Money sums that add and take away exactly, in decimal: the value is the double nearest the
// exact sum of the decimals the amounts stand for, whatever their order, and an amount taken
// away leaves no trace.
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
    // The decimals as written add up, not the doubles that hold them (0.1 + 0.2 as doubles
    // is 0.30000000000000004, and 0.3 - 0.1 - 0.2 is about -2.8e-17).
    {"a tenth and two tenths are three tenths", {0.1, 0.2}, 0.3},
    {"three tenths less a tenth and two tenths are nothing", {0.3, -0.1, -0.2}, 0.0},
    {"a tenth and 0.205 are 0.305", {0.1, 0.205}, 0.305},
    {"thousandths of a cent", {0.00001, 0.00002, 0.00004}, 0.00007},
    {"the largest amounts held exactly", {9.99e29, 9.99e29, -9.99e29}, 9.99e29},
    // Digits below 10^-18 are rounded to the nearest 10^-18th, halves away from zero.
    {"less than half a unit rounds to zero", {4e-19}, 0.0},
    {"half a unit rounds up", {5e-19}, 1e-18},
    {"two and a half units round to three", {2.5e-18}, 3e-18},
    {"half a unit below zero rounds down", {-5e-19}, -1e-18},
    {"far below a unit", {1e-30, 1e-30}, 0.0},
    {"the smallest double", {std::numeric_limits<double>::denorm_min()}, 0.0},
    // Beyond what can be held: counted apart, and shown as no amount.
    {"an infinite amount", {1, infiniteAmount}, infiniteAmount},
    {"an amount of 10^30 counts as infinite", {1e30}, infiniteAmount},
    {"a negative one beyond the range", {1, -1e300}, -infiniteAmount},
    {"both signs beyond the range", {infiniteAmount, -1e300}, noNumberAmount},
    {"no number", {1, noNumberAmount}, noNumberAmount},
    {"both infinities", {1, infiniteAmount, -infiniteAmount, 0.5}, noNumberAmount},
    // A sum that reaches the range's end is beyond it, as an amount that big would be.
    {"a sum of 10^30 is infinite", {5e29, 5e29}, infiniteAmount},
    {"a sum of -10^30 is infinite", {-5e29, -5e29}, -infiniteAmount},
    {"a sum just below 10^30 is not", {5e29, 5e29, -1e-18}, 1e30},
    {"a sum beyond the range beside an amount beyond it the other way", {5e29, 5e29, -infiniteAmount}, noNumberAmount},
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

// Two amounts, one in cents and one in thousandths, each the double nearest its decimal:
// their sum is the double nearest the sum of the decimals, the one a single division by a
// thousand gives (where the doubles added up are now and then a double off).
TEST(MoneySum, CentsAndThousandthsGiveTheDoubleNearestTheirDecimalSum) {
    std::mt19937_64 random(5);
    for (int i = 0; i < 20000; ++i) {
        // Below 2^53 thousandths in all, so that the expected sum is one exact division.
        const std::int64_t cents = std::int64_t(random() % 400'000'000'000'000) - 200'000'000'000'000;
        const std::int64_t thousandths = std::int64_t(random() % 4'000'000'000'000'000) - 2'000'000'000'000'000;
        const double a = double(cents) / 100, b = double(thousandths) / 1000;
        MoneySum sum;
        sum += a;
        sum += b;
        ASSERT_EQ(sum.value(), double(cents * 10 + thousandths) / 1000) << a << " + " << b;
    }
}

// An average is the sum shared out exactly: half a cent stays half a cent, to be rounded as
// every amount shown is.
TEST(MoneySum, AnAverageIsTheDoubleNearestTheExactShare) {
    const struct {
        std::vector<double> amounts;
        std::int64_t parts;
        double average;
    } cases[] = {
        {{0.03}, 2, 0.015},
        {{0.02, 0.025}, 3, 0.015},
        {{0.1, 0.2}, 3, 0.1},
        {{-0.045}, 3, -0.015},
        {{1, 1}, 3, 2.0 / 3},
        {{0.0000000000000001}, 3, 3.3e-17},  // a third of 100 units: 33
        {{0.0000000000000001}, 6, 1.7e-17},  // a sixth: 16.67 units round up
        {{5e-18}, 2, 3e-18},                 // two and a half units, away from zero
        {{-5e-18}, 2, -3e-18},
        {{0.7}, 1, 0.7},
        {{}, 4, 0.0},
        {{1e29, infiniteAmount}, 2, infiniteAmount},
    };
    for (const auto& c : cases) EXPECT_EQ(sumOf(c.amounts).averageOver(c.parts), c.average) << c.parts;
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

// A sum that outgrows the range (here by doubling it again and again), and then the bits it is
// held in (2^90 doubled 99 times wraps round the 192 bits more than once), shows as infinite
// with its sign, and taking it away again leaves the exact sum that was there before.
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
        ASSERT_EQ(big.value(), std::fabs(expected) < 1e30 ? expected : std::copysign(infiniteAmount, c.start))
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
