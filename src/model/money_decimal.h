#pragma once

#include <cstdint>
#include <string>

// Amounts as the decimals they were written as, and the one rounding every amount shown
// takes. A stored amount is a double, which cannot hold most decimals exactly: 0.305 is held
// as 0.30499999999999999334, which rounded as it is held gives 0.30. The amount it stands for
// is the shortest decimal that reads back as the same double ("0.305"): what was typed, or
// what a statement held. Every amount shown is that decimal rounded half away from zero:
// 0.305 gives 0.31, 0.015 gives 0.02, -0.005 gives -0.01. Pure; any thread.
namespace Money {

// value = digits · 10^exponent, digits below 10^17; zero is never negative.
struct Decimal {
    bool negative = false;
    std::uint64_t digits = 0;
    int exponent = 0;
};

// The shortest decimal that reads back as `amount`, which must be finite (its digits may
// carry zeros at their end: 0.305 may come as 305000000 · 10^-9).
Decimal decimalOf(double amount);

// `amount` in units of 10^unitPower (3 for thousands), rounded half away from zero to
// `decimals` places, as plain digits with a point and a leading "-" below zero:
// rounded(1234.565, 2) is "1234.57", rounded(12345, 1, 3) is "12.3", rounded(-0.004, 2) is
// "0.00" (an amount that rounds to nothing has no sign). `amount` must be finite.
std::string rounded(double amount, int decimals, int unitPower = 0);

}  // namespace Money
