// The painted bar chart's marks and bar geometry.
#include "ui/kit/bar_chart.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The marks step by round values and reach a whole step past the data, so 18,000 gets a step of
// 5,000 up to 20,000. Zero is always among them, and a range of zero or NaN leaves only that mark.
TEST(BarChart, MarksAreRoundAndIncludeZero) {
    struct Case {
        double lo, hi;
        std::vector<double> marks;
    } cases[] = {
        {0, 18'000, {0, 5'000, 10'000, 15'000, 20'000}},
        {0, 7, {0, 2, 4, 6, 8}},
        {-3.2, 9, {-5, 0, 5, 10}},
        {0, 0.9, {0, 0.25, 0.5, 0.75, 1}},
        {0, 0, {0}},
        {0, NAN, {0}},
    };
    for (const Case& c : cases) {
        const std::vector<double> marks = kit::chart::ticks(c.lo, c.hi);
        ASSERT_EQ(marks.size(), c.marks.size()) << c.lo << " " << c.hi;
        for (size_t i = 0; i < marks.size(); ++i) EXPECT_NEAR(marks[i], c.marks[i], 1e-9);
    }
    // Mark text takes thousands separators and as many decimals as the step needs.
    EXPECT_EQ(kit::chart::markText(15'000, 5'000), "15,000");
    EXPECT_EQ(kit::chart::markText(0.25, 0.25), "0.25");
}

// Four columns on 400 px give 100 px each, so Mar, the third, is centred at 250 with a 70 px bar.
// Over -50..100 the zero line sits 50/150 of the height above the bottom.
TEST(BarChart, BarsStandInTheirColumnsFromTheZeroLine) {
    const QRectF plot(0, 0, 400, 100);
    const std::vector<BarChartColumn> columns{{"Jan", 50.0}, {"Feb", std::nullopt}, {"Mar", -25.0}, {"Apr", 0.0}};
    const auto bars = kit::chart::barRects(plot, columns, -50, 100);
    ASSERT_EQ(bars.size(), 3u);  // the empty month has no bar but keeps its place
    EXPECT_EQ(bars[0].column, 0);
    EXPECT_EQ(bars[1].column, 2);
    const double zero = 100 - 50.0 / 150 * 100;
    EXPECT_NEAR(bars[0].rect.bottom(), zero, 1e-9);
    EXPECT_NEAR(bars[0].rect.height(), 50.0 / 150 * 100, 1e-9);
    EXPECT_NEAR(bars[1].rect.top(), zero, 1e-9);  // a negative value hangs below zero
    EXPECT_NEAR(bars[1].rect.center().x(), 250, 1e-9);
    EXPECT_NEAR(bars[1].rect.width(), 70, 1e-9);
    EXPECT_GE(bars[2].rect.height(), 1);  // zero still shows a hairline
}

}  // namespace
