// The "Sync Pipeline" board: its columns and tiles, moving deals by drop and menu, the
// highlight of the hovered column, and the deal editor it opens.
#include "ui/sync/sync_board_screen.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "app/core/app_state.h"
#include "app/core/toast_board.h"
#include "model/fmt.h"
#include "store/catalog_store.h"
#include "store/store_edit.h"
#include "support/app_fixture.h"
#include "sync_board_fixture.h"
#include "ui/inspector/records/deal_editor.h"
#include "ui/inspector/records/inspector_tabs.h"
#include "ui/kit/buttons.h"
#include "ui/kit/display_views.h"
#include "ui/kit/ui_state.h"
#include "ui/sync/sync_column.h"

// Five deals are added, but only four columns appear because "Passed" stays hidden until the
// button is clicked. The Pitched total and tile 0 show only the 1000 USD deal, so the 5000 EUR
// deal is left out of the USD figure. Tile 3 counts Licensed, Paid and Passed as decided and the
// first two as won: 2 of 3 is 66.7, shown as "66%", so the percentage is cut down rather than
// rounded.
TEST_F(SyncBoardTest, ColumnsTilesAndTheMediaMenu) {
    addDeal("Pitched", 1000);
    SyncDeal euro = addDeal("Pitched", 5000);
    euro.currency = "EUR";
    store().save(euro);
    SyncDeal film = addDeal("Licensed", 300);
    film.mediaType = "Film";
    store().save(film);
    addDeal("Paid", 50);
    addDeal("Passed");
    auto board = open();
    ASSERT_EQ(board->columns().size(), 4u);
    EXPECT_EQ(board->column("Pitched")->cardCount(), 2);
    EXPECT_EQ(board->column("Pitched")->totalLabel()->text(), Fmt::compactMoney(1000, "USD"));
    EXPECT_EQ(board->tiles()[0]->value(), Fmt::compactMoney(1000, "USD"));
    EXPECT_EQ(board->tiles()[3]->value(), "66%");
    EXPECT_EQ(board->tiles()[3]->detail(), "2 of 3 decided deals");

    // Picking the "TV" medium hides the "Film" deal, so the Licensed column empties and tile 1
    // drops to zero at once, without a flush.
    board->mediaPicker()->setCurrentText("TV");
    EXPECT_EQ(board->column("Licensed")->cardCount(), 0);
    EXPECT_EQ(board->tiles()[1]->value(), Fmt::compactMoney(0, "USD"));
    // The shown Passed column is added after the other stages, as the fifth and last column.
    board->showPassedButton()->click();
    EXPECT_EQ(board->columns().size(), 5u);
    EXPECT_EQ(board->columns().back()->stage(), "Passed");
}

// A deal jumps straight from Quoted to Paid. Both dateLicensed and datePaid are stamped, so
// skipping the Licensed stage still records its date.
TEST_F(SyncBoardTest, ADropMovesTheDealStampsItsDatesAndClearsTheHighlight) {
    const SyncDeal quoted = addDeal("Quoted");
    auto board = open();
    SyncColumn* paid = board->column("Paid");
    drop(paid, quoted.id);
    EXPECT_EQ(stored(quoted.id).stage, "Paid");
    EXPECT_TRUE(stored(quoted.id).dateLicensed.has_value());
    EXPECT_TRUE(stored(quoted.id).datePaid.has_value());
    EXPECT_FALSE(board->targeted().has_value());
    EXPECT_FALSE(paid->highlighted());
    // The column's card count is read only after flush, so the card lists catch up later than the
    // store does.
    board->flush();
    EXPECT_EQ(board->column("Paid")->cardCount(), 1);

    // Back to "Quoted": the dates stay.
    drop(board->column("Quoted"), quoted.id);
    // Moving a deal back leaves its stamped dates unchanged: a date, once set, is not cleared
    // here.
    EXPECT_EQ(stored(quoted.id).stage, "Quoted");
    EXPECT_TRUE(stored(quoted.id).datePaid.has_value());
}

// A drop with an id not in the store, or onto the deal's own column, must leave the store
// revision, the deal's updatedAt and the toasts as they were. It must still clear the targeted
// column.
TEST_F(SyncBoardTest, UnknownIdsAndTheOwnColumnChangeNothing) {
    const SyncDeal pitched = addDeal("Pitched");
    auto board = open();
    const qint64 revision = store().revision();
    const Date updated = stored(pitched.id).updatedAt;
    drop(board->column("Quoted"), "no-such-deal");
    drop(board->column("Pitched"), pitched.id);
    EXPECT_EQ(store().revision(), revision);
    EXPECT_EQ(stored(pitched.id).updatedAt, updated);
    EXPECT_FALSE(toasts().toast().has_value());
    EXPECT_FALSE(board->targeted().has_value());
}

