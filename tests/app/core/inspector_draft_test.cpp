// The inspector draft's delayed save, its flushes and its answers to outside changes.
#include "app/core/inspector_draft.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <chrono>

#include "store/store_fixture.h"

using namespace std::chrono_literals;

namespace {

// A short delay keeps the tests quick; waitPastDelay lingers three times this long to catch a save
// that should not come.
constexpr auto kDelay = 40ms;

class DraftTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        store = open();
        first = *store->newSong("First");
        second = *store->newSong("Second");
        draft = std::make_unique<InspectorDraft>(*store, kDelay);
        // The spy starts after the two songs are created, so their writes are not counted as
        // saves.
        saves = std::make_unique<QSignalSpy>(store.get(), &CatalogStore::changed);
    }

    // Song writes the store made since the spy started.
    int songSaves() {
        // Counts the change notices whose kinds include songs; other notices are ignored.
        int n = 0;
        for (const QList<QVariant>& args : *saves)
            if (args[0].value<StoreChange>().kinds.testFlag(RecordKind::songs)) ++n;
        return n;
    }
    void type(const QString& title) {
        draft->edit([&](Song& s) { s.title = title; });
    }
    // Waits for the waiting save, if any, to have run; then a while longer, so a save that
    // should not come would show.
    void waitPastDelay() {
        // Returns once no save waits; the extra wait lets an unwanted later save show up in the
        // count.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !draft->savePending(); }));
        QTest::qWait(int(kDelay.count()) * 3);
    }
    Song stored(const QString& id) { return *store->song(id); }

    std::unique_ptr<CatalogStore> store;
    Song first, second;
    std::unique_ptr<InspectorDraft> draft;
    std::unique_ptr<QSignalSpy> saves;
};

}  // namespace

