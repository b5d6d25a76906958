// The "Sync" tab, the deal card and the deal editor.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QMouseEvent>

#include "app/core/app_state.h"
#include "app/core/toast_board.h"
#include "inspector_fixture.h"
#include "store/prefs.h"
#include "ui/inspector/records/deal_card.h"
#include "ui/inspector/records/deal_editor.h"
#include "ui/inspector/records/song_picker.h"
#include "ui/inspector/records/song_sync_tab.h"
#include "ui/kit/buttons.h"
#include "ui/kit/form_fields.h"

namespace {

// Fixture that adds a helper for storing a deal on the fixture's song and a helper for clicking a
// deal card at a chosen point.
class SyncTabTest : public InspectorTest {
protected:
    // Fills only the song id, project and a fixed licensee, then returns what put gives back, so
    // tests can open, edit or delete a deal that is already in the store.
    SyncDeal deal(const QString& project) {
        SyncDeal d;
        d.songId = song.id;
        d.project = project;
        d.licensee = "Velocity Motors";
        return put(d);
    }
    // Sends one left click with no modifiers at a point in the card's own coordinates, which lets
    // a test hit the padding rather than the text.
    static void clickCard(DealCard* card, QPoint at) { QTest::mouseClick(card, Qt::LeftButton, {}, at); }
};

// The currency preference and the clock are set first because the new deal's currency and pitch
// date are expected to come from them.
TEST_F(SyncTabTest, ANewDealStartsPitchedNowAndNeedsASongAndALicenseeOrProject) {
    Prefs::setCurrency("GBP");
    services().setNow(Date{1'780'000'000});
    auto tab = open<SongSyncTab>(song.id);
    // With no deals stored, the tab shows its empty note before anything is clicked.
    EXPECT_TRUE(tab->emptyNote()->isVisibleTo(tab.get()));
    tab->newDealButton()->click();
    // Held in a QPointer so the test can still ask whether the editor is open after it may have
    // been deleted.
    QPointer<DealEditor> editor = tab->editor();
    ASSERT_TRUE(isOpen(editor));
    EXPECT_EQ(editor->title(), "New Sync Deal");
    // A deal that is not yet stored offers no delete button.
    EXPECT_FALSE(editor->deleteButton()->isVisibleTo(editor));
    const SyncDeal& d = editor->deal();
    EXPECT_EQ(d.songId, song.id);
    EXPECT_EQ(d.stage, "Pitched");
    EXPECT_EQ(d.mediaType, "TV");
    EXPECT_EQ(d.currency, "GBP");
    EXPECT_EQ(d.datePitched, Date{1'780'000'000});
    EXPECT_EQ(editor->songPicker()->shownText(), "Night Drive");

    // Neither licensee nor project is filled, so saving is refused.
    EXPECT_FALSE(editor->canSave());
    type(field(editor, "Licensee"), " ");  // a blank counts
    EXPECT_TRUE(editor->canSave());
    // Clearing the licensee and filling only the project still allows saving, so either field on
    // its own is enough.
    type(field(editor, "Licensee"), "");
    type(field(editor, "Project"), "Night Drive Campaign");
    EXPECT_TRUE(editor->canSave());

    // Cancelling leaves the tab as it was.
    editor->cancelButton()->click();
    // Cancel closes the editor and stores nothing for the song.
    EXPECT_FALSE(isOpen(editor));
    EXPECT_TRUE(store().syncDealsFor(song.id).isEmpty());
}

// A deal with no song id is refused even with a licensee; its picker starts on the prompt rather
// than an empty entry, and choosing the song makes it savable.
TEST_F(SyncTabTest, ADealWithoutASongCannotBeSaved) {
    SyncDeal orphan;
    orphan.licensee = "Somebody";
    DealEditor editor(store(), services(), toasts(), orphan);
    EXPECT_FALSE(editor.canSave());
    EXPECT_EQ(editor.songPicker()->shownText(), "Choose a song\u2026");
    editor.songPicker()->choose(editor.songPicker()->model()->rowOf(song.id));
    EXPECT_TRUE(editor.canSave());
}

TEST_F(SyncTabTest, SavingAddsTheDealAndReopeningOffersDelete) {
    // The store's clock is replaced so the saved deal's updatedAt can be compared with a known
    // value.
    store().setClock([] { return Date{1'790'000'000}; });
    auto tab = open<SongSyncTab>(song.id);
    tab->newDealButton()->click();
    QPointer<DealEditor> editor = tab->editor();
    type(field(editor, "Project"), "Trailer");
    type(field(editor, "Fee"), "25000");
    editor->mfnBox()->click();
    editor->saveButton()->click();
    EXPECT_FALSE(isOpen(editor));
    ASSERT_EQ(store().syncDealsFor(song.id).size(), 1);
    // A copy is taken so the checks below read one stored deal.
    const SyncDeal stored = store().syncDealsFor(song.id).front();
    EXPECT_EQ(stored.updatedAt, Date{1'790'000'000});
    EXPECT_TRUE(stored.mfn);
    EXPECT_EQ(stored.fee, 25000);
    ASSERT_EQ(tab->cards().size(), 1);

    // A click on the card, padding included, opens the editor.
    clickCard(tab->cards().front(), QPoint(8, 8));
    // The editor is fetched again because the save closed the first one.
    editor = tab->editor();
    ASSERT_TRUE(isOpen(editor));
    EXPECT_EQ(editor->title(), "Edit Sync Deal");
    EXPECT_TRUE(editor->deleteButton()->isVisibleTo(editor));
    // Choosing "Paid" sets no date.
    auto* stage = editor->findChildren<CadenzoPicker*>().at(1);
    ASSERT_EQ(stage->selection(), "Pitched");
    stage->combo()->setCurrentText("Paid");
    // Setting the text alone does not emit activated, so the test emits it as a user's choice
    // would.
    emit stage->combo()->activated(stage->combo()->currentIndex());
    editor->saveButton()->click();
    const SyncDeal paid = store().syncDealsFor(song.id).front();
    EXPECT_EQ(paid.stage, "Paid");
    // Moving the stage to Paid fills neither the licensed nor the paid date.
    EXPECT_FALSE(paid.dateLicensed);
    EXPECT_FALSE(paid.datePaid);
}

TEST_F(SyncTabTest, DeletingAsksAndADeclinedQuestionKeepsTheEditor) {
    const SyncDeal stored = deal("Campaign");
    auto tab = open<SongSyncTab>(song.id);
    QPointer<DealEditor> editor = tab->edit(stored);
    type(field(editor, "Notes"), "typed");
    // Declined first: the editor stays open with the typed note kept, and the deal is still
    // stored.
    services().expectConfirm("Delete this deal?", false);
    editor->deleteButton()->click();
    ASSERT_TRUE(isOpen(editor));
    EXPECT_EQ(editor->deal().notes, "typed");
    EXPECT_EQ(store().syncDealsFor(song.id).size(), 1);
    // Accepted the second time: the deal is deleted, the editor closes and the tab has no cards
    // left.
    services().expectConfirm("Delete this deal?", true);
    editor->deleteButton()->click();
    EXPECT_FALSE(isOpen(editor));
    EXPECT_TRUE(store().syncDealsFor(song.id).isEmpty());
    EXPECT_TRUE(tab->cards().isEmpty());
}

TEST_F(SyncTabTest, TheEditorFollowsTheCatalogueWhileOpen) {
    const SyncDeal stored = deal("Campaign");
    DealEditor editor(store(), services(), toasts(), stored);
    EXPECT_EQ(editor.title(), "Edit Sync Deal");
    // Removing the stored deal while the editor is open turns it into a new-deal editor, with the
    // title changed and delete hidden.
    store().remove(stored);
    EXPECT_EQ(editor.title(), "New Sync Deal");
    EXPECT_FALSE(editor.deleteButton()->isVisibleTo(&editor));
}

TEST_F(SyncTabTest, AFailedSaveKeepsTheEditorOpen) {
    const SyncDeal stored = deal("Campaign");
    auto tab = open<SongSyncTab>(song.id);
    QPointer<DealEditor> editor = tab->edit(stored);
    type(field(editor, "Project"), "Renamed");
    // Writes to sync_deals fail, so the editor stays open with the typed project, the stored deal
    // keeps its old project and an error toast is shown.
    failWrites("sync_deals");
    editor->saveButton()->click();
    ASSERT_TRUE(isOpen(editor));
    EXPECT_EQ(field(editor, "Project")->text(), "Renamed");
    EXPECT_EQ(store().syncDealsFor(song.id).front().project, "Campaign");
    EXPECT_TRUE(toasts().toast() && toasts().toast()->isError);
}

// The pipeline button switches the app to the sync section.
TEST_F(SyncTabTest, OpenPipelineShowsTheSyncBoard) {
    auto tab = open<SongSyncTab>(song.id);
    tab->pipelineButton()->click();
    EXPECT_EQ(state().section(), AppSection::sync);
}

TEST_F(SyncTabTest, CardContent) {
    SyncDeal d;
    d.songId = song.id;
    d.mfn = true;
    d.exclusive = true;
    // The song line is empty when the second argument is false and shows the song's title when it
    // is true.
    EXPECT_EQ(DealCardPaint::content(d, false, store()).songLine, "");
    EXPECT_EQ(DealCardPaint::content(d, true, store()).songLine, "Night Drive");
    // An id that matches no song gives an empty song line.
    d.songId = "GONE";
    EXPECT_EQ(DealCardPaint::content(d, true, store()).songLine, "");
    // A long project wraps onto two lines at most, the second elided.
    d.project = QString("Very long campaign name ").repeated(8);
    // Wrapped at width 200 with a last argument of 1; eight repeats are far longer than two lines,
    // so the result is capped at two.
    const QStringList lines = DealCardPaint::projectLines(d, 200, 1);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
    // A deal with no project shows the placeholder text on a single line.
    EXPECT_EQ(DealCardPaint::projectLines(SyncDeal{}, 200, 1), QStringList{"Untitled project"});
    // Hover grows the card and takes it back.
    DealCard card(d, false, store());
    // Sized by heightForWidth, so the card has the height its content needs at 380 pixels.
    card.resize(380, card.heightForWidth(380));
    card.show();
    // Enter and leave events are sent directly rather than by moving the mouse, and hover() reads
    // 1 and then 0.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&card, &enter);
    EXPECT_EQ(card.hover(), 1);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&card, &leave);
    EXPECT_EQ(card.hover(), 0);
}

}  // namespace
