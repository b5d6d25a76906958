#pragma once

#include <array>
#include <cstdint>

// A sum of money amounts that adds and takes away exactly, so that a total kept up to date
// line by line stays equal, bit for bit, to one added up afresh in any order: adding an
// amount and taking it away again leaves no trace (with plain floating-point sums a removed
// 0.01 can leave a residue that turns $0.01 into $0.00).
//
// Each amount is held as a whole number of 2^-64ths in a 192-bit integer. Every amount of
// 2^-11 (about 0.0005) or more is held exactly, with all its bits; smaller ones are rounded
// to the nearest 2^-64th (ties to even), the same way wherever they are added. value() is the
// double nearest to the exact sum (ties to even), whatever the order the amounts came in.
//
// Amounts that are no number, infinite, or of 2^100 or more either way, cannot be held
// exactly: they are counted apart, and while any is in the sum, value() is infinite with
// their sign (no number when both signs or a no-number amount are in it), which money
// shows as "—". A sum that itself comes to 2^100 or more either way is beyond the range
// too and its value() is infinite with its sign, however far it went: one that outgrows
// the 192 bits counts the times it wrapped round, so it stays exact (up to 2^190 either
// way), and taking the amounts away again brings back the sum that was. A plain value
// type; any thread.
class MoneySum {
public:
    MoneySum() = default;

    MoneySum& operator+=(double amount);
    MoneySum& operator-=(double amount);
    MoneySum& operator+=(const MoneySum& other);
    MoneySum& operator-=(const MoneySum& other);

    // The double nearest to the sum.
    double value() const;

    friend bool operator==(const MoneySum&, const MoneySum&) = default;

private:
    using Bits = std::array<std::uint64_t, 3>;  // two's complement, least significant first

    static Bits unitsOf(double magnitude);
    void add(double amount, int sign);
    void add(const Bits& bits, int sign);

    Bits units_{};
    // How many times units_ wrapped round, upward positive: the exact sum is
    // units_ + wraps_ · 2^192 (units_ read as signed).
    std::int64_t wraps_ = 0;
    // Amounts held apart: positive beyond the range, negative beyond it, no number.
    std::int64_t above_ = 0, below_ = 0, notANumber_ = 0;
};
