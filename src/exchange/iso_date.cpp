/*
 * Converts Date values (seconds since 1970, held as a double) to and from the document's date
 * texts through the std::chrono civil calendar. format() floors to a whole second, checks the
 * bounds kFirst and kLast, splits the value into calendar day and clock time, and zero-pads each
 * part. parse() matches one pattern, checks the calendar day and the clock fields, adds the
 * fraction and undoes the offset, then checks the same bounds. coding() wraps the two in one
 * DateCoding built on first use.
 */
#include "exchange/iso_date.h"

#include <QRegularExpression>
#include <chrono>
#include <cmath>

namespace ISODate {

namespace {

using namespace std::chrono;

// The years the document holds: -9999 to 9999.
const double kFirst = double(sys_seconds(sys_days(year(-9999) / January / 1)).time_since_epoch().count());
// The start of 9999-12-31 plus 86399 seconds, so the last accepted second is 23:59:59 of that day.
const double kLast = double(sys_seconds(sys_days(year(9999) / December / 31)).time_since_epoch().count()) + 86399.0;

// Zero-pads to at least `width` digits: pad(7, 2) gives "07"; a longer value is not cut.
QString pad(long long value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); }

}  // namespace

std::optional<QString> format(const Date& date) {
    // std::floor rounds toward negative infinity, so -0.5 gives -1, which formats as
    // 1969-12-31T23:59:59Z. The negated test on the next line also turns NaN away, because every
    // comparison with NaN is false.
    const double seconds = std::floor(date.secondsSince1970);
    if (!(seconds >= kFirst && seconds <= kLast)) return std::nullopt;
    const auto whole = sys_seconds(std::chrono::seconds(static_cast<long long>(seconds)));
    // floor<days> rather than a cast toward zero, so a time before 1970 lands on its own day and
    // `whole - day` stays within 0 to 86399 for hh_mm_ss.
    const auto day = floor<days>(whole);
    const year_month_day ymd(day);
    const hh_mm_ss<std::chrono::seconds> time(whole - day);
    const int y = int(ymd.year());
    // A negative year is a minus sign and then four digits of its magnitude: -44 gives "-0044".
    const QString yearText = y < 0 ? QStringLiteral("-") + pad(-y, 4) : pad(y, 4);
    return yearText + u'-' + pad(unsigned(ymd.month()), 2) + u'-' + pad(unsigned(ymd.day()), 2) + u'T' +
           pad(time.hours().count(), 2) + u':' + pad(time.minutes().count(), 2) + u':' +
           pad(time.seconds().count(), 2) + u'Z';
}

std::optional<Date> parse(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^(-?[0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})(\\.[0-9]+)?(Z|([+-])([0-9]"
                       "{2}):([0-9]{2}))$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const year_month_day ymd{year(m.captured(1).toInt()), month(m.captured(2).toUInt()), day(m.captured(3).toUInt())};
    const int hours = m.captured(4).toInt();
    const int minutes = m.captured(5).toInt();
    const int secs = m.captured(6).toInt();
    // ymd.ok() turns away days such as 2023-02-29 or month 13. An hour of 24 and a 60th second are
    // turned away too.
    if (!ymd.ok() || hours > 23 || minutes > 59 || secs > 59) return std::nullopt;
    double value = double(sys_days(ymd).time_since_epoch().count()) * 86400.0 + hours * 3600.0 + minutes * 60.0 + secs;
    // Capture 7 keeps its leading dot, so ".5" adds half a second.
    if (m.hasCaptured(7)) value += QStringView(m.captured(7)).toDouble();
    // Capture 8 is "Z" or the whole offset. The offset is taken off to reach UTC: 10:00+02:00
    // becomes 08:00Z, so "+02:00" subtracts 7200 seconds.
    if (m.captured(8) != QLatin1String("Z")) {
        const int offsetHours = m.captured(10).toInt();
        const int offsetMinutes = m.captured(11).toInt();
        if (offsetHours > 23 || offsetMinutes > 59) return std::nullopt;
        const double offset = offsetHours * 3600.0 + offsetMinutes * 60.0;
        value += m.captured(9) == QLatin1String("+") ? -offset : offset;
    }
    // The upper bound is one second past kLast, so a fraction within the last second, such as
    // 9999-12-31T23:59:59.5Z, is still taken.
    if (!(value >= kFirst && value <= kLast + 1)) return std::nullopt;
    return Date{value};
}

// A function-local static, so one coding is built on the first call and shared afterwards. Its
// decoder returns none for any JSON value that is not a string.
const DateCoding& coding() {
    static const DateCoding iso{[](const Date& d) {
                                    const std::optional<QString> text = format(d);
                                    if (!text)
                                        throw RecordCodingError(
                                            RecordCodingError::Kind::invalidValue, QString(),
                                            QStringLiteral("A date lies outside the years -9999 to 9999."));
                                    return nlohmann::ordered_json(text->toStdString());
                                },
                                [](const nlohmann::ordered_json& v) -> std::optional<Date> {
                                    if (!v.is_string()) return std::nullopt;
                                    return parse(QString::fromStdString(v.get_ref<const std::string&>()));
                                },
                                true};
    return iso;
}

}  // namespace ISODate
