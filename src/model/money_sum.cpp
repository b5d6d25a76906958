#include "model/money_sum.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace {

// Amounts of this size or more, either way, are held apart (their bits would not fit).
constexpr int largestExponent = 100;

bool bitAt(const std::array<std::uint64_t, 3>& bits, int at) { return (bits[size_t(at / 64)] >> (at % 64)) & 1; }

// Whether any bit below `at` is set.
bool anyBelow(const std::array<std::uint64_t, 3>& bits, int at) {
    for (int limb = 0; limb < at / 64; ++limb)
        if (bits[size_t(limb)] != 0) return true;
    return at % 64 != 0 && (bits[size_t(at / 64)] & ((std::uint64_t(1) << (at % 64)) - 1)) != 0;
}

// The 64 bits from `at` up.
std::uint64_t bitsFrom(const std::array<std::uint64_t, 3>& bits, int at) {
    const size_t limb = size_t(at / 64);
    const int shift = at % 64;
    std::uint64_t out = bits[limb] >> shift;
    if (shift != 0 && limb + 1 < bits.size()) out |= bits[limb + 1] << (64 - shift);
    return out;
}

// Wrap counts added, held at the limits of their type: a sum that far out (2^190 and more)
// stays infinite with its sign, and is no longer exact.
std::int64_t addWraps(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

}  // namespace

MoneySum::Bits MoneySum::unitsOf(double magnitude) {
    Bits bits{};
    if (magnitude == 0) return bits;
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent);  // magnitude = fraction · 2^exponent
    const auto mantissa = std::uint64_t(std::ldexp(fraction, 53));
    // magnitude = mantissa · 2^(exponent - 53), that is mantissa · 2^(exponent + 11) units.
    const int shift = exponent + 11;
    if (shift >= 0) {
        const size_t limb = size_t(shift / 64);
        const int within = shift % 64;
        bits[limb] = mantissa << within;
        if (within != 0) bits[limb + 1] = mantissa >> (64 - within);
        return bits;
    }
    const int drop = -shift;
    if (drop >= 64) return bits;  // below half a unit
    std::uint64_t units = mantissa >> drop;
    const std::uint64_t rest = mantissa & ((std::uint64_t(1) << drop) - 1);
    const std::uint64_t half = std::uint64_t(1) << (drop - 1);
    if (rest > half || (rest == half && (units & 1))) ++units;
    bits[0] = units;
    return bits;
}

void MoneySum::add(const Bits& bits, int sign) {
    const bool wasNegative = units_.back() >> 63;
    const bool bitsNegative = bits.back() >> 63;
    bool carry = false;
    for (size_t limb = 0; limb < units_.size(); ++limb) {
        std::uint64_t& to = units_[limb];
        bool first = false, second = false;
        if (sign > 0) {
            first = __builtin_add_overflow(to, bits[limb], &to);
            second = __builtin_add_overflow(to, std::uint64_t(carry), &to);
        } else {
            first = __builtin_sub_overflow(to, bits[limb], &to);
            second = __builtin_sub_overflow(to, std::uint64_t(carry), &to);
        }
        carry = first || second;
    }
    // Two's complement wraps round only when the terms added have one sign (for a difference,
    // opposite signs) and the result the other.
    const bool isNegative = units_.back() >> 63;
    const bool sameSign = sign > 0 ? wasNegative == bitsNegative : wasNegative != bitsNegative;
    if (sameSign && isNegative != wasNegative) wraps_ = addWraps(wraps_, wasNegative ? -1 : 1);
}

void MoneySum::add(double amount, int sign) {
    if (std::isnan(amount)) {
        notANumber_ += sign;
    } else if (std::fabs(amount) >= std::ldexp(1.0, largestExponent)) {
        (amount > 0 ? above_ : below_) += sign;
    } else {
        add(unitsOf(std::fabs(amount)), amount < 0 ? -sign : sign);
    }
}

MoneySum& MoneySum::operator+=(double amount) {
    add(amount, +1);
    return *this;
}

MoneySum& MoneySum::operator-=(double amount) {
    add(amount, -1);
    return *this;
}

MoneySum& MoneySum::operator+=(const MoneySum& sum) {
    const MoneySum other = sum;  // a copy: the sum may be this one
    add(other.units_, +1);
    wraps_ = addWraps(wraps_, other.wraps_);
    above_ += other.above_;
    below_ += other.below_;
    notANumber_ += other.notANumber_;
    return *this;
}

MoneySum& MoneySum::operator-=(const MoneySum& sum) {
    const MoneySum other = sum;  // a copy: the sum may be this one
    add(other.units_, -1);
    wraps_ = addWraps(wraps_, -other.wraps_);
    above_ -= other.above_;
    below_ -= other.below_;
    notANumber_ -= other.notANumber_;
    return *this;
}

double MoneySum::value() const {
    const bool negative = units_.back() >> 63;
    Bits magnitude = units_;
    if (negative) {
        for (std::uint64_t& limb : magnitude) limb = ~limb;
        for (std::uint64_t& limb : magnitude)
            if (++limb != 0) break;
    }
    int top = -1;  // the highest bit set
    for (int limb = int(magnitude.size()) - 1; limb >= 0 && top < 0; --limb)
        if (magnitude[size_t(limb)] != 0) top = limb * 64 + 63 - std::countl_zero(magnitude[size_t(limb)]);

    // The held sum is beyond the range once it wrapped round, or reaches 2^100 (bit 164 of
    // the 2^-64ths) either way. -2^191 has no positive twin; its magnitude still reads 2^191.
    const int beyond = wraps_ != 0 ? (wraps_ > 0 ? 1 : -1) : top >= 64 + largestExponent ? (negative ? -1 : 1) : 0;
    const bool up = above_ != 0 || beyond > 0, down = below_ != 0 || beyond < 0;
    if (notANumber_ != 0 || (up && down)) return std::numeric_limits<double>::quiet_NaN();
    if (up) return std::numeric_limits<double>::infinity();
    if (down) return -std::numeric_limits<double>::infinity();
    if (top < 0) return 0.0;

    // The 53 bits from the highest set one down, rounded to the nearest, ties to even.
    const int lowest = std::max(0, top - 52);
    std::uint64_t mantissa = bitsFrom(magnitude, lowest);
    if (lowest > 0 && bitAt(magnitude, lowest - 1) && (anyBelow(magnitude, lowest - 1) || (mantissa & 1))) ++mantissa;
    const double value = std::ldexp(double(mantissa), lowest - 64);
    return negative ? -value : value;
}