TEST_F(SyncBoardTest, CardsShowTheDealAndItsSongNewestFirstWithTheAddRowLast) {
    // A fixed clock gives the first deal the earlier timestamp, 500 seconds before the second, so
    // the newest-first order can be checked.
    store().setClock([] { return Date{1'700'000'000}; });
    const SyncDeal older = addDeal("Pitched", 100, "Older");
    store().setClock([] { return Date{1'700'000'500}; });
    // An empty project name, saved with a licensee, tests the fallback used for drag text.
    SyncDeal untitled = addDeal("Pitched", 100, "");
    untitled.licensee = "Acme Films";
    store().save(untitled);
    auto board = open();
    SyncColumn* pitched = board->column("Pitched");
    ASSERT_EQ(pitched->cardCount(), 2);
    // The untitled deal is listed first because its timestamp is later.
    EXPECT_EQ(ids(pitched), QStringList({untitled.id, older.id}));
    EXPECT_EQ(pitched->cards()->card(0).songLine, "Neon Skyline");
    // There are three rows: two cards and the add row, which always comes last.
    EXPECT_EQ(pitched->cards()->rowCount(), 3);
    EXPECT_TRUE(pitched->cards()->isAddRow(2));
    // Dragged, a card carries its id and shows its project, else its licensee.
    std::unique_ptr<QMimeData> mime(pitched->cards()->mimeData({pitched->cards()->index(1)}));
    EXPECT_EQ(mime->text(), older.id);
    // dragText gives the project name when there is one, and otherwise the licensee.
    EXPECT_EQ(SyncCardList::dragText(stored(untitled.id)), "Acme Films");
    EXPECT_EQ(SyncCardList::dragText(stored(older.id)), "Older");
    // Each row is laid out at the card's own height, not one height for all.
    const QRect card = pitched->list()->visualRect(pitched->cards()->index(0));
    const QRect add = pitched->list()->visualRect(pitched->cards()->index(2));
    // The card row is taller than the add row, which proves rows are sized one by one.
    EXPECT_GT(card.height(), add.height());
    // The add row begins at or below the bottom of the last card, so the rows do not overlap.
    EXPECT_GE(add.top(), pitched->list()->visualRect(pitched->cards()->index(1)).bottom());
}

// Six deals fill Pitched. The spies check that a move removes one row and inserts one, rather than
// resetting either model.
TEST_F(SyncBoardTest, AMoveChangesOneRowInEachColumnAndResetsNone) {
    for (int i = 0; i < 5; ++i) addDeal("Pitched", 100, QString("Deal %1").arg(i));
    const SyncDeal moving = addDeal("Pitched", 100, "Moving");
    auto board = open();
    SyncColumn* from = board->column("Pitched");
    SyncColumn* to = board->column("Quoted");
    QSignalSpy resets(from->cards(), &QAbstractItemModel::modelReset);
    QSignalSpy removed(from->cards(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(to->cards(), &QAbstractItemModel::rowsInserted);
    drop(to, moving.id);
    board->flush();
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(inserted.count(), 1);
    // Five cards remain in Pitched: the moving deal's row was removed and none of the others.
    EXPECT_EQ(from->cardCount(), 5);
    EXPECT_EQ(ids(to), QStringList{moving.id});
    EXPECT_EQ(toasts().toast()->message, "Moved “Moving” to Quoted");
}

TEST_F(SyncBoardTest, ClickingACardOpensItsEditor) {
    const SyncDeal deal = addDeal("Licensed", 700, "Trailer");
    auto board = open();
    // Row 0 is the only card in Licensed, so a click there opens the editor for that deal.
    clickRow(board->column("Licensed"), 0);
    auto* editor = qobject_cast<DealEditor*>(board->editor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->deal().id, deal.id);
}

// Drag events can come out of order: a leave for Pitched, reported after Quoted was entered, must
// not clear Quoted's highlight.
TEST_F(SyncBoardTest, ALateLeaveKeepsTheHoveredColumnsHighlight) {
    auto board = open();
    board->hoverEntered("Pitched");
    board->hoverEntered("Quoted");
    board->hoverLeft("Pitched");  // reported after the drag entered "Quoted"
    EXPECT_EQ(board->targeted(), "Quoted");
    EXPECT_TRUE(board->column("Quoted")->highlighted());
    EXPECT_FALSE(board->column("Pitched")->highlighted());
}

TEST_F(SyncBoardTest, TheCardMenuMovesOpensAndAsksBeforeDeleting) {
    const SyncDeal deal = addDeal("Pitched");
    auto board = open();
    std::unique_ptr<QMenu> menu(board->cardMenu(deal, nullptr));
    // The menu offers a move to every stage except the deal's own, then editing, the song and
    // deletion, with deletion always last.
    EXPECT_EQ(texts(menu.get()), QStringList({"Move to Quoted", "Move to Licensed", "Move to Paid", "Move to Passed",
                                              "Edit Deal…", "Open Song", "Delete Deal"}));
    // The confirm answers no first, so the deal stays. The same menu action then runs again with a
    // yes and deletes it.
    services().expectConfirm("Delete this deal?", false);
    menu->actions().last()->trigger();
    EXPECT_EQ(store().syncDeals().size(), 1u);
    services().expectConfirm("Delete this deal?", true);
    menu->actions().last()->trigger();
    EXPECT_TRUE(store().syncDeals().empty());
}

TEST_F(SyncBoardTest, NewDealTakesTheSelectedOrFirstSongAndStoresNothing) {
    auto board = open();
    SyncColumn* paid = board->column("Paid");
    // The add row opens a new deal in the column's stage, with the selected or first song.
    // datePaid stays unset, and nothing is written to the store while the editor is open.
    clickRow(paid, paid->cards()->rowCount() - 1);  // the "Add" row under the cards
    auto* editor = qobject_cast<DealEditor*>(board->editor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->deal().stage, "Paid");
    EXPECT_EQ(editor->deal().songId, songId);
    EXPECT_FALSE(editor->deal().datePaid.has_value());
    EXPECT_TRUE(store().syncDeals().empty());
}

TEST_F(SyncBoardTest, WithoutSongsTheBoardOffersAFirstSong) {
    // With the fixture's song deleted, the board shows the empty state and offers two actions.
    store().deleteSongs({songId});
    auto board = open();
    EXPECT_TRUE(board->showsEmptyState());
    QStringList actions;
    for (QAbstractButton* button : board->emptyState()->actionButtons()) actions << button->text();
    EXPECT_EQ(actions, QStringList({"New Song", "Load Sample Data"}));
}

// Columns keep their minimum width at every zoom: a board narrower than the four of them
// scrolls sideways, and no stage name or total is cut ("PITCHI").
TEST_F(SyncBoardTest, ColumnsKeepTheirWidthAndTheBoardScrollsSidewaysWhenNarrow) {
    // A long project name and a large amount make the card content wide enough to test clipping.
    addDeal("Pitched", 125000, "A project name long enough to need the whole card width");
    addDeal("Licensed", 98000);
    struct Case {
        double zoom;
        int width;
        bool scrolls;
    };
    // At zoom 1 the four columns fit in 1300 px. At zoom 2 their minimum widths double, so both
    // 1300 px and 1000 px need sideways scrolling.
    for (const Case c : {Case{1, 1300, false}, Case{2, 1300, true}, Case{2, 1000, true}}) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << ", " << c.width << " px");
        app().ui().setZoom(c.zoom);
        auto board = open();
        board->resize(c.width, 800);
        // Posted layout requests are sent at once, so the widths are measured after layout has
        // run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        QScrollBar* sideways = board->boardScroller()->horizontalScrollBar();
        // A scroll bar maximum above zero means the columns are wider than the viewport.
        EXPECT_EQ(sideways->maximum() > 0, c.scrolls);
        for (SyncColumn* column : board->columns()) {
            EXPECT_GE(column->width(), column->minimumWidth()) << column->stage().toStdString();
            // The minimum column width grows with zoom: minimumCardWidth times the zoom, rounded.
            EXPECT_GE(column->minimumWidth(), qRound(SyncColumn::minimumCardWidth * c.zoom));
            for (QLabel* label : column->findChildren<QLabel*>())
                EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        }
        // The last column can be scrolled wholly into view sideways.
        SyncColumn* last = board->columns().back();
        // Scrolled fully right, the last column's left and right edges must both lie inside the
        // viewport.
        sideways->setValue(sideways->maximum());
        const int left = last->mapTo(board->boardScroller()->viewport(), QPoint(0, 0)).x();
        EXPECT_GE(left, 0);
        EXPECT_LE(left + last->width(), board->boardScroller()->viewport()->width());
    }
}
