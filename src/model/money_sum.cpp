#include "model/money_sum.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "model/money_decimal.h"

namespace {

using Wide = unsigned __int128;

// The sum is held in units of 10^-unitDigits.
constexpr int unitDigits = 18;
// Amounts and sums of 10^30 or more, either way, are beyond the range.
constexpr double largestAmount = 1e30;
constexpr int largestDigits = 30;

constexpr std::uint64_t powerOfTen(int n) {
    std::uint64_t out = 1;
    for (int i = 0; i < n; ++i) out *= 10;
    return out;
}

// Doubles hold every whole number below this exactly.
constexpr std::uint64_t exactWholes = std::uint64_t(1) << 53;

// bits · factor, the carry out of the top dropped (never reached: callers stay below 10^48).
void multiply(std::array<std::uint64_t, 3>& bits, std::uint64_t factor) {
    Wide carry = 0;
    for (std::uint64_t& limb : bits) {
        const Wide product = Wide(limb) * factor + carry;
        limb = std::uint64_t(product);
        carry = product >> 64;
    }
}

// bits / divisor, rounded down; returns the remainder.
std::uint64_t divide(std::array<std::uint64_t, 3>& bits, std::uint64_t divisor) {
    Wide rest = 0;
    for (size_t limb = bits.size(); limb-- > 0;) {
        const Wide current = (rest << 64) | bits[limb];
        bits[limb] = std::uint64_t(current / divisor);
        rest = current % divisor;
    }
    return std::uint64_t(rest);
}

void increment(std::array<std::uint64_t, 3>& bits) {
    for (std::uint64_t& limb : bits)
        if (++limb != 0) break;
}

bool isZero(const std::array<std::uint64_t, 3>& bits) { return (bits[0] | bits[1] | bits[2]) == 0; }

bool atLeast(const std::array<std::uint64_t, 3>& a, const std::array<std::uint64_t, 3>& b) {
    for (size_t limb = a.size(); limb-- > 0;)
        if (a[limb] != b[limb]) return a[limb] > b[limb];
    return true;
}

// The units of the range's end: 10^30 in 10^-18ths.
const std::array<std::uint64_t, 3>& rangeEnd() {
    static const std::array<std::uint64_t, 3> end = [] {
        std::array<std::uint64_t, 3> bits{1, 0, 0};
        for (int n = largestDigits + unitDigits; n > 0; n -= 16) multiply(bits, powerOfTen(std::min(n, 16)));
        return bits;
    }();
    return end;
}

// Wrap counts added, held at the limits of their type: a sum that far out stays infinite
// with its sign, and is no longer exact.
std::int64_t addWraps(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

}  // namespace

MoneySum::Bits MoneySum::unitsOf(double magnitude) {
    Bits bits{};
    const Money::Decimal decimal = Money::decimalOf(magnitude);
    const int shift = decimal.exponent + unitDigits;
    if (shift >= 0) {
        bits[0] = decimal.digits;
        for (int left = shift; left > 0; left -= 19) multiply(bits, powerOfTen(std::min(left, 19)));
        return bits;
    }
    // Digits below a unit: rounded to the nearest unit, halves away from zero. At most 17
    // digits, so from 10^18 down all of them are below half a unit.
    const int drop = -shift;
    if (drop >= 19) return bits;
    const std::uint64_t divisor = powerOfTen(drop);
    bits[0] = decimal.digits / divisor;
    if (decimal.digits % divisor >= divisor - divisor / 2) ++bits[0];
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
    } else if (std::fabs(amount) >= largestAmount) {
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

MoneySum::Bits MoneySum::magnitude(bool& negative) const {
    negative = units_.back() >> 63;
    Bits size = units_;
    if (negative) {
        for (std::uint64_t& limb : size) limb = ~limb;
        increment(size);
    }
    return size;
}

double MoneySum::nearestDouble(const Bits& magnitude, bool negative) {
    const double sign = negative ? -1.0 : 1.0;
    if (isZero(magnitude)) return 0.0;
    // Most sums are a whole number of some larger decimal unit (cents, millionths) below 2^53
    // of them: one correctly rounded division gives the nearest double.
    if (magnitude[2] == 0) {
        Wide whole = (Wide(magnitude[1]) << 64) | magnitude[0];
        int decimals = unitDigits;
        for (const int step : {6, 3}) {
            const std::uint64_t unit = powerOfTen(step);
            while (whole >= exactWholes && decimals >= step && whole % unit == 0) {
                whole /= unit;
                decimals -= step;
            }
        }
        if (whole < exactWholes) return sign * (double(std::uint64_t(whole)) / double(powerOfTen(decimals)));
    }
    // Any other: its digits, read as a decimal (which rounds to the nearest, ties to even).
    Bits rest = magnitude;
    std::string digits;
    while (!isZero(rest)) {
        const std::string chunk = std::to_string(divide(rest, powerOfTen(19)));
        digits.insert(0, chunk);
        if (!isZero(rest)) digits.insert(0, 19 - chunk.size(), '0');
    }
    digits += "e-" + std::to_string(unitDigits);
    double value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return sign * value;
}

double MoneySum::value() const {
    bool negative = false;
    const Bits size = magnitude(negative);
    // The held sum is beyond the range once it wrapped round, or reaches 10^30 either way.
    // -2^191 has no positive twin; its magnitude still reads 2^191.
    const int beyond = wraps_ != 0 ? (wraps_ > 0 ? 1 : -1) : atLeast(size, rangeEnd()) ? (negative ? -1 : 1) : 0;
    const bool up = above_ != 0 || beyond > 0, down = below_ != 0 || beyond < 0;
    if (notANumber_ != 0 || (up && down)) return std::numeric_limits<double>::quiet_NaN();
    if (up) return std::numeric_limits<double>::infinity();
    if (down) return -std::numeric_limits<double>::infinity();
    return nearestDouble(size, negative);
}

double MoneySum::averageOver(std::int64_t parts) const {
    const double whole = value();
    if (!std::isfinite(whole) || parts <= 1) return whole;
    bool negative = false;
    Bits share = magnitude(negative);
    const std::uint64_t rest = divide(share, std::uint64_t(parts));
    if (Wide(rest) * 2 >= Wide(parts)) increment(share);
    return nearestDouble(share, negative);
}
