// The "Samples" tab and its editor.
#include "ui/inspector/records/samples_tab.h"

#include <gtest/gtest.h>

#include "app/core/toast_board.h"
#include "inspector_fixture.h"
#include "store/prefs.h"
#include "ui/inspector/records/sample_editor.h"
#include "ui/kit/buttons.h"
#include "ui/kit/form_fields.h"

namespace {

using SamplesTabTest = InspectorTest;

TEST_F(SamplesTabTest, AddingASampleOpensAnEditorThatStoresOnlyOnSave) {
    // The preferred currency becomes the new sample's currency, and the sample starts with this
    // song's id and "Not Requested".
    Prefs::setCurrency("EUR");
    auto tab = open<SamplesTab>(song.id);
    EXPECT_TRUE(tab->emptyNote()->isVisibleTo(tab.get()));
    EXPECT_TRUE(tab->rows().isEmpty());

    tab->addButton()->click();
    QPointer<SampleEditor> editor = tab->editor();
    ASSERT_TRUE(isOpen(editor));
    EXPECT_EQ(editor->title(), "Add Sample");
    EXPECT_EQ(editor->sample().songId, song.id);
    EXPECT_EQ(editor->sample().currency, "EUR");
    EXPECT_EQ(editor->sample().status, "Not Requested");
    EXPECT_FALSE(editor->canSave());
    type(field(editor, "Source title"), " ");  // a blank is a title
    EXPECT_TRUE(editor->canSave());
    type(field(editor, "Source title"), "Space Voices");
    // Fee and share are parsed from the typed text, so "1250.5" is stored as 1250.5.
    type(field(editor, "Clearance fee"), "1250.5");
    type(field(editor, "Royalty share %"), "12.5");
    editor->saveButton()->click();
    EXPECT_FALSE(isOpen(editor));

    ASSERT_EQ(store().samplesFor(song.id).size(), 1);
    const SampleClearance stored = store().samplesFor(song.id).front();
    EXPECT_EQ(stored.sourceTitle, "Space Voices");
    EXPECT_EQ(stored.fee, 1250.5);
    EXPECT_EQ(stored.royaltyShare, 12.5);
    ASSERT_EQ(tab->rows().size(), 1);
    EXPECT_FALSE(tab->emptyNote()->isVisibleTo(tab.get()));

    // Cancel stores nothing, for a new record and for an edited one.
    tab->addButton()->click();
    type(field(tab->editor(), "Source title"), "Never kept");
    tab->editor()->cancelButton()->click();
    // Editing an existing record and cancelling must also leave the store unchanged.
    tab->rows().front()->editButton()->click();
    ASSERT_TRUE(tab->editor());
    EXPECT_EQ(tab->editor()->title(), "Edit Sample");
    type(field(tab->editor(), "Source title"), "Changed");
    tab->editor()->cancelButton()->click();
    // The stored list still holds exactly the record saved earlier.
    EXPECT_EQ(store().samplesFor(song.id), QList<SampleClearance>{stored});
}

TEST_F(SamplesTabTest, RowsInCatalogueOrderWithTheirStatus) {
    SampleClearance first;
    first.songId = song.id;
    first.sourceTitle = "Zulu";
    first.status = "Denied";
    first.type = "Public Domain";
    // The copy gets a new id, so put stores a second record instead of replacing the first.
    SampleClearance second = first;
    second.id = Text::newId();
    second.sourceTitle = "Alpha";
    second.type = "Master Only";
    put(first);
    put(second);
    auto tab = open<SamplesTab>(song.id);
    ASSERT_EQ(tab->rows().size(), 2);
    // "Zulu" is listed before "Alpha", so rows keep store order. A denied Public Domain sample
    // counts as resolved and gets the check shield, while a denied Master Only sample gets the
    // exclamation shield.
    EXPECT_EQ(tab->rows()[0]->sample().sourceTitle, "Zulu");  // not sorted
    EXPECT_EQ(tab->rows()[0]->statusSymbol(), "checkmark.shield.fill");
    EXPECT_EQ(tab->rows()[1]->statusSymbol(), "exclamationmark.shield.fill");
    // A positive height shows the row was laid out.
    EXPECT_GT(tab->rows()[0]->height(), 0);
}

TEST_F(SamplesTabTest, RemovingAsksFirst) {
    SampleClearance sample;
    sample.songId = song.id;
    sample.sourceTitle = "Loop";
    put(sample);
    auto tab = open<SamplesTab>(song.id);
    // Answering no keeps the record, and answering yes removes it along with its row.
    services().expectConfirm("Remove this sample record?", false);
    tab->rows().front()->removeButton()->click();
    EXPECT_EQ(store().samplesFor(song.id).size(), 1);
    services().expectConfirm("Remove this sample record?", true);
    tab->rows().front()->removeButton()->click();
    EXPECT_TRUE(store().samplesFor(song.id).isEmpty());
    EXPECT_TRUE(tab->rows().isEmpty());
    EXPECT_FALSE(toasts().toast());  // no notice, no undo
    // The confirmation was shown as destructive.
    EXPECT_TRUE(services().alerts.back().destructive);
}

TEST_F(SamplesTabTest, AFailedSaveKeepsTheEditorOpenWithWhatWasTyped) {
    auto tab = open<SamplesTab>(song.id);
    tab->addButton()->click();
    QPointer<SampleEditor> editor = tab->editor();
    type(field(editor, "Source title"), "Space Voices");
    // The trigger aborts every insert into the samples table, so the save fails inside the store.
    failWrites("samples");
    editor->saveButton()->click();
    // After the failure the editor stays open, keeps the typed title and raises an error toast,
    // and nothing is stored.
    ASSERT_TRUE(isOpen(editor));
    EXPECT_EQ(field(editor, "Source title")->text(), "Space Voices");
    ASSERT_TRUE(toasts().toast());
    EXPECT_TRUE(toasts().toast()->isError);
    EXPECT_TRUE(store().samplesFor(song.id).isEmpty());
}

}  // namespace
