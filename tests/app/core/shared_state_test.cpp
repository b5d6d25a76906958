// The selection rule, the application state's navigation and the coalescer.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <vector>

#include "app/core/app_state.h"
#include "app/core/coalescer.h"
#include "app/core/song_selection.h"

namespace {

struct Shown {
    // Records every id the selection passes to its callback, in call order.
    std::vector<std::optional<QString>> calls;
};

class SelectionTest : public ::testing::Test {
protected:
    Shown shown;
    // The callback gets the id when exactly one song is selected and nullopt otherwise, as the
    // expected calls in the first test show.
    SongSelection selection{[this](const std::optional<QString>& id) { shown.calls.push_back(id); }};
    InspectorTabState tabs;
    // The state is built over the fixture's selection and tab state, so its writes can be checked
    // on those objects.
    AppState state{selection, tabs};
};

}  // namespace

TEST_F(SelectionTest, EveryWriteRunsTheRuleAndTheTableDoesNotMoveTheNonce) {
    QSignalSpy changed(&selection, &SongSelection::changed);
    selection.setIds({"A"});
    selection.setIds({"A"});  // the same set again still counts
    // Each outside write moves the nonce, even one that leaves the set as it was.
    EXPECT_EQ(selection.nonce(), 2u);
    {
        // While the guard lives, writes count as the table's: they still run the rule and send
        // `changed` with true, but the nonce does not move.
        SongSelection::TableWrite write(selection);
        selection.setIds({"B"});
    }
    EXPECT_EQ(selection.nonce(), 2u);
    EXPECT_FALSE(selection.tableIsSelecting());
    selection.setIds({"A", "B"});
    selection.clear();
    // There is one call per write: A, A, B, then nullopt for the pair and nullopt for the cleared
    // set.
    const std::vector<std::optional<QString>> expected = {QString("A"), QString("A"), QString("B"), std::nullopt,
                                                          std::nullopt};
    EXPECT_EQ(shown.calls, expected);
    ASSERT_EQ(changed.count(), 5);
    EXPECT_EQ(changed[2][0].toBool(), true);   // the table's write
    EXPECT_EQ(changed[3][0].toBool(), false);  // outside writes
    EXPECT_EQ(selection.nonce(), 4u);
}

TEST_F(SelectionTest, ObserversSeeTheDraftAlreadyAsked) {
    // The draft is asked before `changed` goes out, so an observer reading it finds the song.
    size_t callsSeen = 99;
    QObject::connect(&selection, &SongSelection::changed, [&] { callsSeen = shown.calls.size(); });
    selection.setIds({"A"});
    EXPECT_EQ(callsSeen, 1u);
}

TEST_F(SelectionTest, PrimaryOnlyForExactlyOneSong) {
    EXPECT_EQ(state.primarySongID(), std::nullopt);
    state.setSelectedSongIDs({"A"});
    EXPECT_EQ(state.primarySongID(), QString("A"));
    state.setSelectedSongIDs({"A", "B"});
    EXPECT_EQ(state.primarySongID(), std::nullopt);
}

TEST_F(SelectionTest, RevealClearsSearchAndFiltersAndOpensTheTab) {
    state.setSection(AppSection::royalties);
    state.setSearch("night");
    state.setGenreFilter("House");
    state.setVersionFilter("Remix");
    state.setStatusFilter("Idea");
    state.setFavoritesOnly(true);
    state.setSelectedSongIDs({"A", "B"});
    // The spy is created after the setup, so only the notices from `reveal` are counted.
    QSignalSpy filters(&state, &AppState::filtersChanged);

    state.reveal("C", DetailTab::credits);

    EXPECT_EQ(state.search(), "");
    EXPECT_EQ(state.genreFilter(), AppState::allGenres);
    EXPECT_EQ(state.versionFilter(), AppState::allVersions);
    EXPECT_EQ(state.statusFilter(), AppState::allStatuses);
    EXPECT_FALSE(state.favoritesOnly());
    EXPECT_EQ(filters.count(), 1);  // one notice for the whole clearing
    EXPECT_EQ(state.section(), AppSection::library);
    EXPECT_EQ(selection.ids(), QSet<QString>{"C"});
    EXPECT_EQ(tabs.tab(), DetailTab::credits);
    EXPECT_EQ(shown.calls.back(), QString("C"));
}

TEST_F(SelectionTest, RevealReleaseAndBatchHandOver) {
    state.revealRelease("R1");
    EXPECT_EQ(state.section(), AppSection::releases);
    EXPECT_EQ(state.selectedReleaseID(), QString("R1"));

    state.openBatchEdit();  // nothing selected: an empty set, the sheet still opens
    EXPECT_TRUE(state.showBatchEdit());
    EXPECT_TRUE(state.batchSongIDs().isEmpty());

    state.setShowBatchEdit(false);
    state.setSelectedSongIDs({"A", "B"});
    state.openBatchEdit();
    EXPECT_EQ(state.batchSongIDs(), (QSet<QString>{"A", "B"}));
    state.setShowBatchEdit(false);
    // An explicit set is used instead of the current selection.
    state.openBatchEdit({"Z"});
    EXPECT_EQ(state.batchSongIDs(), QSet<QString>{"Z"});
}

TEST_F(SelectionTest, SignalsOnlyForRealChanges) {
    QSignalSpy section(&state, &AppState::sectionChanged);
    QSignalSpy busy(&state, &AppState::busyChanged);
    state.setSection(AppSection::library);
    state.setSection(AppSection::tools);
    state.setSection(AppSection::tools);
    // Three calls give one notice, so the section must start as library, and only the move to
    // tools counts.
    EXPECT_EQ(section.count(), 1);

    state.setBusy(QString("Scanning audio files…"));
    state.setBusyProgress(0.5);
    state.setBusyCancellable(true);
    state.setBusy(std::nullopt);  // the operation's progress and cancel go with it
    // There are four notices: the start, the progress, the cancel flag and the end.
    EXPECT_EQ(busy.count(), 4);
    EXPECT_FALSE(state.busyProgress());
    EXPECT_FALSE(state.busyCancellable());
}

TEST(Coalescer, ManyRequestsOneRunPerTurn) {
    int runs = 0;
    Coalescer coalescer([&] { ++runs; });
    for (int i = 0; i < 5; ++i) coalescer.request();
    EXPECT_EQ(runs, 0);  // never inside the request
    // The run waits for the event loop.
    QTest::qWait(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    coalescer.request();
    // `flush` runs the pending request at once, and that request is not run again later.
    coalescer.flush();
    EXPECT_EQ(runs, 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 2);  // the flushed request does not run again
}
