// The monthly chart of the Royalties tab: one column per month between the first and the last.
#include <gtest/gtest.h>

#include <QDateTime>

#include "ui/inspector/records/song_royalties_tab.h"

namespace {

Date local(int y, int m, int d) { return Date::fromQDateTime(QDateTime(QDate(y, m, d), QTime(0, 0))); }

TEST(RoyaltiesChart, ChartColumnsKeepEmptyMonthsInPlace) {
    const auto columns =
        SongRoyaltiesTab::chartColumns({{local(2025, 11, 1), 5}, {local(2026, 2, 1), 7}, {local(2026, 3, 1), -2}});
    ASSERT_EQ(columns.size(), 5u);  // Nov, Dec, Jan, Feb, Mar
    EXPECT_EQ(columns[0].value, 5.0);
    EXPECT_FALSE(columns[1].value);
    EXPECT_FALSE(columns[2].value);
    EXPECT_EQ(columns[3].value, 7.0);
    EXPECT_EQ(columns[4].value, -2.0);
    EXPECT_EQ(columns[0].label, "Nov 2025");  // the first month and each January name their year
    EXPECT_EQ(columns[2].label, "Jan 2026");
    EXPECT_EQ(columns[3].label, "Feb");
    EXPECT_TRUE(SongRoyaltiesTab::chartColumns({}).empty());
    // A date decades off does not make thousands of empty months.
    EXPECT_EQ(SongRoyaltiesTab::chartColumns({{local(1900, 1, 1), 1}, {local(2026, 1, 1), 1}}).size(), 2u);
}

}  // namespace
