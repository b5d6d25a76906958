// The "Royalties" tab and the royalty editor.
#include <gtest/gtest.h>

#include <QDateTime>

#include "app/core/toast_board.h"
#include "inspector_fixture.h"
#include "model/fmt.h"
#include "store/prefs.h"
#include "ui/inspector/records/royalty_editor.h"
#include "ui/inspector/records/song_picker.h"
#include "ui/inspector/records/song_royalties_tab.h"
#include "ui/kit/buttons.h"
#include "ui/kit/display_views.h"

namespace {

// Adds lines directly to the store, so each test starts with a known ledger before the tab opens.
class RoyaltiesTabTest : public InspectorTest {
protected:
    // Lines ending one day apart, the newest first in time.
    void addLines(int count, const QString& currency = "USD") {
        // All lines are saved in one store edit.
        store().edit([&](StoreEdit& edit) {
            for (int i = 0; i < count; ++i) {
                RoyaltyEntry line;
                line.songId = song.id;
                line.amount = 1;
                line.currency = currency;
                line.units = 10;
                line.periodEnd = Date{1'780'000'000.0 - 86400.0 * i};
                line.periodStart = line.periodEnd.addingSeconds(-86400 * 30);
                edit.save(line);
            }
        });
    }
};

TEST_F(RoyaltiesTabTest, ASongWithoutLines) {
    auto tab = open<SongRoyaltiesTab>(song.id);
    // With no lines the earned tile shows zero in USD, and there is no chart, only the empty note.
    EXPECT_EQ(tab->earnedTile()->value(), Fmt::money(0, "USD"));
    EXPECT_EQ(tab->earnedTile()->detail(), "0 statement lines");
    EXPECT_EQ(tab->streamsTile()->value(), "0");
    EXPECT_FALSE(tab->chartShown());
    EXPECT_TRUE(tab->emptyNote()->isVisibleTo(tab.get()));
    EXPECT_TRUE(tab->rows().isEmpty());
    EXPECT_FALSE(tab->capNote()->isVisibleTo(tab.get()));
}

TEST_F(RoyaltiesTabTest, LinesInAnotherCurrencyAreCountedAndListedButNotEarned) {
    addLines(2, "EUR");
    auto tab = open<SongRoyaltiesTab>(song.id);
    // The two EUR lines count in the detail and the streams (2 × 10 = 20) but not in earnings
    // reported in USD, so the chart is shown without bars.
    EXPECT_EQ(tab->earnedTile()->value(), Fmt::money(0, "USD"));
    EXPECT_EQ(tab->earnedTile()->detail(), "2 statement lines");
    EXPECT_EQ(tab->streamsTile()->value(), "20");
    EXPECT_TRUE(tab->chartShown());
    EXPECT_TRUE(tab->chart()->columns().empty());  // a chart without bars
    ASSERT_EQ(tab->rows().size(), 2);
    // A new reporting currency counts them.
    Prefs::setCurrency("EUR");
    // Changing the reporting currency updates the open tab without reopening it: the two lines of
    // 1 EUR now earn 2 EUR and give the chart columns.
    EXPECT_EQ(tab->earnedTile()->value(), Fmt::money(2, "EUR"));
    EXPECT_FALSE(tab->chart()->columns().empty());
}

TEST_F(RoyaltiesTabTest, AtMostSixtyLinesNewestFirstThenTheCapLine) {
    // Sixty lines fill the list exactly, so no cap note appears.
    addLines(60);
    auto tab = open<SongRoyaltiesTab>(song.id);
    EXPECT_EQ(tab->rows().size(), 60);
    EXPECT_FALSE(tab->capNote()->isVisibleTo(tab.get()));

    addLines(1);  // one more line, ending at the newest date again
    EXPECT_EQ(tab->rows().size(), 60);
    EXPECT_EQ(tab->capNote()->text(),
              "Showing the 60 most recent of 61 lines \u2014 see Royalties for the full ledger.");
    const QList<RoyaltyRow*> rows = tab->rows();
    // Consecutive rows must never move forward in time.
    for (qsizetype i = 1; i < rows.size(); ++i) EXPECT_GE(rows[i - 1]->line().periodEnd, rows[i]->line().periodEnd);
    EXPECT_GT(rows.back()->line().periodEnd.secondsSince1970, 1'780'000'000.0 - 86400.0 * 59 - 1);
}

TEST_F(RoyaltiesTabTest, AddIncomeCoversTheMonthBeforeNow) {
    // 31 March 2027, noon: a month back is the last day of February.
    const Date now = Date::fromQDateTime(QDateTime(QDate(2027, 3, 31), QTime(12, 0)));
    // A fixed clock makes the new line's period predictable.
    services().setNow(now);
    // The new line takes the preferred currency, CAD here.
    Prefs::setCurrency("CAD");
    auto tab = open<SongRoyaltiesTab>(song.id);
    tab->addButton()->click();
    QPointer<RoyaltyEditor> editor = tab->editor();
    ASSERT_TRUE(isOpen(editor));
    EXPECT_EQ(editor->title(), "Add Income");
    EXPECT_FALSE(editor->deleteButton()->isVisibleTo(editor));
    const RoyaltyEntry& line = editor->entry();
    EXPECT_EQ(line.periodStart.toQDateTime(), QDateTime(QDate(2027, 2, 28), QTime(12, 0)));
    EXPECT_EQ(line.periodEnd, now);
    EXPECT_EQ(line.source, "Streaming");
    EXPECT_EQ(line.currency, "CAD");
    // The picker starts on the song the tab shows.
    EXPECT_EQ(editor->songPicker()->shownText(), "Night Drive");
    editor->cancelButton()->click();
    // Cancelling a new line stores nothing.
    EXPECT_TRUE(store().royaltiesFor(song.id).isEmpty());
}

TEST_F(RoyaltiesTabTest, SaveNeedsAnAmountOtherThanZero) {
    auto tab = open<SongRoyaltiesTab>(song.id);
    tab->addButton()->click();
    QPointer<RoyaltyEditor> editor = tab->editor();
    // An empty amount and zero both block saving, but a negative amount is allowed.
    EXPECT_FALSE(editor->canSave());
    type(field(editor, "Amount"), "0");
    EXPECT_FALSE(editor->canSave());
    type(field(editor, "Amount"), "-3.20");
    EXPECT_TRUE(editor->canSave());
    // The grouping comma is accepted, and "1,500" is stored as 1500.
    type(field(editor, "Units / streams"), "1,500");
    editor->saveButton()->click();
    EXPECT_FALSE(isOpen(editor));
    ASSERT_EQ(store().royaltiesFor(song.id).size(), 1);
    EXPECT_EQ(store().royaltiesFor(song.id).front().amount, -3.2);
    EXPECT_EQ(store().royaltiesFor(song.id).front().units, 1500);
    ASSERT_EQ(tab->rows().size(), 1);
}

TEST_F(RoyaltiesTabTest, UnassignedLinesLeaveTheSongAndDeletingAsks) {
    addLines(1);
    auto tab = open<SongRoyaltiesTab>(song.id);
    tab->rows().front()->editButton()->click();
    QPointer<RoyaltyEditor> editor = tab->editor();
    EXPECT_EQ(editor->title(), "Edit Income");
    SongPicker* picker = editor->songPicker();
    // Choosing the picker row for an empty id unassigns the line: it leaves this song's list but
    // stays in the store with an empty song id.
    picker->choose(picker->model()->rowOf({}));
    editor->saveButton()->click();
    EXPECT_TRUE(store().royaltiesFor(song.id).isEmpty());
    EXPECT_TRUE(tab->rows().isEmpty());
    ASSERT_EQ(store().royalties().size(), 1u);
    EXPECT_EQ(store().royalties().front().songId, "");

    // No tab lists an unassigned line, so an editor is built on it directly.
    RoyaltyEditor orphan(store(), services(), toasts(), store().royalties().front());
    // Answering no to the confirmation keeps the line, and answering yes removes it.
    services().expectConfirm("Delete this income line?", false);
    orphan.deleteButton()->click();
    EXPECT_EQ(store().royalties().size(), 1u);
    services().expectConfirm("Delete this income line?", true);
    orphan.deleteButton()->click();
    EXPECT_TRUE(store().royalties().empty());
}

TEST_F(RoyaltiesTabTest, ALineDeletedElsewhereIsSavedAgainUnderItsId) {
    addLines(1);
    const RoyaltyEntry line = store().royaltiesFor(song.id).front();
    RoyaltyEditor editor(store(), services(), toasts(), line);
    // Removing the line while its editor is open switches the editor to adding. Saving then puts
    // the line back under its old id instead of a new one.
    store().remove(line);
    EXPECT_EQ(editor.title(), "Add Income");
    EXPECT_FALSE(editor.deleteButton()->isVisibleTo(&editor));
    editor.saveButton()->click();
    ASSERT_EQ(store().royaltiesFor(song.id).size(), 1);
    EXPECT_EQ(store().royaltiesFor(song.id).front().id, line.id);
}

}  // namespace
