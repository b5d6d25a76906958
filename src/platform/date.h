#pragma once

#include <compare>

class QDateTime;

// A point in time: seconds since 1970-01-01 00:00:00 UTC. Held as a double so that
// stored values round-trip exactly; calendar work goes through QDateTime.
struct Date {
    double secondsSince1970 = 0;

    static Date now();
    static Date fromSeconds(double seconds) { return Date{seconds}; }
    static Date fromQDateTime(const QDateTime& dt);
    QDateTime toQDateTime() const;  // local time zone; invalid when out of range

    Date addingSeconds(double seconds) const { return Date{secondsSince1970 + seconds}; }
    double secondsSince(const Date& other) const { return secondsSince1970 - other.secondsSince1970; }

    friend bool operator==(const Date&, const Date&) = default;
    friend auto operator<=>(const Date&, const Date&) = default;
};
