#include "platform/date.h"

#include <QDateTime>
#include <chrono>
#include <cmath>
#include <ctime>

namespace {

// The time zone is read once, at start. With TZ unset the C library looks at
// /etc/localtime again (a stat of the file) at every local-time conversion, thousands
// of times for one export; TZ naming that same file makes the first reading stand.
// A TZ that is set (empty included, which means UTC) is left as it is.
const bool kZoneReadOnce = [] {
    if (!qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", ":/etc/localtime");
        tzset();
    }
    return true;
}();

}  // namespace

Date Date::now() {
    using namespace std::chrono;
    const auto since = system_clock::now().time_since_epoch();
    return Date{duration_cast<duration<double>>(since).count()};
}

Date Date::fromQDateTime(const QDateTime& dt) { return Date{static_cast<double>(dt.toMSecsSinceEpoch()) / 1000.0}; }

QDateTime Date::toQDateTime() const {
    // Whole milliseconds are what QDateTime holds; round rather than truncate. A value
    // outside what an int64 of milliseconds can hold (or not finite) has no calendar date.
    const double ms = std::round(secondsSince1970 * 1000.0);
    if (!std::isfinite(ms) || std::fabs(ms) >= 9.0e18) return QDateTime();
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms));
}
