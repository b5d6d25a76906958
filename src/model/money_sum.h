#pragma once

#include <array>
#include <cstdint>

// A sum of money amounts that adds and takes away exactly, in decimal: each amount counts as
// the decimal it was written as (Money::decimalOf: the double nearest 0.305 counts as 0.305),
// so 0.1 + 0.205 is 0.305 and shows as $0.31, as the same total typed in one line does. A
// total kept up to date line by line stays equal, bit for bit, to one added up afresh in any
// order: adding an amount and taking it away again leaves no trace.
//
// Each amount is held as a whole number of 10^-18ths in a 192-bit integer: every decimal
// with no digit below 10^-18 is held exactly; one with digits further down is rounded to
// the nearest 10^-18th (halves away from zero), the same way wherever it is added. value()
// is the double nearest to the exact sum (ties to even), whatever the order the amounts
// came in; a sum of at most 15 significant digits reads back from it as itself.
//
// Amounts that are no number, infinite, or of 10^30 or more either way, cannot be held:
// they are counted apart, and while any is in the sum, value() is infinite with their sign
// (no number when both signs or a no-number amount are in it), which money shows as "—". A
// sum that itself comes to 10^30 or more either way is beyond the range too and its value()
// is infinite with its sign, however far it went: one that outgrows the 192 bits counts the
// times it wrapped round, so it stays exact, and taking the amounts away again brings back
// the sum that was. A plain value type; any thread.
class MoneySum {
public:
    MoneySum() = default;

    MoneySum& operator+=(double amount);
    MoneySum& operator-=(double amount);
    MoneySum& operator+=(const MoneySum& other);
    MoneySum& operator-=(const MoneySum& other);

    // The double nearest to the sum.
    double value() const;
    // The double nearest to the sum shared evenly into `parts` (at least one), each share
    // rounded to the nearest 10^-18th, halves away from zero: an average that comes to half
    // a cent exactly reads as that half, to be rounded as every amount shown is.
    double averageOver(std::int64_t parts) const;

    friend bool operator==(const MoneySum&, const MoneySum&) = default;

private:
    using Bits = std::array<std::uint64_t, 3>;  // two's complement, least significant first

    static Bits unitsOf(double magnitude);
    void add(double amount, int sign);
    void add(const Bits& bits, int sign);
    // The sum's size and whether it is below zero.
    Bits magnitude(bool& negative) const;
    static double nearestDouble(const Bits& magnitude, bool negative);

    Bits units_{};
    // How many times units_ wrapped round, upward positive: the exact sum is
    // units_ + wraps_ · 2^192 (units_ read as signed).
    std::int64_t wraps_ = 0;
    // Amounts held apart: positive beyond the range, negative beyond it, no number.
    std::int64_t above_ = 0, below_ = 0, notANumber_ = 0;
};
