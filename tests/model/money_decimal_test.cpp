// Amounts read as the decimals they were written as, and rounded half away from zero.
#include "model/money_decimal.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>

namespace {

TEST(MoneyDecimal, RoundsTheWrittenDecimalHalfAwayFromZero) {
    const struct {
        double amount;
        int decimals, unitPower;
        const char* text;
    } cases[] = {
        // Held just below the half, written on it: the written decimal decides.
        {0.305, 2, 0, "0.31"},
        {1.005, 2, 0, "1.01"},
        {2.675, 2, 0, "2.68"},
        {0.015, 2, 0, "0.02"},
        // Exact halves go away from zero, never to the even digit.
        {0.125, 2, 0, "0.13"},
        {-0.125, 2, 0, "-0.13"},
        {2.5, 0, 0, "3"},
        {-2.5, 0, 0, "-3"},
        {0.005, 2, 0, "0.01"},
        // Below the half, and what rounds to nothing, which has no sign.
        {0.0049, 2, 0, "0.00"},
        {-0.0049, 2, 0, "0.00"},
        {-0.0, 2, 0, "0.00"},
        {1e-300, 2, 0, "0.00"},
        // A carry through every digit.
        {9.995, 2, 0, "10.00"},
        {-999.5, 0, 0, "-1000"},
        // Whole amounts keep their zeros; large ones are written out.
        {1500, 2, 0, "1500.00"},
        {1e21, 0, 0, "1000000000000000000000"},
        {123456789.125, 2, 0, "123456789.13"},
        // In a larger unit: thousands and millions to one decimal.
        {12250, 1, 3, "12.3"},
        {-12250, 1, 3, "-12.3"},
        {999950, 1, 3, "1000.0"},
        {999949.99, 1, 3, "999.9"},
        {1250000, 1, 6, "1.3"},
        {40, 1, 3, "0.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Money::rounded(c.amount, c.decimals, c.unitPower), c.text)
            << c.amount << " to " << c.decimals << " in 10^" << c.unitPower;
}

// The decimal, as digits stripped of their zeros at the end and an exponent.
std::pair<std::uint64_t, int> stripped(Money::Decimal decimal) {
    while (decimal.digits != 0 && decimal.digits % 10 == 0) {
        decimal.digits /= 10;
        ++decimal.exponent;
    }
    if (decimal.digits == 0) decimal.exponent = 0;
    return {decimal.digits, decimal.exponent};
}

// The shortest form the standard library writes, as the same pair.
std::pair<std::uint64_t, int> shortest(double amount) {
    char buffer[40];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(amount), std::chars_format::scientific).ptr;
    std::string digits;
    int exponent = 0, decimals = 0;
    bool point = false;
    for (const char* at = buffer; at < end; ++at) {
        if (*at == 'e') {
            std::from_chars(at + (at[1] == '+' ? 2 : 1), end, exponent);
            break;
        }
        if (*at == '.') {
            point = true;
            continue;
        }
        digits += *at;
        if (point) ++decimals;
    }
    Money::Decimal decimal;
    decimal.digits = std::stoull(digits);
    decimal.exponent = exponent - decimals;
    return stripped(decimal);
}

// Amounts as statements write them (cents, thousandths, up to nine decimals, small and large)
// and doubles no one wrote: the decimal is always the shortest form that reads back.
TEST(MoneyDecimal, AnAmountIsTheShortestDecimalThatReadsBack) {
    std::mt19937_64 random(11);
    std::uniform_int_distribution<int> places(0, 12), exponent(-30, 30);
    std::uniform_real_distribution<double> fraction(0.5, 1.0);
    for (int i = 0; i < 200000; ++i) {
        const double sign = random() % 2 ? -1 : 1;
        double amount = 0;
        if (i % 4 == 3)
            amount = sign * std::ldexp(fraction(random), exponent(random));
        else
            amount = sign * double(random() % 2'000'000'000'000'000) / std::pow(10.0, places(random));
        const Money::Decimal decimal = Money::decimalOf(amount);
        ASSERT_EQ(stripped(decimal), shortest(amount)) << amount;
        ASSERT_EQ(decimal.negative, amount < 0) << amount;
    }
}

}  // namespace
