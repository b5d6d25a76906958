// The song table on screen: selection by id without model work, reveals, the context
// menu's songs, table-only delete keys, the primary action, heading clicks and the
// column plan as the header lays it out.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "library_fixture.h"
#include "ui/inspector/inspector_header.h"
#include "ui/inspector/song_inspector.h"
#include "ui/kit/ui_state.h"
#include "ui/library/song_table_model.h"
#include "ui/library/song_table_view.h"

namespace {

// Adds songCount() songs titled "Song i", keeps their ids in the order they were added, and waits
// until the window is exposed, so visualRect gives real positions to click on.
class TableTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        // songCount() is virtual and called here in SetUp, after construction, so a subclass's
        // override takes effect.
        for (int i = 0; i < songCount(); ++i) ids << addSong(QString("Song %1").arg(i)).id;
        screen = std::make_unique<LibraryScreen>(app());
        screen->resize(1400, 800);
        screen->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
        settle();
    }
    // The screen is destroyed before the base fixture's teardown, so it goes before the app it was
    // built from.
    void TearDown() override {
        screen.reset();
        LibraryTest::TearDown();
    }
    virtual int songCount() const { return 6; }

    SongTableView& table() { return *screen->table(); }
    SongTableModel& model() { return *screen->model(); }
    // The centre of a row's first cell in viewport coordinates, the same coordinates QTest uses
    // for clicks on the viewport.
    QPoint rowPoint(int row) { return table().visualRect(model().index(row, 0)).center(); }
    // Dereferences the optional row, so it is only for ids the current filter shows.
    int rowOf(const QString& id) { return int(*model().library().rowOf(id)); }
    void click(int row, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(table().viewport(), Qt::LeftButton, modifiers, rowPoint(row));
        settle();
    }
    bool rowSelected(int row) { return table().selectionModel()->isRowSelected(row, {}); }

    QStringList ids;
    std::unique_ptr<LibraryScreen> screen;
};

TEST_F(TableTest, ClicksAndAutosavesNeverRebuildTheTable) {
    QSignalSpy resets(&model(), &QAbstractItemModel::modelReset);
    QSignalSpy layouts(&model(), &QAbstractItemModel::layoutChanged);
    // The nonce is read before the clicks so the test can show that the table's own selection
    // writes leave it unchanged.
    const quint64 nonce = selection().nonce();

    click(1);
    const QString first = model().idAt(1);
    EXPECT_EQ(selection().ids(), QSet<QString>{first});
    EXPECT_EQ(draft().songID(), first);
    click(3, Qt::ControlModifier);
    EXPECT_EQ(selection().count(), 2);
    // A plain click on row 1 after the Ctrl-click on row 3 narrows the selection to row 1 again.
    click(1);
    EXPECT_EQ(selection().nonce(), nonce);  // the table's own writes

    // An edit saved from the inspector reaches its row as a row change.
    draft().edit([](Song& s) { s.title = "Song 1 edited"; });
    waitForAutosave();
    EXPECT_EQ(model().row(rowOf(first)).title, "Song 1 edited");
    EXPECT_TRUE(rowSelected(rowOf(first)));
    // The autosaved title arrives as a row change: the row keeps its selection, and there is no
    // reset and no layoutChanged.
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(layouts.count(), 0);
}

class LongTableTest : public TableTest {
protected:
    // 200 songs, so the song at index 180 starts outside the viewport and the reveal has to scroll
    // to it.
    int songCount() const override { return 200; }
};

TEST_F(LongTableTest, ARevealAppliesTheSelectionByIdAndScrollsToIt) {
    // The tokens "song" and "15" do not match "Song 180".
    state().setSearch("Song 15");  // hides most songs, among them the one revealed
    const QString target = ids[180];
    ASSERT_FALSE(model().library().rowOf(target));

    state().reveal(target, DetailTab::credits);
    settle();
    EXPECT_TRUE(state().search().isEmpty());
    EXPECT_EQ(selection().ids(), QSet<QString>{target});
    const int row = rowOf(target);
    EXPECT_TRUE(rowSelected(row));
    // The row's rectangle meets the viewport, so it was scrolled into view.
    EXPECT_TRUE(table().viewport()->rect().intersects(table().visualRect(model().index(row, 0))));
    EXPECT_EQ(state().detailTab(), DetailTab::credits);
    EXPECT_TRUE(qobject_cast<InspectorPane*>(screen->inspectorPane())->showsInspector());
}

TEST_F(TableTest, ASelectedSongTheFilterHidesStaysSelected) {
    click(2);
    const QString id = model().idAt(2);
    // A search that hides the selected row keeps the selection and the inspector and shows the
    // no-matches panel; clearing the search shows the row selected again.
    state().setSearch("nothing is called this");
    EXPECT_EQ(selection().ids(), QSet<QString>{id});
    EXPECT_TRUE(qobject_cast<InspectorPane*>(screen->inspectorPane())->showsInspector());
    EXPECT_TRUE(screen->showsNoMatches());
    state().setSearch({});
    EXPECT_TRUE(rowSelected(rowOf(id)));

    // A song that leaves the filter because it was edited stays selected, too.
    state().setStatusFilter("Idea");
    draft().edit([](Song& s) { s.status = "Released"; });
    waitForAutosave();
    EXPECT_FALSE(model().library().rowOf(id));
    EXPECT_EQ(selection().ids(), QSet<QString>{id});
}

