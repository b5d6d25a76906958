// The library screen around the table: its heading and filters, the two empty panels and
// the split between table and inspector.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>

#include "library_fixture.h"
#include "ui/inspector/song_inspector.h"
#include "ui/kit/buttons.h"
#include "ui/kit/display_views.h"
#include "ui/library/adaptive_split.h"
#include "ui/library/library_heading.h"
#include "ui/library/song_table_model.h"
#include "ui/library/song_table_view.h"

namespace {

// Tests build their screens through open() and own them by unique_ptr, so one test can keep two
// screens at once, as the wide and narrow pair below does.
class ScreenTest : public LibraryTest {
protected:
    // The screen is shown and then settled before it is returned, so layout and queued events have
    // run before a test reads geometry-dependent state such as the splitter's orientation or the
    // table's viewport height.
    std::unique_ptr<LibraryScreen> open(int width = 1400, int height = 800) {
        auto screen = std::make_unique<LibraryScreen>(app());
        screen->resize(width, height);
        screen->show();
        settle();
        return screen;
    }
    // Goes through every button beneath w, including those in nested widgets, in the order
    // findChildren returns them, so a comparison with a fixed list also checks that order.
    static QStringList buttons(QWidget* w) {
        QStringList out;
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) out << b->text();
        return out;
    }
    // Item texts in index order, the "All" entry at index 0 included.
    static QStringList entries(QComboBox* menu) {
        QStringList out;
        for (int i = 0; i < menu->count(); ++i) out << menu->itemText(i);
        return out;
    }
};

TEST_F(ScreenTest, AnEmptyCatalogueOffersAFirstSong) {
    auto screen = open();
    EXPECT_TRUE(screen->showsEmptyCatalog());
    EXPECT_EQ(screen->heading()->subtitle(), "0 songs in your catalog");
    EXPECT_EQ(buttons(screen->emptyCatalog()), QStringList({"New Song", "Scan Audio Folder…", "Load Sample Data"}));
    // The first action button is "New Song": one click adds a song, the empty panel goes away and
    // the subtitle turns singular.
    screen->emptyCatalog()->actionButtons().front()->click();
    EXPECT_FALSE(screen->showsEmptyCatalog());
    EXPECT_EQ(screen->heading()->subtitle(), "1 song in your catalog");
}

// The program shows its window while the catalogue's records are read: the library says
// so instead of calling a full catalogue empty, and shows the rows once they arrive.
TEST_F(ScreenTest, WhileTheCatalogueOpensItSaysSoAndThenShowsTheRows) {
    // The songs are written to the store's folder before the app is reset, so the new shell opens
    // a folder that already holds three records.
    for (const char* title : {"Alpha", "Beta", "Gamma"}) addSong(title);
    const QString folder = store().folder();
    resetApp();
    AppShell::Options options;
    options.services = std::make_unique<ScriptedServices>();
    options.audioOutput = std::make_shared<NullAudioOutputFactory>(audioClock());
    // Opening with Loading::onPool leaves the store still loading once the shell is built, which
    // the assertion just below relies on.
    options.opened = std::make_unique<CatalogStore>(folder, QStringLiteral("Cadenzo.sqlite"),
                                                    CatalogStore::HealthRules{}, CatalogStore::Loading::onPool);
    options.openedFolder = folder;
    AppShell opening(std::move(options));
    LibraryUI::install(opening);
    InspectorUI::install(opening);
    ASSERT_TRUE(opening.store().isLoading());
    // The spy is attached before any event is processed, so the loaded signal cannot fire unseen.
    QSignalSpy loaded(&opening.store(), &CatalogStore::loaded);

    LibraryScreen screen(opening);
    screen.resize(1400, 800);
    screen.show();
    // While loading, the three songs on disk must not count as an empty catalogue: neither empty
    // panel shows and the table is visible with zero rows.
    EXPECT_EQ(screen.heading()->subtitle(), "Opening your catalog…");
    EXPECT_FALSE(screen.showsEmptyCatalog());
    EXPECT_FALSE(screen.showsNoMatches());
    EXPECT_TRUE(screen.table()->isVisible());
    EXPECT_EQ(screen.model()->rowCount(), 0);

    // QSignalSpy::wait runs the event loop until loaded fires or its timeout passes; settle() then
    // lets the screen take in the rows.
    ASSERT_TRUE(loaded.wait());
    settle();
    EXPECT_EQ(screen.heading()->subtitle(), "3 songs in your catalog");
    EXPECT_EQ(screen.model()->rowCount(), 3);
    EXPECT_TRUE(screen.table()->isVisible());
    // A positive viewport height shows the table was given room in the layout, not just marked
    // visible.
    EXPECT_GT(screen.table()->viewport()->height(), 0);
    EXPECT_FALSE(screen.showsEmptyCatalog());
}

