#include "model/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace NumberText {

namespace {

template <class T>
std::optional<T> fromChars(const std::string& s) {
    if (s.empty()) return std::nullopt;
    T value{};
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// The ASCII form of a plain number with an optional leading sign (from_chars takes no '+').
std::string plain(const QString& text) {
    std::string s = text.toStdString();
    if (s.size() > 1 && s[0] == '+' && s[1] != '-') s.erase(0, 1);
    return s;
}

struct Reading {
    bool negative = false;
    std::string whole;     // digits before the decimal separator
    std::string fraction;  // digits after it
    std::string exponent;  // a power of ten written after them ("-3"), or empty
};

bool isGroupMark(QChar c) { return c == u'\'' || c == QChar(0x2019); }
bool isMinus(QChar c) { return c == u'-' || c == QChar(0x2212); }

// Marks of arithmetic: a cell holding one is a formula, not a number.
bool isOperator(QChar c) { return c == u'=' || c == u'*' || c == u'^' || c == QChar(0x00D7) || c == QChar(0x00F7); }

// Marks that join numbers into another one: a fraction, a ratio, a date ("1/2", "2025/03",
// "B2:B3"). Before any digit they join words ("n/a").
bool joinsNumbers(QChar c) { return c == u'/' || c == u':'; }

// The exponent of scientific notation ("1.5E+03", "1e3"): an e directly after a digit or a
// point that follows a digit, then an optional sign and digits.
struct Exponent {
    qsizetype at = 0;
    qsizetype length = 0;
    std::string value;  // "-3", "3"
};

std::optional<Exponent> exponentOf(const QString& text) {
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        if (text[i] != u'e' && text[i] != u'E') continue;
        const bool afterNumber = text[i - 1].isDigit() || (text[i - 1] == u'.' && i >= 2 && text[i - 2].isDigit());
        if (!afterNumber) continue;
        Exponent out;
        qsizetype end = i + 1;
        if (isMinus(text[end])) out.value.push_back('-');
        if (text[end] == u'+' || isMinus(text[end])) ++end;
        const qsizetype digits = end;
        for (; end < text.size() && text[end] >= u'0' && text[end] <= u'9'; ++end)
            out.value.push_back(char(text[end].unicode()));
        if (end == digits) continue;
        out.at = i;
        out.length = end - i;
        return out;
    }
    return std::nullopt;
}

// The text with its exponent taken out, and the exponent ("" when it has none).
std::pair<QString, std::string> splitExponent(QString text) {
    const auto exponent = exponentOf(text);
    if (!exponent) return {std::move(text), std::string()};
    text.remove(exponent->at, exponent->length);
    return {std::move(text), exponent->value};
}

// Whether the characters around and between the digits can belong to one written number:
// no arithmetic, a plus only as the leading sign, and no letters between digits (as in
// "0x1F" or "B2:B3"); currency codes and words before or after the number are fine.
bool writesOneNumber(const QString& text) {
    bool digitSeen = false;
    bool letterAfterDigit = false;
    bool plusSeen = false;
    for (const QChar c : text) {
        if (isOperator(c) || (digitSeen && joinsNumbers(c))) return false;
        if (c == u'+') {
            if (digitSeen || plusSeen) return false;
            plusSeen = true;
        } else if (c.isDigit()) {
            if (letterAfterDigit) return false;
            digitSeen = true;
        } else if (c.isLetter() && digitSeen) {
            letterAfterDigit = true;
        }
    }
    return true;
}

// Digits, separators and signs of a statement cell; none when they do not make one number.
std::optional<Reading> read(const QString& cell, bool wholeCount) {
    Reading out;
    const auto [text, exponent] = splitExponent(cell);
    out.exponent = exponent;
    if (!writesOneNumber(text)) return std::nullopt;
    const qsizetype open = text.indexOf(u'(');
    if (open >= 0 && text.indexOf(u')', open) > open) out.negative = true;

    // The marks that matter, in order: digits as ASCII, '.', ',' and '-' (group marks
    // such as apostrophes and spaces only join digits and are dropped).
    std::string marks;
    for (const QChar c : text) {
        if (c.isDigit()) {
            marks.push_back(char('0' + c.digitValue()));
        } else if (c == u'.' || c == u',') {
            marks.push_back(char(c.unicode()));
        } else if (isMinus(c)) {
            marks.push_back('-');
        } else if (isGroupMark(c) || c.isSpace()) {
            continue;
        }
    }
    // A minus stands before or after the number, once.
    const size_t minus = marks.find('-');
    if (minus != std::string::npos) {
        if (marks.find('-', minus + 1) != std::string::npos) return std::nullopt;
        if (minus != 0 && minus != marks.size() - 1) return std::nullopt;
        marks.erase(minus, 1);
        out.negative = true;
    }
    if (marks.find_first_of("0123456789") == std::string::npos) return std::nullopt;

    const size_t points = size_t(std::count(marks.begin(), marks.end(), '.'));
    const size_t commas = size_t(std::count(marks.begin(), marks.end(), ','));
    char decimal = 0;
    if (points > 0 && commas > 0) {
        decimal = marks[marks.find_last_of(".,")];
        if ((decimal == '.' ? points : commas) != 1) return std::nullopt;
    } else if (points + commas == 1) {
        const size_t at = marks.find_first_of(".,");
        const size_t digitsAfter = marks.size() - at - 1;
        // The point of scientific notation is always a decimal point ("1.500E3").
        const bool grouping = digitsAfter == 3 && ((wholeCount && out.exponent.empty()) || marks[at] == ',');
        if (!grouping) decimal = marks[at];
    }

    const size_t decimalAt = decimal ? marks.find(decimal) : marks.size();
    const std::string wholePart = marks.substr(0, decimalAt);
    out.fraction = decimal ? marks.substr(decimalAt + 1) : std::string();
    if (out.fraction.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;

    // Groups: the first of one to three digits, middle ones of two or three (as in
    // 1,23,456), the last of exactly three.
    std::vector<std::string> groups;
    size_t start = 0;
    for (size_t i = 0; i <= wholePart.size(); ++i) {
        if (i == wholePart.size() || wholePart[i] == '.' || wholePart[i] == ',') {
            groups.push_back(wholePart.substr(start, i - start));
            start = i + 1;
        }
    }
    if (groups.size() > 1) {
        for (size_t g = 0; g < groups.size(); ++g) {
            const size_t n = groups[g].size();
            const bool fits = g == 0 ? (n >= 1 && n <= 3) : (g + 1 == groups.size() ? n == 3 : (n == 2 || n == 3));
            if (!fits) return std::nullopt;
        }
    }
    for (const std::string& group : groups) out.whole += group;
    if (out.whole.empty() && out.fraction.empty()) return std::nullopt;
    return out;
}

// The finite value a reading writes, without its sign.
std::optional<double> valueOf(const Reading& reading) {
    std::string number = reading.whole.empty() ? std::string("0") : reading.whole;
    if (!reading.fraction.empty()) number += "." + reading.fraction;
    if (!reading.exponent.empty()) number += "e" + reading.exponent;
    const auto value = fromChars<double>(number);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

}  // namespace

std::optional<double> decimal(const QString& text) {
    const auto value = fromChars<double>(plain(text));
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

std::optional<std::int64_t> integer(const QString& text) { return fromChars<std::int64_t>(plain(text)); }

std::optional<double> amount(const QString& text) {
    const auto reading = read(text, false);
    if (!reading) return std::nullopt;
    const auto value = valueOf(*reading);
    if (!value) return std::nullopt;
    return reading->negative ? -*value : *value;
}

std::optional<std::int64_t> count(const QString& text) {
    const auto reading = read(text, true);
    if (!reading || reading->whole.empty()) return std::nullopt;
    std::optional<std::int64_t> value;
    if (reading->exponent.empty()) {
        if (reading->fraction.find_first_not_of('0') != std::string::npos) return std::nullopt;
        value = fromChars<std::int64_t>(reading->whole);
    } else {
        // 2^63 as a double: every whole double below it fits.
        constexpr double kLimit = 9223372036854775808.0;
        const auto written = valueOf(*reading);
        if (!written || *written != std::floor(*written) || *written >= kLimit) return std::nullopt;
        value = std::int64_t(*written);
    }
    if (!value) return std::nullopt;
    return reading->negative ? -*value : *value;
}

bool otherNotation(const QString& text) { return !writesOneNumber(splitExponent(text).first); }

}  // namespace NumberText