TEST_F(DraftTest, ABurstOfTypingIsOneSaveWithEveryCharacter) {
    draft->show(first.id);
    // Each keystroke restarts the delay, and processEvents between them lets the timer run without
    // reaching its end, so only "Night" is written, once.
    for (const char* title : {"N", "Ni", "Nig", "Nigh", "Night"}) {
        type(title);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(songSaves(), 0);
    waitPastDelay();
    EXPECT_EQ(songSaves(), 1);
    EXPECT_EQ(stored(first.id).title, "Night");
    EXPECT_FALSE(draft->savePending());
}

TEST_F(DraftTest, ChangingBackStillSavesOnceWithANewUpdateTime) {
    draft->show(first.id);
    // The clock moves 60 s on, so the single save's update time can be told from the stored one.
    clock = Date{clock.secondsSince1970 + 60};
    type("Other");
    // Typing back to the stored value does not cancel the waiting save, which still stamps the new
    // update time.
    type("First");  // equal to the stored song again: the waiting save stays
    EXPECT_TRUE(draft->savePending());
    waitPastDelay();
    EXPECT_EQ(songSaves(), 1);
    EXPECT_EQ(stored(first.id).title, "First");
    EXPECT_EQ(stored(first.id).updatedAt, clock);
}

TEST_F(DraftTest, OnlyTheUpdateTimeDifferingIsNoChange) {
    draft->show(first.id);
    // updatedAt is the one field differs() ignores; addedAt and any other field count, and any
    // song differs from no song at all.
    draft->edit([](Song& s) { s.updatedAt = Date{5}; });
    EXPECT_FALSE(draft->savePending());
    EXPECT_FALSE(InspectorDraft::differs(draft->song(), stored(first.id)));
    Song moved = draft->song();
    moved.addedAt = Date{5};  // any other field counts, the added time too
    EXPECT_TRUE(InspectorDraft::differs(moved, stored(first.id)));
    EXPECT_TRUE(InspectorDraft::differs(moved, std::nullopt));
}

TEST_F(DraftTest, TheNormalisedKeyIsAdoptedWithoutAnotherSave) {
    draft->show(first.id);
    // The store normalises "Cm" to "C minor" and the draft takes that value over, so the second
    // wait sees no further save.
    draft->edit([](Song& s) { s.musicalKey = "Cm"; });
    waitPastDelay();
    EXPECT_EQ(stored(first.id).musicalKey, "C minor");
    EXPECT_EQ(draft->song().musicalKey, "C minor");
    EXPECT_FALSE(draft->savePending());
    waitPastDelay();
    EXPECT_EQ(songSaves(), 1);
}

TEST_F(DraftTest, ShowingAnotherSongWritesTheWaitingEditFirst) {
    draft->show(first.id);
    type("Edited");
    // Switching songs flushes at once: first's title is stored before show() returns, and no save
    // is left waiting.
    draft->show(second.id);
    EXPECT_EQ(stored(first.id).title, "Edited");
    EXPECT_EQ(draft->song().id, second.id);
    EXPECT_FALSE(draft->savePending());
    waitPastDelay();
    EXPECT_EQ(songSaves(), 1);
}

TEST_F(DraftTest, ShowingTheSameSongDoesNothing) {
    draft->show(first.id);
    type("Edited");
    draft->show(first.id);  // no flush
    EXPECT_TRUE(draft->savePending());
    EXPECT_EQ(stored(first.id).title, "First");
}

TEST_F(DraftTest, ShowingNoSongFlushesAndThenSavesNothing) {
    draft->show(first.id);
    type("Edited");
    // Showing no song flushes the edit and clears synced(); edits typed afterwards have no song to
    // be saved to.
    draft->show(std::nullopt);
    EXPECT_EQ(stored(first.id).title, "Edited");
    EXPECT_FALSE(draft->synced());
    type("Not saved");
    waitPastDelay();
    EXPECT_EQ(stored(first.id).title, "Edited");
    EXPECT_EQ(songSaves(), 1);
}

TEST_F(DraftTest, OutsideChangesReplaceACleanDraftAndJoinAPendingEdit) {
    draft->show(first.id);
    Song outside = stored(first.id);
    outside.genre = "House";
    // With no edit waiting, an outside save replaces the draft's song at once.
    store->save(outside);
    EXPECT_EQ(draft->song().genre, "House");  // clean: takes the stored version at once

    type("Local");
    outside = stored(first.id);
    outside.genre = "Techno";
    // While an edit waits, outside changes are merged in: fields the user edited keep the user's
    // values and the rest take the stored ones.
    outside.title = "Outside";  // a field the user is editing: the user's value wins
    store->save(outside);
    EXPECT_EQ(draft->song().genre, "Techno");  // pending: the outside change joins the edit
    EXPECT_EQ(draft->song().title, "Local");
    EXPECT_TRUE(draft->savePending());
    waitPastDelay();
    EXPECT_EQ(stored(first.id).title, "Local");
    EXPECT_EQ(stored(first.id).genre, "Techno");  // neither change is lost
}

TEST_F(DraftTest, AFavouriteToggledElsewhereDuringAPendingEditKeepsBoth) {
    draft->show(first.id);
    type("Edited");
    // The favourite set elsewhere joins the waiting title edit, and both reach the store.
    store->toggleFavorite(first.id);
    EXPECT_TRUE(draft->song().favorite);
    waitPastDelay();
    EXPECT_EQ(stored(first.id).title, "Edited");
    EXPECT_TRUE(stored(first.id).favorite);
}

TEST_F(DraftTest, ASongShownBeforeItExistsLoadsWhenItArrives) {
    Song later;
    later.title = "Later";
    // later has an id but is not in the store, so edits typed now are never written. When the song
    // is saved, the draft loads its stored title instead.
    draft->show(later.id);
    type("Typed meanwhile");  // orphaned: never saved
    waitPastDelay();
    EXPECT_FALSE(store->song(later.id));
    store->save(later);
    EXPECT_EQ(draft->song().id, later.id);
    EXPECT_EQ(draft->song().title, "Later");
}

TEST_F(DraftTest, ASongDeletedWhileItsSaveWaitsIsNotWrittenAgain) {
    draft->show(first.id);
    type("Edited");
    store->deleteSongs({first.id});
    // The fixture's reported error is cleared after the delete, so the test can check that the
    // waiting save raises none and does not recreate the song.
    reported.reset();
    waitPastDelay();
    EXPECT_FALSE(store->song(first.id));
    EXPECT_FALSE(reported);
    draft->flush();
    EXPECT_FALSE(store->song(first.id));
}

TEST_F(DraftTest, AFailedSaveIsKeptAcrossOtherSongsAnnouncedOnceAndSavedWhenTheStoreCanWrite) {
    QSignalSpy failures(draft.get(), &InspectorDraft::saveFailed);
    draft->show(first.id);
    // Song writes fail from here on, so the title edit cannot be stored.
    injectFailure(*store, "songs", "INSERT");
    type("Edited");
    waitPastDelay();
    EXPECT_EQ(draft->song().title, "Edited");
    EXPECT_EQ(draft->synced()->title, "First");
    // The failed edit stays in the draft while synced() keeps the stored song. No save is left
    // waiting, and the reason is kept for the song's id.
    EXPECT_FALSE(draft->savePending());
    EXPECT_EQ(draft->unsavedReason(first.id), "The database reported: injected failure.");
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0][0].toString(),
              "Your change to “Edited” couldn't be saved. The database reported: injected failure. It is kept and "
              "saved as soon as the catalog can be written.");
    // The store's error report stays empty; only the draft's single saveFailed message tells the
    // user.
    EXPECT_FALSE(reported);  // the draft tells, once, not the store on every try

    // Another song shown: the edit stays, and comes back with its song.
    draft->show(second.id);
    EXPECT_EQ(draft->song().id, second.id);
    EXPECT_EQ(draft->unsavedTitles(), QStringList({"Edited"}));
    draft->show(first.id);
    EXPECT_EQ(draft->song().title, "Edited");
    draft->show(second.id);
    EXPECT_EQ(failures.size(), 1);  // tried again on each flush, told once

    // Once the store can write, the timer saves it without the song being shown.
    clearFailure(*store, "songs", "INSERT");
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored(first.id).title == "Edited"; }, 10'000));
    EXPECT_FALSE(draft->hasUnsaved());
    EXPECT_FALSE(draft->unsavedReason(first.id));
    EXPECT_EQ(draft->song().id, second.id);
    EXPECT_EQ(stored(second.id).title, "Second");
}

