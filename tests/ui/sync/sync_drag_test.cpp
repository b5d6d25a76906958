// A sync card dragged with the mouse to another stage's column, on a platform that carries
// drags out: the offscreen one ends every drag at once, so this test runs on the minimal one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWindow>

#include "support/main_drain_check.h"
#include "sync_board_fixture.h"

namespace {

// A card dragged with the mouse: pressed, moved past the drag distance, and released over
// `onto`. Once the drag starts, its own event loop runs until the button is released, so
// the moves over `onto` and the release are sent from inside that loop (without a drag
// they are sent all the same, once the last move has been handled).
void dragCard(SyncColumn* from, int row, SyncColumn* onto) {
    QWindow* window = from->window()->windowHandle();
    const QRect card = from->list()->visualRect(from->list()->model()->index(row, 0));
    const auto inWindow = [window](QWidget* widget, QPoint at) {
        return window->mapFromGlobal(widget->mapToGlobal(at));
    };
    const QPoint press = inWindow(from->list()->viewport(), card.center());
    const QPoint target = inWindow(onto, onto->rect().center());
    QTest::mousePress(window, Qt::LeftButton, {}, press);
    QTest::mouseMove(window, press + QPoint(0, 1));  // within the drag distance: no drag yet
    QTimer::singleShot(0, window, [=] {
        QTest::mouseMove(window, (press + target) / 2);
        QTest::mouseMove(window, target);
        QTest::mouseRelease(window, Qt::LeftButton, {}, target);
    });
    QTest::mouseMove(window, press + QPoint(QApplication::startDragDistance() + 1, 0));
}

TEST_F(SyncBoardTest, ACardDraggedWithTheMouseMovesToTheColumnItIsDroppedOn) {
    addDeal("Pitched", 100, "Staying");
    const SyncDeal moving = addDeal("Pitched", 100, "Moving");
    auto board = open();
    SyncColumn* from = board->column("Pitched");
    SyncColumn* to = board->column("Licensed");
    const int row = int(ids(from).indexOf(moving.id));
    ASSERT_GE(row, 0);
    dragCard(from, row, to);
    EXPECT_EQ(stored(moving.id).stage, "Licensed");
    // No leave follows a drop: the column dropped on shows no highlight, nor does the one left.
    EXPECT_FALSE(board->targeted().has_value());
    EXPECT_FALSE(to->highlighted());
    EXPECT_FALSE(from->highlighted());
    // The release that ended the drag opened no editor.
    EXPECT_EQ(board->editor(), nullptr);
    board->flush();
    EXPECT_EQ(ids(to), QStringList{moving.id});
}

}  // namespace

// The main of this program lets work left on the pool end before its application object goes.
CADENZO_CHECK_MAIN_DRAINS_THE_POOL(DragTestMain)
