// Typed numbers and lengths, the lyrics counter, the writers' share arithmetic and the
// column plan: pure rules, as tables.
#include <gtest/gtest.h>

#include <cmath>

#include "ui/library/column_plan.h"
#include "ui/library/field_values.h"
#include "ui/library/lyrics_count.h"
#include "ui/library/split_math.h"

namespace {

TEST(FieldValuesTest, NumbersThatAreNotFiniteOrAbsurdAreUnreadable) {
    const struct {
        QString text;
        std::optional<double> bpm;
    } cases[] = {{"120", 120}, {" 120.5 ", 120.5}, {"0", 0},    {"inf", {}}, {"nan", {}},  {"1e999", {}},
                 {"-5", {}},   {"5000", {}},       {"abc", {}}, {"", {}},    {"1,024", {}}};
    for (const auto& c : cases)
        EXPECT_EQ(FieldValues::parseNumber(c.text, FieldValues::bpmRange), c.bpm) << qPrintable(c.text);
    EXPECT_EQ(FieldValues::parseNumber("-12.5", FieldValues::shareRange), -12.5);
    EXPECT_EQ(FieldValues::parseNumber("250", FieldValues::shareRange), 250);
    EXPECT_EQ(FieldValues::showNumber(128), "128");
    EXPECT_EQ(FieldValues::showNumber(120.5), "120.5");
}

TEST(FieldValuesTest, DurationsParseAndShowAsTheFieldDoes) {
    const struct {
        QString text;
        double seconds;
    } typed[] = {{"3:25", 205}, {"1:02:03", 3723}, {"95", 95}, {"1::30", 90},   {"2.5", 2.5},
                 {"word", 0},   {"1:2:3:4", 0},    {"inf", 0}, {"1e999:00", 0}, {"-5", 0}};
    for (const auto& c : typed) EXPECT_EQ(FieldValues::parseDuration(c.text), c.seconds) << qPrintable(c.text);
    const struct {
        double seconds;
        QString shown;
    } shown[] = {{0, ""}, {-3, ""}, {NAN, ""}, {59, "0:59"}, {59.6, "1:00"}, {3599, "59:59"}, {3600, "1:00:00"}};
    for (const auto& c : shown) EXPECT_EQ(FieldValues::showDuration(c.seconds), c.shown) << c.seconds;
}

TEST(LyricsCountTest, WordsAndLines) {
    const struct {
        QString text;
        qsizetype words, lines;
    } cases[] = {
        {"", 0, 0},
        {"Hello world\n\nSecond line\n", 4, 2},
        {"one\ttwo\nthree\u00A0four", 4, 2},  // tabs, line feeds and no-break spaces separate
        {"rock-n-roll don't", 2, 1},
        {"first\n   \nlast", 2, 3},  // a line of spaces counts as a line
        {"a\r\nb\r\nc\r\n", 3, 3},   // CRLF breaks lines
        {"a\rb\rc", 3, 3},           // so does a lone CR
        {"\n\nx\n\n", 1, 1},
        {"e\u0301te\u0301 \U0001F3B5", 2, 1},  // combining marks and emoji are single characters
    };
    for (const auto& c : cases) {
        const LyricsCount count = LyricsCount::of(c.text);
        EXPECT_EQ(count.words, c.words) << qPrintable(c.text);
        EXPECT_EQ(count.lines, c.lines) << qPrintable(c.text);
    }
    EXPECT_EQ(LyricsCount::of("").text(), "0 words · 0 lines");
    EXPECT_EQ(LyricsCount::of("Hello").text(), "1 word · 1 line");
}

TEST(SplitMathTest, EvenSharesAddUpToAHundred) {
    const struct {
        int writers;
        double first, others;
    } cases[] = {{2, 50, 50}, {3, 33.34, 33.33}, {6, 16.70, 16.66}, {7, 14.32, 14.28}};
    for (const auto& c : cases) {
        const std::vector<double> shares = SplitMath::evenShares(c.writers);
        ASSERT_EQ(int(shares.size()), c.writers);
        EXPECT_NEAR(shares.front(), c.first, 1e-9) << c.writers;
        for (size_t i = 1; i < shares.size(); ++i) EXPECT_NEAR(shares[i], c.others, 1e-9);
        double sum = 0;
        for (double share : shares) sum += share;
        EXPECT_EQ(SplitMath::state(sum), SplitMath::MeterState::ready) << c.writers;
    }
    EXPECT_TRUE(SplitMath::evenShares(0).empty());
}

TEST(SplitMathTest, MeterStatesTextsAndSegments) {
    using S = SplitMath::MeterState;
    EXPECT_EQ(SplitMath::state(100.0005), S::ready);
    EXPECT_EQ(SplitMath::state(100.002), S::over);
    EXPECT_EQ(SplitMath::state(150), S::over);
    EXPECT_EQ(SplitMath::state(99.9), S::under);
    EXPECT_EQ(SplitMath::state(0), S::under);
    EXPECT_EQ(SplitMath::statusText(100.0005, 2), "100% — ready to register");
    EXPECT_EQ(SplitMath::statusText(100.002, 2), "100.00% of 100%");
    EXPECT_EQ(SplitMath::statusText(150, 3), "150% of 100%");
    EXPECT_EQ(SplitMath::statusText(0, 0), "No writers");

    // Each share of 100 while the total is at most 100, of the total above it.
    EXPECT_DOUBLE_EQ(SplitMath::segmentWidth(50, 80, 300), 150);
    EXPECT_DOUBLE_EQ(SplitMath::segmentWidth(50, 150, 300), 100);
    EXPECT_DOUBLE_EQ(SplitMath::segmentWidth(-10, 90, 300), 0);

    Credit writer;
    writer.name = "  Ana  Lee";
    writer.split = 50;
    EXPECT_EQ(SplitMath::segmentLabel(writer), "Ana 50%");
    writer.split = 11.9;
    EXPECT_EQ(SplitMath::segmentLabel(writer), "");
    writer.name = "   ";
    writer.split = 12;
    EXPECT_EQ(SplitMath::segmentLabel(writer), " 12%");
}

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
