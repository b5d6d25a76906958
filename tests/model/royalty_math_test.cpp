// Month arithmetic and the figures of one song's royalty lines.
#include "model/royalty_math.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <limits>

namespace {

// Builds a Date from local wall-clock time, so the expected month starts follow the test machine's
// time zone.
Date local(int y, int m, int d, int h = 0, int min = 0) {
    return Date::fromQDateTime(QDateTime(QDate(y, m, d), QTime(h, min)));
}

// Makes a royalty line whose period ends at end and starts 20 days, 20 × 86400 seconds, earlier;
// units default to zero.
RoyaltyEntry line(double amount, const QString& currency, const Date& end, const QString& source = "Streaming",
                  std::int64_t units = 0) {
    RoyaltyEntry e;
    e.amount = amount;
    e.currency = currency;
    e.periodStart = end.addingSeconds(-86400 * 20);
    e.periodEnd = end;
    e.source = source;
    e.units = units;
    return e;
}

// month moves a date to midnight on the first of its month; a date too large for the calendar
// comes back unchanged.
TEST(RoyaltyMath, MonthIsTheFirstMomentOfTheMonth) {
    EXPECT_EQ(RoyaltyMath::month(local(2026, 5, 15, 14, 30)), local(2026, 5, 1));
    EXPECT_EQ(RoyaltyMath::month(local(2026, 5, 1)), local(2026, 5, 1));
    EXPECT_EQ(RoyaltyMath::month(local(2026, 12, 31, 23, 59)), local(2026, 12, 1));
    // Outside what the calendar can hold: the date itself.
    const Date absurd{1e300};
    EXPECT_EQ(RoyaltyMath::month(absurd), absurd);
}

// Lines are grouped by the month of periodEnd, and lines in other currencies are dropped, not
// converted: May holds 1 + 5 + 2 = 8 USD, the straddling line counting in May, June holds 10, and
// the 100 EUR line adds nothing. Months come back sorted whatever the input order, and a currency
// with no lines gives none.
TEST(RoyaltyMath, MonthlyGroupsByPeriodEndInTheReportingCurrency) {
    // Store order is not time order; one line starts in April but ends in May.
    RoyaltyEntry straddling = line(5, "USD", local(2026, 5, 2));
    straddling.periodStart = local(2026, 4, 20);
    const QList<RoyaltyEntry> lines{line(10, "USD", local(2026, 6, 30)), line(1, "USD", local(2026, 5, 1)), straddling,
                                    line(100, "EUR", local(2026, 5, 10)), line(2, "USD", local(2026, 5, 31, 23))};
    const auto months = RoyaltyMath::monthly(lines, "USD");
    ASSERT_EQ(months.size(), 2u);
    EXPECT_EQ(months[0].month, local(2026, 5, 1));
    EXPECT_DOUBLE_EQ(months[0].amount, 8);
    EXPECT_EQ(months[1].month, local(2026, 6, 1));
    EXPECT_DOUBLE_EQ(months[1].amount, 10);
    EXPECT_TRUE(RoyaltyMath::monthly(lines, "GBP").empty());
}

// earned sums USD amounts only, negatives included, 12.5 + 3 + 4 - 1.5; lineCount counts all five
// lines; streams sums units where the source is exactly Streaming, in any currency, 1500 + 500 =
// 2000.
TEST(RoyaltyMath, IncomeOfOneSong) {
    const Date may = local(2026, 5, 10);
    const QList<RoyaltyEntry> lines{line(12.5, "USD", may, "Streaming", 1500), line(7, "EUR", may, "Streaming", 500),
                                    line(3, "USD", may, "streaming", 40),   // letter case differs: not a streaming line
                                    line(4, "USD", may, "Streaming ", 60),  // trailing blank: not either
                                    line(-1.5, "USD", may, "Mechanical", 9)};
    const auto income = RoyaltyMath::SongIncome::of(lines, "USD");
    EXPECT_DOUBLE_EQ(income.earned, 12.5 + 3 + 4 - 1.5);
    EXPECT_EQ(income.lineCount, 5);
    EXPECT_EQ(income.streams, 2000);
    const auto none = RoyaltyMath::SongIncome::of({}, "USD");
    EXPECT_EQ(none.earned, 0);
    EXPECT_EQ(none.streams, 0);
    EXPECT_TRUE(none.months.empty());
}

// Adding 10 to max - 5 would pass the 64-bit limit, so the sum stops at max; addSaturating clamps
// the same way at the low end and adds normally otherwise.
TEST(RoyaltyMath, StreamsSaturateInsteadOfOverflowing) {
    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    const std::int64_t min = std::numeric_limits<std::int64_t>::min();
    const Date may = local(2026, 5, 10);
    const QList<RoyaltyEntry> lines{line(1, "USD", may, "Streaming", max - 5), line(1, "USD", may, "Streaming", 10)};
    EXPECT_EQ(RoyaltyMath::SongIncome::of(lines, "USD").streams, max);
    EXPECT_EQ(RoyaltyMath::addSaturating(min + 5, -10), min);
    EXPECT_EQ(RoyaltyMath::addSaturating(max, -1), max - 1);
}

// The cap text appears only above 60 lines, and the count is printed without thousands separators.
TEST(RoyaltyMath, CapLineOnlyBeyondSixtyLines) {
    RoyaltyMath::SongIncome income;
    income.lineCount = 60;
    EXPECT_EQ(income.capLine(), "");
    income.lineCount = 61;
    EXPECT_EQ(income.capLine(), "Showing the 60 most recent of 61 lines \u2014 see Royalties for the full ledger.");
    income.lineCount = 12345;  // no grouping
    EXPECT_EQ(income.capLine(), "Showing the 60 most recent of 12345 lines \u2014 see Royalties for the full ledger.");
}

}  // namespace
