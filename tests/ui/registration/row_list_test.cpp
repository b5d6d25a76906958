// The list of rows built only in view: it measures and shows only rows its model has at
// that moment, even when a layout pass comes between a change of the model and the list
// being told; and the end of a long list, measured only as it comes near, is exact when
// reached by the wheel or the scroll bar.
#include "ui/registration/row_list.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <memory>
#include <vector>

namespace {

// A model of rows of given heights, and a list of labels over it that notes every row it
// is asked for beyond the model's end.
struct HeightsList {
    std::vector<int> heights;
    int beyondTheEnd = 0;
    QWidget page;
    RowList* list = nullptr;

    explicit HeightsList(std::vector<int> rows) : heights(std::move(rows)) {
        const auto checked = [this](qsizetype row) {
            if (row < 0 || row >= qsizetype(heights.size())) {
                ++beyondTheEnd;
                return 1;
            }
            return heights[size_t(row)];
        };
        list = new RowList({[this] { return qsizetype(heights.size()); },
                            [] {
                                auto* label = new QLabel;
                                label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
                                return label;
                            },
                            [checked](QWidget* widget, qsizetype row) {
                                auto* label = static_cast<QLabel*>(widget);
                                label->setText(QString::number(row));
                                label->setFixedHeight(checked(row));
                            },
                            [checked](qsizetype row) { return QString::number(checked(row)); }});
        auto* column = new QVBoxLayout(&page);
        column->addWidget(new QLabel(QStringLiteral("Above")));
        column->addWidget(list);
        column->addStretch(1);  // the list is as tall as it asks, at any zoom
        page.resize(400, 1600);
        page.show();
        list->showRows();
        settle();
    }

    static void settle() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }

    // The row shown last and its bottom edge in the list's view.
    std::pair<qsizetype, int> lastShown() const {
        QWidget* last = list->shownWidgets().back();
        return {list->rowOf(last), last->geometry().bottom() + 1};
    }
};

TEST(RowListTest, OnlyRowsTheModelHasNowAreMeasuredOrShown) {
    HeightsList rows(std::vector<int>(500, 30));
    ASSERT_TRUE(rows.list->scrolls());
    rows.list->scrollToRow(200);
    HeightsList::settle();

    // The model shrinks; before the list is told, a label shown beside it lays the page out
    // at once, and the page is painted.
    rows.heights.resize(3);
    auto* below = new QLabel(QStringLiteral("Below"));
    below->hide();
    rows.page.layout()->addWidget(below);
    below->show();
    rows.list->heightForWidth(123);
    ASSERT_FALSE(rows.page.grab().isNull());
    EXPECT_EQ(rows.beyondTheEnd, 0);
    EXPECT_EQ(rows.list->count(), 3);

    rows.list->showRows();
    HeightsList::settle();
    EXPECT_EQ(rows.beyondTheEnd, 0);
    EXPECT_FALSE(rows.list->scrolls());
    ASSERT_EQ(rows.list->shownWidgets().size(), 3u);
    EXPECT_EQ(rows.lastShown().first, 2);

    // It grows again, to none and back.
    rows.heights.assign(1000, 25);
    rows.list->showRows();
    rows.heights.clear();
    rows.list->heightForWidth(300);
    rows.list->showRows();
    HeightsList::settle();
    EXPECT_TRUE(rows.list->shownWidgets().empty());
    EXPECT_EQ(rows.beyondTheEnd, 0);
}

// A list hidden while its model changes (a list a new plan fills is shown only after it
// takes the plan) shows the new rows as it is shown, at the size the page gives it.
TEST(RowListTest, AListFilledOutOfSightShowsItsRowsAsItIsShown) {
    HeightsList rows(std::vector<int>(3, 30));
    rows.list->hide();
    HeightsList::settle();
    rows.heights.assign(300, 40);
    rows.list->showRows();
    // Placed by the frame that shows the list: laid out, without a turn of the event loop.
    rows.list->show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ASSERT_TRUE(rows.list->scrolls());
    const std::vector<QWidget*> shown = rows.list->shownWidgets();
    ASSERT_GT(shown.size(), 3u);
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(static_cast<QLabel*>(shown[i])->text(), QString::number(i));
        EXPECT_EQ(shown[i]->height(), 40);
        EXPECT_EQ(shown[i]->width(), rows.list->viewport()->width());
    }
    // The view is filled: the row after the last shown would start below it.
    EXPECT_GE(rows.lastShown().second + 40, rows.list->viewport()->height());
    EXPECT_EQ(rows.beyondTheEnd, 0);
}

// Rows of three heights: the row first in view at the end is found only by measuring the
// end. Reached by wheel turns or by dragging the bar to its end, the last row shows whole
// at the bottom, and the row before the first in view would not fit as well.
TEST(RowListTest, TheEndOfALongListIsExactWhenReached) {
    std::vector<int> heights;
    for (int i = 0; i < 2000; ++i) heights.push_back(i % 3 == 0 ? 60 : (i % 3 == 1 ? 20 : 35));
    heights.back() = 90;
    for (const bool byWheel : {true, false}) {
        HeightsList rows(heights);
        RowList* list = rows.list;
        ASSERT_TRUE(list->scrolls());
        QScrollBar* bar = list->verticalScrollBar();
        if (byWheel) {
            for (int turn = 0; turn < 2000 && bar->value() < bar->maximum(); ++turn) {
                QWheelEvent wheel(QPointF(10, 10), list->viewport()->mapToGlobal(QPointF(10, 10)), {}, {0, -120},
                                  Qt::NoButton, {}, Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(list->viewport(), &wheel);
            }
        } else {
            bar->setValue(bar->maximum());
        }
        HeightsList::settle();
        ASSERT_EQ(bar->value(), bar->maximum()) << (byWheel ? "wheel" : "bar");
        const auto [last, bottom] = rows.lastShown();
        EXPECT_EQ(last, qsizetype(heights.size()) - 1) << (byWheel ? "wheel" : "bar");
        EXPECT_LE(bottom, list->viewport()->height());
        EXPECT_GT(bottom + heights[size_t(list->firstRow() - 1)], list->viewport()->height())
            << "the row before the first in view fits too: the end was not exact";
        EXPECT_EQ(rows.beyondTheEnd, 0);
    }
}

}  // namespace
