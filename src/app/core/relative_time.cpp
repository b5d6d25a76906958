#include "app/core/relative_time.h"

#include <cmath>

namespace RelativeTime {

namespace {

struct Unit {
    double seconds;
    const char* singular;
    const char* plural;
    const char* last;  // the named form for one unit back, or null
    const char* next;  // the named form for one unit ahead, or null
};

// Largest first; a moment is told in the largest unit it fills at least once.
constexpr Unit kUnits[] = {
    {365.0 * 86400, "year", "years", "last year", "next year"},
    {30.0 * 86400, "month", "months", "last month", "next month"},
    {7.0 * 86400, "week", "weeks", "last week", "next week"},
    {86400, "day", "days", "yesterday", "tomorrow"},
    {3600, "hour", "hours", nullptr, nullptr},
    {60, "minute", "minutes", nullptr, nullptr},
    {1, "second", "seconds", nullptr, nullptr},
};

}  // namespace

QString text(const Date& moment, const Date& now) {
    const double delta = moment.secondsSince(now);
    if (!std::isfinite(delta)) return {};
    const double span = std::fabs(delta);
    if (span < 1) return QStringLiteral("now");
    const bool ahead = delta > 0;
    for (const Unit& unit : kUnits) {
        if (span < unit.seconds) continue;
        const qint64 n = qint64(std::floor(span / unit.seconds));
        if (n == 1 && (ahead ? unit.next : unit.last)) return QString::fromLatin1(ahead ? unit.next : unit.last);
        const QString amount =
            QString::number(n) + QLatin1Char(' ') + QString::fromLatin1(n == 1 ? unit.singular : unit.plural);
        return ahead ? QStringLiteral("in ") + amount : amount + QStringLiteral(" ago");
    }
    return QStringLiteral("now");
}

}  // namespace RelativeTime
