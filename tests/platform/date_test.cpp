/*
 * Checks that a Date made from seconds survives a trip through QDateTime and back, compares and
 * subtracts as plain seconds, and that infinite, NaN or far out-of-range seconds give an invalid
 * QDateTime.
 */
#include "platform/date.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <cmath>
#include <limits>

TEST(Date, RoundTripsThroughQDateTimeAtMillisecondPrecision) {
    const Date d = Date::fromSeconds(1700000000.25);
    EXPECT_EQ(Date::fromQDateTime(d.toQDateTime()), d);
    EXPECT_LT(Date::fromSeconds(1), Date::fromSeconds(2));
    EXPECT_DOUBLE_EQ(Date::fromSeconds(10).secondsSince(Date::fromSeconds(4)), 6.0);
}

TEST(Date, OutOfRangeValuesHaveNoCalendarDate) {
    for (double seconds : {1e300, -1e300, std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_FALSE(Date::fromSeconds(seconds).toQDateTime().isValid()) << seconds;
}
