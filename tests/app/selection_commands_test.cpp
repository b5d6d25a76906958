// Commands over the selection in the whole program's window: the selection outlives a
// search, so a confirmation names how many of the selected songs the library does not show.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "app/actions.h"
#include "app/commands.h"
#include "app/core/app_state.h"
#include "app/core/song_selection.h"
#include "program_window_fixture.h"
#include "store/catalog_store.h"
#include "ui/library/song_table_view.h"

namespace {

class SelectionCommandsTest : public ProgramWindowTest {
protected:
    QString add(const QString& title, const QString& genre = {}) {
        Song song = *store().newSong(title);
        song.genre = genre;
        store().save(song);
        return song.id;
    }
};

TEST_F(SelectionCommandsTest, TheDeleteQuestionNamesTheSelectedSongsTheSearchAndFiltersHide) {
    QSet<QString> all;
    for (int i = 1; i <= 17; ++i) all << add(QStringLiteral("Song %1").arg(i), i <= 4 ? "Jazz" : "Pop");
    const QString credited = add("Written", "Pop");
    const QString blue = add("Blue Hour", "Jazz");
    all << credited << blue << add("Quiet");
    Credit credit;
    credit.songId = RecordId(credited);
    credit.name = "Ardenholt Blue";  // found by the search through a writer's name
    store().save(credit);

    const struct {
        const char* search;
        const char* genre;
        QSet<QString> selected;
        const char* question;
    } cases[] = {
        {"", "", all, "Delete 20 songs?"},
        {"blue", "", all, "Delete 20 songs, 18 of them not shown?"},
        {"  BLUE  ", "", all, "Delete 20 songs, 18 of them not shown?"},
        {"", "Jazz", all, "Delete 20 songs, 15 of them not shown?"},
        {"blue", "Jazz", all, "Delete 20 songs, 19 of them not shown?"},
        {"blue", "", {blue, credited}, "Delete 2 songs?"},
        {"quiet", "", {blue}, "Delete “Blue Hour”, which is not shown?"},
        {"blue", "", {blue}, "Delete “Blue Hour”?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        app().state().setSearch(c.search);
        app().state().setGenreFilter(*c.genre ? QString(c.genre) : AppState::allGenres);
        app().selection().setIds(c.selected);
        services().expectConfirm(c.question, false);
        app().actions().deleteSelectedSongs();
        EXPECT_TRUE(services().scriptDone());
    }
    EXPECT_EQ(store().songs().size(), 20u);  // every answer was Cancel
}

// The menu bar's deletion names the songs it would delete, as the selection panel's button
// does: a click on one row, then a Shift-click twenty rows down.
TEST_F(SelectionCommandsTest, TheMenusDeleteCommandCountsTheRowsClicked) {
    for (int i = 1; i <= 30; ++i) add(QStringLiteral("Song %1").arg(i, 2, 10, QLatin1Char('0')));
    app().state().setSection(AppSection::library);
    QCoreApplication::processEvents();
    auto* table = window().findChild<SongTableView*>();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->model()->rowCount(), 30);
    QAction* remove = window().commands().action(Commands::Id::deleteSong);
    const auto click = [&](int row, Qt::KeyboardModifiers keys) {
        const QModelIndex index = table->model()->index(row, 0);
        table->scrollTo(index);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, keys, table->visualRect(index).center());
    };
    click(0, {});
    EXPECT_EQ(app().selection().count(), 1);
    EXPECT_EQ(remove->text(), "Delete Song…");
    click(19, Qt::ShiftModifier);
    EXPECT_EQ(app().selection().count(), 20);
    EXPECT_EQ(remove->text(), "Delete 20 Songs…");
    EXPECT_TRUE(window().commands().menu("Edit")->actions().contains(remove));
    click(5, {});
    EXPECT_EQ(remove->text(), "Delete Song…");
}

TEST_F(SelectionCommandsTest, LargeCountsAreGroupedInTheQuestion) {
    QSet<QString> all;
    for (int i = 0; i < 1016; ++i)
        all << add(i < 7 ? QStringLiteral("Shown %1").arg(i) : QStringLiteral("Other %1").arg(i));
    app().state().setSearch("shown");
    app().selection().setIds(all);
    services().expectConfirm("Delete 1,016 songs, 1,009 of them not shown?", true);
    app().actions().deleteSelectedSongs();
    EXPECT_TRUE(store().songs().empty());  // the hidden ones too: the user was told
}

}  // namespace