TEST_F(TableTest, ARightClickDoesNotChangeTheSelection) {
    click(0);
    click(1, Qt::ControlModifier);
    const QSet<QString> selected = selection().ids();
    // A right press and release on row 4, which is not selected, leaves the selection as it was.
    QTest::mousePress(table().viewport(), Qt::RightButton, {}, rowPoint(4));
    QTest::mouseRelease(table().viewport(), Qt::RightButton, {}, rowPoint(4));
    settle();
    EXPECT_EQ(selection().ids(), selected);
    EXPECT_EQ(table().menuSongs(rowPoint(4)), QSet<QString>{model().idAt(4)});
    EXPECT_EQ(table().menuSongs(rowPoint(1)), selected);  // on a selected row: the whole selection
    // A point near the bottom of the viewport lies below the six rows, so the menu gets no songs.
    EXPECT_TRUE(table().menuSongs(QPoint(10, table().viewport()->height() - 2)).isEmpty());
}

TEST_F(TableTest, DeleteKeysBelongToTheTable) {
    click(0);
    table().setFocus();
    QTest::keyClick(&table(), Qt::Key_Delete);
    EXPECT_TRUE(state().confirmDeleteSongs());
    // The flag is reset after each key so every key has to raise it on its own.
    state().setConfirmDeleteSongs(false);
    QTest::keyClick(&table(), Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_TRUE(state().confirmDeleteSongs());
    state().setConfirmDeleteSongs(false);

    // In a text field Ctrl+Backspace deletes a word.
    QLineEdit* title = qobject_cast<InspectorPane*>(screen->inspectorPane())->inspector()->header()->titleField();
    title->setFocus();
    title->setText("Two words");
    title->end(false);
    // In the title field Ctrl+Backspace removes "words" and leaves "Two ", and it does not ask to
    // delete songs.
    QTest::keyClick(title, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(title->text(), "Two ");
    EXPECT_FALSE(state().confirmDeleteSongs());
}

TEST_F(TableTest, DoubleClickShowsOnlyThatSongInTheOverview) {
    click(0);
    click(1, Qt::ControlModifier);
    state().setDetailTab(DetailTab::lyrics);
    // A double click: the first click, then the second press that the platform reports as a double click.
    QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, rowPoint(3));
    QTest::mouseDClick(table().viewport(), Qt::LeftButton, {}, rowPoint(3));
    settle();
    // The double click narrows the two-song selection to row 3 and switches the detail tab from
    // lyrics to overview.
    EXPECT_EQ(selection().ids(), QSet<QString>{model().idAt(3)});
    EXPECT_EQ(state().detailTab(), DetailTab::overview);
}

TEST_F(TableTest, HeadingClicksSort) {
    QHeaderView* header = table().horizontalHeader();
    const auto clickHeading = [&](LibraryColumn column) {
        const int section = SongColumns::index(column);
        // Clicks 5 pixels inside the section's left edge, halfway down the header.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
        settle();
    };
    clickHeading(LibraryColumn::title);
    EXPECT_EQ(model().sortOrder(), SortOrder({{LibraryColumn::title, true}}));
    EXPECT_EQ(header->sortIndicatorSection(), SongColumns::index(LibraryColumn::title));
    clickHeading(LibraryColumn::title);
    // Titles run from "Song 0" to "Song 5", so in descending order the last song added comes
    // first.
    EXPECT_EQ(model().idAt(0), ids.back());
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // Health does not sort: the order and the header's indicator stay as they were.
    clickHeading(LibraryColumn::health);
    EXPECT_EQ(model().sortOrder(), SortOrder({{LibraryColumn::title, false}}));
    EXPECT_EQ(header->sortIndicatorSection(), SongColumns::index(LibraryColumn::title));
}

TEST_F(TableTest, TheHeaderLaysOutThePlannedColumns) {
    using T = ColumnPlan::Tier;
    // A second view on the same model, resized directly to each width under test.
    SongTableView view(app(), model());
    view.show();
    for (double zoom : {0.85, 1.0, 1.25, 1.5, 2.0}) {
        app().ui().setZoom(zoom);
        for (T tier : ColumnPlan::tiers) {
            // Just wide enough for the tier (the minimal tier: a narrow table).
            int width = 300;
            // Looks for the smallest width from 300 upward that gives this tier; if none is found,
            // the width stays at 300.
            for (int w = 300; w < 2400; ++w)
                if (ColumnPlan::make(w, zoom).tier == tier) {
                    width = w;
                    break;
                }
            view.resize(width, 400);
            settle();
            // The plan is worked out again from the same width and zoom, and the view's own plan
            // must have the same tier.
            const ColumnPlan plan = ColumnPlan::make(width, zoom);
            ASSERT_EQ(view.plan().tier, tier) << zoom << " " << width;
            QHeaderView* header = view.horizontalHeader();
            int sum = 0;
            for (LibraryColumn column : kAllLibraryColumns) {
                const int section = SongColumns::index(column);
                EXPECT_EQ(header->isSectionHidden(section), !plan.shows(column)) << zoom;
                if (column == LibraryColumn::title || !plan.shows(column)) continue;
                // Each shown column other than title is its planned width plus cellPadding, cut to
                // an int.
                EXPECT_EQ(header->sectionSize(section), int(plan.w(column) + ColumnPlan::cellPadding)) << zoom;
                sum += header->sectionSize(section);
            }
            // Title takes the rest of the table's width, at least its planned minimum.
            const int title = header->sectionSize(SongColumns::index(LibraryColumn::title));
            // Title takes the width the other sections leave, so all the sections together fill
            // the viewport exactly.
            EXPECT_EQ(title + sum, view.viewport()->width()) << zoom << " " << width;
            EXPECT_GE(title, int(plan.titleMin));
        }
    }
    // Zoom goes back to 1.0 so later tests start at the default.
    app().ui().setZoom(1.0);
}

}  // namespace
