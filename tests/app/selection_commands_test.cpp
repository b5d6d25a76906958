// Commands over the selection in the whole program's window: the selection outlives a
// search, so a confirmation names how many of the selected songs the library does not show.
#include <gtest/gtest.h>

#include "app/actions.h"
#include "app/core/app_state.h"
#include "app/core/song_selection.h"
#include "program_window_fixture.h"
#include "store/catalog_store.h"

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