TEST_F(DraftTest, AnUnsavedEditOfADeletedSongIsDropped) {
    draft->show(first.id);
    injectFailure(*store, "songs", "INSERT");
    type("Edited");
    waitPastDelay();
    draft->show(second.id);
    ASSERT_TRUE(draft->hasUnsaved());
    store->deleteSongs({first.id});
    // The retry finds first deleted and drops its unsaved edit instead of writing the song back.
    draft->retryUnsaved();
    EXPECT_FALSE(draft->hasUnsaved());
    EXPECT_FALSE(store->song(first.id));
}

TEST_F(DraftTest, AfterAFailedSaveAnOutsideChangeKeepsTheUnsavedValues) {
    draft->show(first.id);
    injectFailure(*store, "songs", "INSERT");
    type("Edited");
    waitPastDelay();
    clearFailure(*store, "songs", "INSERT");
    Song outside = stored(first.id);
    outside.genre = "Techno";
    // The outside save merges into the unsaved edit, and the next save writes both the title and
    // the genre.
    store->save(outside);
    EXPECT_EQ(draft->song().title, "Edited");  // not silently replaced
    EXPECT_EQ(draft->song().genre, "Techno");
    waitPastDelay();  // and saved again with the next change
    EXPECT_EQ(stored(first.id).title, "Edited");
    EXPECT_EQ(stored(first.id).genre, "Techno");
}
