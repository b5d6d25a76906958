/*
 * Checks FlowLayout two ways: its static measure and place functions on plain lists of sizes, and
 * the layout itself managing fixed-size widgets in a host. The cases expect four things. A line
 * wraps when the next item would pass the width. The measured width counts each item's trailing
 * spacing but is capped at the bounds. The tallest item sets a line's height. Items from a given
 * index on end at the right edge of their lines.
 */
#include "ui/kit/flow_layout.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <climits>

namespace {

// One measure call: item sizes, available width and spacing go in, the expected size comes out,
// and the name is printed on failure.
struct MeasureCase {
    const char* name;
    QList<QSize> items;
    int width;
    int spacing;
    QSize measured;
};

TEST(FlowLayout, MeasuresLikeWordsInAParagraph) {
    const QSize s100(100, 20);
    // Worked example, "two per line": 100 + 6 + 100 ends at 206, and the third item would end at
    // 312, past 300, so it wraps. The width is 100 + 6 + 100 + 6 = 212 and the height 20 + 6 + 20
    // = 46. In "ends exactly at the edge" the line fits 306 and is not widened to 312 by its
    // trailing gap.
    const MeasureCase cases[] = {
        {"no items", {}, 300, 6, QSize(0, 0)},
        {"two per line", {s100, s100, s100}, 300, 6, QSize(212, 46)},
        {"trailing gap", {QSize(50, 20)}, 300, 6, QSize(56, 20)},
        {"open width", {QSize(50, 20)}, 600, 6, QSize(56, 20)},
        {"wide first item stays", {QSize(400, 20), QSize(50, 10)}, 300, 6, QSize(300, 36)},
        {"ends exactly at the edge", {QSize(150, 20), QSize(150, 20)}, 306, 6, QSize(306, 20)},
        {"zero width", {QSize(50, 20), QSize(50, 30)}, 0, 6, QSize(0, 56)},
        {"unbounded", {s100, s100, s100}, INT_MAX, 6, QSize(318, 20)},
        {"tallest item sets the line", {QSize(50, 10), QSize(50, 40), QSize(50, 10)}, 120, 5, QSize(110, 55)},
    };
    for (const auto& c : cases) EXPECT_EQ(FlowLayout::measure(c.items, c.width, c.spacing), c.measured) << c.name;
}

TEST(FlowLayout, PlacesLinesFromTheLeftEdge) {
    const QSize s100(100, 20);
    const QList<QPoint> points = FlowLayout::place({s100, s100, s100}, QRect(10, 5, 300, 200), 6);
    // The third item wraps to y = 5 + 20 + 6 = 31, back at the bounds' left x of 10.
    EXPECT_EQ(points, (QList<QPoint>{QPoint(10, 5), QPoint(116, 5), QPoint(10, 31)}));
    // An item wider than the bounds starts its own line and runs past the edge.
    const QList<QPoint> wide =
        FlowLayout::place({QSize(40, 10), QSize(400, 10), QSize(40, 10)}, QRect(0, 0, 300, 100), 6);
    // The last 40-wide item would start at 406, so it too gets its own line, at 16 + 10 + 6 = 32.
    EXPECT_EQ(wide, (QList<QPoint>{QPoint(0, 0), QPoint(0, 16), QPoint(0, 32)}));
}

TEST(FlowLayout, ItemsAfterAFlexibleSpaceEndTheirLines) {
    const QSize s100(100, 20);
    const QRect bounds(10, 5, 300, 200);
    struct Case {
        const char* name;
        QList<QSize> items;
        int trailingFrom;
        QList<QPoint> placed;
    };
    // Items from trailingFrom on end at the right edge 310 and keep their spacing. In "trailing
    // items across two lines" the last item of each line sits at 310 - 100 = 210, and the third
    // item at 210 - 106 = 104.
    const Case cases[] = {
        {"one line", {s100, QSize(50, 20)}, 1, {QPoint(10, 5), QPoint(260, 5)}},
        {"two trailing items keep their gap",
         {QSize(50, 20), QSize(50, 20), QSize(50, 20)},
         1,
         {QPoint(10, 5), QPoint(204, 5), QPoint(260, 5)}},
        {"wrapped: only the trailing item's line",
         {s100, s100, s100},
         2,
         {QPoint(10, 5), QPoint(116, 5), QPoint(210, 31)}},
        {"trailing items across two lines",
         {s100, s100, s100, s100},
         1,
         {QPoint(10, 5), QPoint(210, 5), QPoint(104, 31), QPoint(210, 31)}},
        {"wider than the bounds stays put", {QSize(40, 10), QSize(400, 10)}, 1, {QPoint(10, 5), QPoint(10, 21)}},
        {"nothing after the space", {s100}, 1, {QPoint(10, 5)}},
    };
    for (const Case& c : cases) EXPECT_EQ(FlowLayout::place(c.items, bounds, 6, c.trailingFrom), c.placed) << c.name;
}

TEST(FlowLayout, LaysOutWidgetsWithHeightForWidth) {
    QWidget host;
    auto* flow = new FlowLayout(&host, 6);
    QList<QWidget*> children;
    for (int i = 0; i < 3; ++i) {
        auto* child = new QWidget;
        child->setFixedSize(100, 20);
        flow->addWidget(child);
        children << child;
    }
    EXPECT_TRUE(flow->hasHeightForWidth());
    // Three 100-wide items need 306 in one line, so 400 keeps them on one line while 300 wraps the
    // third.
    EXPECT_EQ(flow->heightForWidth(300), 46);
    EXPECT_EQ(flow->heightForWidth(400), 20);
    host.resize(300, 46);
    host.show();
    flow->activate();
    // The second widget starts at 100 + 6 = 106, and the third wraps to 20 + 6 = 26.
    EXPECT_EQ(children[1]->pos(), QPoint(106, 0));
    EXPECT_EQ(children[2]->pos(), QPoint(0, 26));
    children[1]->hide();  // hidden items take no place
    flow->activate();
    EXPECT_EQ(children[2]->pos(), QPoint(106, 0));
}

TEST(FlowLayout, AStretchPushesTheLaterWidgetsToTheRightEdge) {
    QWidget host;
    auto* flow = new FlowLayout(&host, 6);
    const auto add = [flow] {
        auto* child = new QWidget;
        child->setFixedSize(100, 20);
        flow->addWidget(child);
        return child;
    };
    QWidget* first = add();
    flow->addStretch();
    QWidget* hidden = add();
    QWidget* last = add();
    hidden->hide();
    host.resize(400, 20);
    host.show();
    flow->activate();
    EXPECT_EQ(first->pos(), QPoint(0, 0));
    // The stretch lets the last visible widget end at the host's right edge, 400 - 100 = 300, and
    // the hidden one takes no room.
    EXPECT_EQ(last->pos(), QPoint(300, 0));
    // Taking an item before the space keeps the space before the same items.
    delete flow->takeAt(0);
    first->hide();
    hidden->show();
    flow->activate();
    // Now shown, this widget sits one width and spacing left of the last one: 300 - 106 = 194.
    EXPECT_EQ(hidden->pos(), QPoint(194, 0));
    EXPECT_EQ(last->pos(), QPoint(300, 0));
}

}  // namespace
