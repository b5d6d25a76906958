// The column plan: pure rules, as tables.
#include <gtest/gtest.h>

#include <cmath>

#include "ui/library/column_plan.h"

namespace {

TEST(ColumnPlanTest, TierThresholdsAtFiveZooms) {
    using T = ColumnPlan::Tier;
    const struct {
        double zoom, full, medium, compact;
    } cases[] = {{0.85, 842.5, 596.5, 377.5},
                 {1.0, 948, 669, 420},
                 {1.25, 1134.5, 797.5, 498.5},
                 {1.5, 1320, 927, 579},
                 {2.0, 1696, 1189, 742}};
    for (const auto& c : cases) {
        const std::pair<double, T> edges[] = {{c.full, T::full}, {c.medium, T::medium}, {c.compact, T::compact}};
        for (const auto& [width, tier] : edges) {
            EXPECT_EQ(ColumnPlan::make(width, c.zoom).tier, tier) << c.zoom << " " << width;
            EXPECT_EQ(ColumnPlan::make(width - 0.5, c.zoom).tier, T(int(tier) + 1)) << c.zoom << " " << width;
        }
    }
}

TEST(ColumnPlanTest, WidthsRoundingAndIdentity) {
    using C = LibraryColumn;
    // Just wide enough for the full tier: every column at its own width.
    const ColumnPlan one = ColumnPlan::make(948, 1.0);
    EXPECT_EQ(one.tier, ColumnPlan::Tier::full);
    EXPECT_EQ(one.w(C::title), 170);
    const std::pair<C, double> atOne[] = {{C::artist, 104}, {C::version, 86}, {C::bpm, 44},
                                          {C::key, 46},     {C::time, 50},    {C::genre, 82},
                                          {C::energy, 60},  {C::earned, 66},  {C::health, 48}};
    for (const auto& [column, width] : atOne) EXPECT_EQ(one.w(column), width);
    const ColumnPlan small = ColumnPlan::make(842.5, 0.85);
    const std::pair<C, double> atSmall[] = {{C::artist, 88}, {C::version, 73}, {C::bpm, 37},
                                            {C::key, 39},    {C::time, 43},    {C::genre, 70},
                                            {C::energy, 52}, {C::earned, 56},  {C::health, 48}};
    for (const auto& [column, width] : atSmall) EXPECT_EQ(small.w(column), width);

    EXPECT_EQ(ColumnPlan::make(665, 1.0).w(C::title), 415);  // no text column besides Title
    EXPECT_EQ(ColumnPlan::make(415, 1.0).w(C::title), 313);
    EXPECT_EQ(ColumnPlan::make(414.9, 1.0).w(C::title), 312);  // the Title is rounded down
    const ColumnPlan tiny = ColumnPlan::make(150, 1.0);
    EXPECT_EQ(tiny.tier, ColumnPlan::Tier::minimal);
    EXPECT_EQ(tiny.w(C::title), 60);
    EXPECT_EQ(tiny.w(C::key), 46);
    EXPECT_FALSE(tiny.shows(C::earned));
    EXPECT_EQ(tiny.w(C::earned), ColumnPlan::missingWidth);
    EXPECT_EQ(ColumnPlan::make(NAN, 1.0).tier, ColumnPlan::Tier::minimal);
    EXPECT_EQ(ColumnPlan::make(INFINITY, 1.0).tier, ColumnPlan::Tier::minimal);

    EXPECT_EQ(one.identity("100%"), "library-0-100%");
    EXPECT_NE(ColumnPlan::make(1200, 1.1).identity("110%"), one.identity("100%"));
    EXPECT_EQ(ColumnPlan::tierFrom(3), ColumnPlan::Tier::minimal);
    EXPECT_FALSE(ColumnPlan::tierFrom(4));
}

TEST(ColumnPlanTest, RoomToSpareIsSharedAmongTheTextColumns) {
    using C = LibraryColumn;
    // 252 pixels beyond the Title's 170 go to Title, Artist, Version and Genre by width.
    const ColumnPlan full = ColumnPlan::make(1200, 1.0);
    const std::pair<C, double> atFull[] = {{C::title, 268}, {C::artist, 163}, {C::version, 135},
                                           {C::genre, 128}, {C::bpm, 44},     {C::earned, 66}};
    for (const auto& [column, width] : atFull) EXPECT_EQ(full.w(column), width);
    const ColumnPlan medium = ColumnPlan::make(900, 1.0);  // Title and Artist share
    EXPECT_EQ(medium.tier, ColumnPlan::Tier::medium);
    EXPECT_EQ(medium.w(C::artist), 191);
    EXPECT_EQ(medium.w(C::title), 314);
    // On a wide screen the other text columns grow to three times their width before
    // the Title takes the rest.
    const ColumnPlan wide = ColumnPlan::make(2560, 1.0);
    EXPECT_EQ(wide.w(C::artist), 312);
    EXPECT_EQ(wide.w(C::genre), 246);
    EXPECT_EQ(wide.w(C::title), 1238);

    // Whatever the width, the columns fill the table (the Title rounded down) and the
    // Title keeps what its tier promised.
    for (double zoom : {0.85, 1.0, 2.0})
        for (double width : {700.0, 1000.0, 1520.0, 1937.5, 2560.0, 3840.0}) {
            const ColumnPlan plan = ColumnPlan::make(width, zoom);
            double sum = 0;
            for (LibraryColumn column : plan.columns()) sum += plan.w(column);
            const double left = width - ColumnPlan::overhead(int(plan.columns().size())) - sum;
            EXPECT_GE(left, 0) << zoom << " " << width;
            EXPECT_LT(left, 1) << zoom << " " << width;
            EXPECT_GE(plan.w(C::title), ColumnPlan::titleWanted * zoom) << zoom << " " << width;
        }
}

}  // namespace