TEST_F(ScreenTest, FiltersTheirMenusAndClearing) {
    addSong("One", [](Song& s) { s.genre = "house"; });
    addSong("Two", [](Song& s) { s.genre = "House"; });
    addSong("Three");
    auto screen = open();
    LibraryHeading& heading = *screen->heading();
    // Genres are listed as written after "All Genres": "House" and "house" stay two entries,
    // matching the case-sensitive genre filter.
    EXPECT_EQ(entries(heading.genreMenu()), QStringList({"All Genres", "House", "house"}));
    EXPECT_EQ(entries(heading.versionMenu()).size(), 17);
    EXPECT_EQ(heading.genreMenu()->toolTip(), "Filter by genre");
    EXPECT_FALSE(heading.clearButton()->isVisibleTo(&heading));

    // setCurrentIndex does not emit activated, which QComboBox sends only for a user's choice, so
    // the test emits it by hand; index 1 is "House", which only "Two" carries.
    heading.genreMenu()->setCurrentIndex(1);
    emit heading.genreMenu()->activated(1);
    EXPECT_EQ(state().genreFilter(), "House");
    EXPECT_EQ(heading.subtitle(), "Showing 1 of 3 songs");
    EXPECT_TRUE(heading.clearButton()->isVisibleTo(&heading));

    // A genre no song carries any more stays chosen and keeps filtering.
    state().setGenreFilter("Trance");
    // The menu shows a value that is not among its songs' genres, and the heading counts 0 of 3.
    EXPECT_EQ(heading.genreMenu()->currentText(), "Trance");
    EXPECT_TRUE(screen->showsNoMatches());
    EXPECT_EQ(heading.subtitle(), "Showing 0 of 3 songs");
    // The no-matches panel's first action resets the genre and hides both the panel and the
    // heading's clear button.
    screen->noMatches()->actionButtons().front()->click();  // "Clear Filters"
    EXPECT_EQ(state().genreFilter(), AppState::allGenres);
    EXPECT_FALSE(screen->showsNoMatches());
    EXPECT_FALSE(heading.clearButton()->isVisibleTo(&heading));

    heading.favoritesToggle()->click();
    EXPECT_TRUE(state().favoritesOnly());
    // A search of blanks still counts as a filter, and clearing empties it along with
    // favorites-only.
    state().setSearch("  ");
    heading.clearButton()->click();
    EXPECT_FALSE(state().favoritesOnly());
    EXPECT_TRUE(state().search().isEmpty());
}

TEST_F(ScreenTest, TableAndInspectorSideBySideOrStacked) {
    // The split rule is tested on bare widgets with SongInspector::neededWidth as its width
    // function, so no screen is needed.
    const AdaptiveSplit split(new QWidget, new QWidget, &SongInspector::neededWidth);
    for (double zoom : {0.85, 1.0, 2.0}) {
        // At each zoom, exactly the inspector's width plus the scaled tableRoom fits side by side,
        // and one pixel less stacks.
        const double needed = split.inspectorWidth(zoom) + AdaptiveSplit::tableRoom * zoom;
        EXPECT_TRUE(split.sideBySide(needed, zoom)) << zoom;
        EXPECT_FALSE(split.sideBySide(needed - 1, zoom)) << zoom;
    }
    EXPECT_EQ(SongInspector::neededWidth(0.85), 360);
    EXPECT_EQ(SongInspector::neededWidth(2.0), 840);
    EXPECT_EQ(AdaptiveSplit::stackedTableHeight(1000), 420);
    // A 200-pixel height yields 150, the value the narrow screen's first pane is checked against
    // below.
    EXPECT_EQ(AdaptiveSplit::stackedTableHeight(200), 150);

    addSong("One");
    auto wide = open(1400, 800);
    EXPECT_TRUE(wide->split()->isSideBySide());
    EXPECT_EQ(wide->split()->splitter()->orientation(), Qt::Horizontal);
    // At 700 pixels wide both panes no longer fit next to each other, so the splitter turns
    // vertical.
    auto narrow = open(700, 800);
    EXPECT_FALSE(narrow->split()->isSideBySide());
    EXPECT_EQ(narrow->split()->splitter()->orientation(), Qt::Vertical);
    EXPECT_GE(narrow->split()->splitter()->sizes().front(), 150);
}

}  // namespace
