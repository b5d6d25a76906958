#include "model/fmt.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "model/money_decimal.h"
#include "model/text.h"

namespace Fmt {

namespace {

// Seconds beyond this cannot become calendar dates or 64-bit millisecond counts.
constexpr double kMaxCalendarSeconds = 9.0e15;
// Whole values at or beyond this do not fit a 64-bit integer.
constexpr double kInt64Limit = 9223372036854775808.0;

std::optional<double> parseDecimal(const QString& piece) {
    std::string s = piece.toStdString();
    if (!s.empty() && s[0] == '+') s.erase(0, 1);
    if (s.empty()) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

std::optional<QDateTime> localDateTime(const std::optional<Date>& date) {
    if (!date || !std::isfinite(date->secondsSince1970) || std::fabs(date->secondsSince1970) > kMaxCalendarSeconds)
        return std::nullopt;
    return date->toQDateTime();
}

QString mediumDatePattern(const QLocale& locale) {
    // English, and the C locale of a system without one, which names months in English.
    if (locale.language() == QLocale::English || locale.language() == QLocale::C) return QStringLiteral("MMM d, yyyy");
    QString pattern = locale.dateFormat(QLocale::ShortFormat);
    if (!pattern.contains(QStringLiteral("yyyy"))) pattern.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return pattern;
}

std::optional<Date> dayStart(int year, int month, int dayOfMonth) {
    const QDate d(year, month, dayOfMonth);
    if (!d.isValid()) return std::nullopt;
    return Date::fromQDateTime(d.startOfDay());
}

int field(const QRegularExpressionMatch& m, const QString& name) { return m.captured(name).toInt(); }

// The value with a fixed number of decimals, as "%.Nf" writes it in the C locale:
// exact halves round to even (127.25 → "127.2"), and no locale decides the marks.
QString fixed(double value, int decimals) {
    char buffer[400];  // the largest double has 309 integer digits
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return QString::number(value, 'f', decimals);
    return QString::fromLatin1(buffer, end - buffer);
}

// Currencies whose amounts have no minor unit (ISO 4217): their fractions are shown
// only where an amount has one.
bool hasNoMinorUnit(const QString& code) {
    static const QStringList codes = {"BIF", "CLP", "DJF", "GNF", "ISK", "JPY", "KMF", "KRW", "PYG",
                                      "RWF", "UGX", "UYI", "VND", "VUV", "XAF", "XOF", "XPF"};
    return codes.contains(code);
}

// The amount rounded to at most `most` decimals (Money::rounded: the decimal it stands for,
// halves away from zero), and how many decimals to show: trailing zeros are dropped down to
// `least`.
std::pair<double, int> roundedAmount(double amount, int most, int least) {
    const std::string text = Money::rounded(amount, most);
    int decimals = most;
    const size_t point = text.find('.');
    if (point != std::string::npos)
        while (decimals > least && text[point + size_t(decimals)] == '0') --decimals;
    double rounded = amount;
    std::from_chars(text.data(), text.data() + text.size(), rounded);
    return {rounded, decimals};
}

std::optional<Date> parseTimestamp(const QRegularExpressionMatch& m) {
    const QDate d(field(m, "y"), field(m, "mo"), field(m, "d"));
    const QTime t(field(m, "h"), field(m, "mi"), field(m, "s"));
    if (!d.isValid() || !t.isValid()) return std::nullopt;
    int offset = 0;
    const QString zone = m.captured("z");
    if (zone != u"Z") {
        const QString digits = QString(zone).remove(u':');
        const int hours = digits.mid(1, 2).toInt();
        const int minutes = digits.mid(3, 2).toInt();
        if (hours > 23 || minutes > 59) return std::nullopt;
        offset = (hours * 3600 + minutes * 60) * (zone.startsWith(u'-') ? -1 : 1);
    }
    return Date::fromQDateTime(QDateTime(d, t, Qt::OffsetFromUTC, offset));
}

}  // namespace

QString missing() { return QStringLiteral("—"); }

namespace {

// The seconds of a duration text, an unreadable piece counting 0 (or making the whole text
// unreadable when `strict`); none when nothing usable was written.
std::optional<double> durationSeconds(const QString& text, bool strict) {
    const QStringList pieces = text.split(u':', Qt::SkipEmptyParts);
    if (pieces.isEmpty() || pieces.size() > 3) return std::nullopt;
    double total = 0;
    for (const QString& piece : pieces) {
        const std::optional<double> value = parseDecimal(Text::trimSpacesTabs(piece));
        if (!value && strict) return std::nullopt;
        total = total * 60 + value.value_or(0);
    }
    // inf, nan and overflowing parts mean nothing usable was typed.
    if (!std::isfinite(total)) return std::nullopt;
    return total;
}

}  // namespace

double parseDuration(const QString& text) { return durationSeconds(text, false).value_or(0); }

std::optional<double> readDuration(const QString& text) { return durationSeconds(text, true); }

QString duration(double seconds) {
    if (!(seconds > 0) || !std::isfinite(seconds)) return missing();
    const double rounded = std::round(seconds);
    if (rounded >= kInt64Limit) return missing();
    const auto t = static_cast<std::int64_t>(rounded);
    const auto pad = [](std::int64_t v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (t < 3600) return QString::number(t / 60) + u':' + pad(t % 60);
    return QString::number(t / 3600) + u':' + pad(t % 3600 / 60) + u':' + pad(t % 60);
}

QString date(const std::optional<Date>& value) {
    const auto dt = localDateTime(value);
    if (!dt) return missing();
    const QLocale locale;
    return locale.toString(dt->date(), mediumDatePattern(locale));
}

QString datePattern() { return mediumDatePattern(QLocale()); }

QString day(const std::optional<Date>& value) {
    const auto dt = localDateTime(value);
    if (!dt) return {};
    return QLocale::c().toString(dt->date(), QStringLiteral("yyyy-MM-dd"));
}

std::optional<Date> parseDate(const QString& text) {
    const QString t = Text::trimSpacesTabs(text);
    if (t.isEmpty()) return std::nullopt;
    // The patterns in order; the first that reads the whole text decides.
    static const QRegularExpression dayPatterns[] = {
        QRegularExpression(QStringLiteral("^(?<y>\\d{4})-(?<mo>\\d{2})-(?<d>\\d{2})$")),
        QRegularExpression(QStringLiteral("^(?<y>\\d{4})/(?<mo>\\d{2})/(?<d>\\d{2})$")),
        QRegularExpression(QStringLiteral("^(?<mo>\\d{2})/(?<d>\\d{2})/(?<y>\\d{4})$")),
        QRegularExpression(QStringLiteral("^(?<mo>\\d{1,2})/(?<d>\\d{1,2})/(?<y>\\d{4})$")),
        QRegularExpression(QStringLiteral("^(?<d>\\d{2})\\.(?<mo>\\d{2})\\.(?<y>\\d{4})$")),
    };
    for (const auto& pattern : dayPatterns) {
        const auto m = pattern.match(t);
        if (!m.hasMatch()) continue;
        if (auto d = dayStart(field(m, "y"), field(m, "mo"), field(m, "d"))) return d;
    }
    static const QRegularExpression timestamp(QStringLiteral(
        "^(?<y>\\d{4})-(?<mo>\\d{2})-(?<d>\\d{2})T(?<h>\\d{2}):(?<mi>\\d{2}):(?<s>\\d{2})(?<z>Z|[+-]\\d{2}:?\\d{2})$"));
    if (const auto m = timestamp.match(t); m.hasMatch()) {
        if (auto d = parseTimestamp(m)) return d;
    }
    static const QRegularExpression month(QStringLiteral("^(?<y>\\d{4})-(?<mo>\\d{2})$"));
    if (const auto m = month.match(t); m.hasMatch()) {
        if (auto d = dayStart(field(m, "y"), field(m, "mo"), 1)) return d;
    }
    static const QRegularExpression year(QStringLiteral("^(?<y>\\d{4})$"));
    if (const auto m = year.match(t); m.hasMatch()) return dayStart(field(m, "y"), 1, 1);
    return std::nullopt;
}

QString currencySymbol(const QString& code) {
    if (code == u"USD" || code == u"CAD" || code == u"AUD") return QStringLiteral("$");
    if (code == u"EUR") return QStringLiteral("€");
    if (code == u"GBP") return QStringLiteral("£");
    if (code == u"JPY") return QStringLiteral("¥");
    return code + u' ';
}

QString money(double amount, const QString& code) {
    // A sum that overflowed (or a value that is no number) is no amount to show.
    if (!std::isfinite(amount)) return missing();
    const QLocale locale;
    QString symbol;
    if (locale.currencySymbol(QLocale::CurrencyIsoCode) == code) {
        symbol = locale.currencySymbol(QLocale::CurrencySymbol);
    } else {
        // The symbols an English-speaking user sees for the codes the catalogue offers.
        static const struct {
            const char16_t* code;
            const char16_t* symbol;
        } known[] = {{u"USD", u"$"}, {u"EUR", u"€"}, {u"GBP", u"£"}, {u"JPY", u"¥"}, {u"CAD", u"CA$"}, {u"AUD", u"A$"}};
        for (const auto& k : known)
            if (code == QStringView(k.code)) symbol = QString::fromUtf16(k.symbol);
        // Any other code stands for itself, apart from the digits.
        if (symbol.isEmpty() && !code.isEmpty()) symbol = code + QChar(0x00A0);
    }
    // At most two decimals below 1000 and none from 1000 on; at least as many as the
    // currency's minor unit has, within that limit.
    const int most = std::fabs(amount) < 1000 ? 2 : 0;
    const auto [rounded, decimals] = roundedAmount(std::fabs(amount), most, hasNoMinorUnit(code) ? 0 : most);
    // The symbol leads whatever the locale ("$1,235", "€12,50"); the digits take the
    // locale's marks. Negative amounts take the minus sign in front, not the accounting
    // brackets some locales use. An amount that rounds to zero shows no sign: a total that
    // comes to -0.001, or to -0, reads "$0.00", never "-$0.00".
    const QString digits = locale.toString(rounded, 'f', decimals);
    if (digits.isEmpty()) return QString::fromStdString(Money::rounded(amount, 2));
    return (amount < 0 && rounded != 0 ? locale.negativeSign() : QString()) + symbol + digits;
}

QString compactMoney(double amount, const QString& code) {
    if (!std::isfinite(amount)) return missing();
    // The largest unit the amount reaches, so that every figure up to a trillion and beyond
    // reads in a handful of digits; thousands only from 10,000, below which money() is short.
    static const struct {
        int power;  // the unit is 10^power
        double from;
        char16_t mark;
    } units[] = {{12, 1e12, u'T'}, {9, 1e9, u'B'}, {6, 1e6, u'M'}, {3, 1e4, u'K'}};
    // A unit is reached once the figure, shown in the unit below, would round up to it: 999,999
    // reads "$1.0M", never "$1000.0K". Figures are rounded as money() rounds them, from the
    // decimal the amount stands for.
    const double magnitude = std::fabs(amount);
    constexpr std::size_t unitCount = std::size(units);
    for (std::size_t i = 0; i < unitCount; ++i) {
        bool reached = magnitude >= units[i].from;
        if (i + 1 < unitCount) {
            const std::string below = Money::rounded(magnitude, 1, units[i + 1].power);
            double shown = 0;
            std::from_chars(below.data(), below.data() + below.size(), shown);
            reached = shown >= units[i].from / std::pow(10.0, units[i + 1].power);
        }
        if (reached)
            return currencySymbol(code) + QString::fromStdString(Money::rounded(amount, 1, units[i].power)) +
                   units[i].mark;
    }
    return money(amount, code);
}

QString count(std::int64_t n, const QString& singular, const QString& plural) {
    return number(n) + u' ' + (n == 1 ? singular : plural);
}

QString clause(const QString& sentence) {
    qsizetype end = 0;  // the first word's letters (an apostrophe within them too)
    while (end < sentence.size() && (sentence[end].isLetterOrNumber() || sentence[end] == u'\'')) ++end;
    const QStringView word = QStringView(sentence).left(end);
    const bool capitalised =
        word.size() >= 2 && word[0].isUpper() &&
        std::all_of(word.begin() + 1, word.end(), [](QChar c) { return !c.isUpper() && !c.isDigit(); });
    if (!(capitalised || word == u"A") || word == u"Cadenzo") return sentence;
    QString lowered = sentence;
    lowered[0] = lowered[0].toLower();
    return lowered;
}

QString countOf(std::int64_t part, std::int64_t n, const QString& singular, const QString& plural) {
    return number(part) + QStringLiteral(" of ") + count(n, singular, plural);
}

QString number(std::int64_t value) {
    const QString text = QLocale().toString(static_cast<qlonglong>(value));
    return text.isEmpty() ? QString::number(value) : text;
}

namespace {

// A whole value as integer digits, without converting values that do not fit.
QString wholeNumber(double value) {
    if (std::fabs(value) < kInt64Limit) return QString::number(static_cast<std::int64_t>(value));
    return fixed(value, 0);
}

}  // namespace

QString bpm(double value) {
    if (!(value > 0) || !std::isfinite(value)) return missing();
    if (value == std::trunc(value)) return wholeNumber(value);
    return fixed(value, 1);
}

QString percent(double value) {
    if (!std::isfinite(value)) return missing();
    if (value == std::trunc(value)) return wholeNumber(value) + u'%';
    return fixed(value, 2) + u'%';
}

}  // namespace Fmt
