#include "model/money_decimal.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace Money {

Decimal decimalOf(double amount) {
    // Most amounts have at most nine decimals below a million: the nearest whole number of
    // billionths is then the decimal, when it reads back as the amount (below a million the
    // doubles lie far closer together than a billionth, so no other decimal of nine places
    // does), without writing the digits out.
    const double magnitude = std::fabs(amount);
    if (magnitude < 1e6) {
        const double billionths = std::round(magnitude * 1e9);
        if (billionths / 1e9 == magnitude) return Decimal{amount < 0 && billionths != 0, std::uint64_t(billionths), -9};
    }
    // Else the shortest form that reads back, as "d.ddde±x".
    char buffer[40];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, amount, std::chars_format::scientific);
    Decimal out;
    if (ec != std::errc()) return out;
    const char* at = buffer;
    if (*at == '-') {
        out.negative = true;
        ++at;
    }
    int fractionDigits = 0;
    bool afterPoint = false;
    for (; at < end && *at != 'e'; ++at) {
        if (*at == '.') {
            afterPoint = true;
            continue;
        }
        out.digits = out.digits * 10 + std::uint64_t(*at - '0');
        if (afterPoint) ++fractionDigits;
    }
    int power = 0;
    if (at < end) {
        ++at;
        if (*at == '+') ++at;
        std::from_chars(at, end, power);
    }
    out.exponent = power - fractionDigits;
    if (out.digits == 0) out = Decimal{};
    return out;
}

std::string rounded(double amount, int decimals, int unitPower) {
    const Decimal decimal = decimalOf(amount);
    std::string digits = std::to_string(decimal.digits);
    // The exponent of the last digit kept: digits below it are dropped, the first of them
    // deciding whether the kept ones go up.
    const int exponent = decimal.exponent - unitPower;
    const int dropped = -decimals - exponent;
    if (dropped <= 0) {
        digits.append(size_t(-dropped), '0');
    } else {
        const bool up = size_t(dropped) <= digits.size() && digits[digits.size() - size_t(dropped)] >= '5';
        digits.resize(digits.size() > size_t(dropped) ? digits.size() - size_t(dropped) : 0);
        if (digits.empty()) digits = "0";
        if (up) {
            size_t at = digits.size();
            while (at > 0 && digits[at - 1] == '9') digits[--at] = '0';
            if (at == 0)
                digits.insert(digits.begin(), '1');
            else
                ++digits[at - 1];
        }
    }
    // `digits` is now the rounded amount in units of the last place kept.
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    if (decimals > 0) {
        if (digits.size() <= size_t(decimals)) digits.insert(0, size_t(decimals) + 1 - digits.size(), '0');
        digits.insert(digits.size() - size_t(decimals), 1, '.');
    } else {
        digits.append(size_t(-decimals), '0');
    }
    // No leading zeros before the point beyond one.
    const size_t firstNeeded = digits.find_first_not_of('0');
    if (firstNeeded == std::string::npos)
        digits = "0";
    else if (firstNeeded > 0)
        digits.erase(0, digits[firstNeeded] == '.' ? firstNeeded - 1 : firstNeeded);
    return decimal.negative && !zero ? '-' + digits : digits;
}

}  // namespace Money
