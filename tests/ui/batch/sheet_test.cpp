// The batch sheet's frame and edit page: the opening rules, when Preview and Apply are
// enabled and how they are titled, the keyboard, the guard while a run works, presets and
// custom tags, and switches that are greyed out.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>

#include "app/core/app_state.h"
#include "app/help_window.h"
#include "batch/batch_log_text.h"
#include "batch/batch_preset.h"
#include "store/catalog_store.h"
#include "support/menu_titles.h"
#include "support/temp_env.h"
#include "ui/batch/batch_edit_page.h"
#include "ui/batch/batch_preview_page.h"
#include "ui/batch/batch_result_page.h"
#include "ui/batch/batch_sheet_text.h"
#include "ui/batch/field_editor.h"
#include "ui/batch/preset_bar.h"
#include "ui/batch/sheet_fixture.h"
#include "ui/kit/buttons.h"
#include "ui/kit/display_views.h"
#include "ui/kit/elided_note.h"
#include "ui/kit/form_fields.h"

namespace batchui {
namespace {

using Page = BatchEditSheet::Page;

// A preset that sets the artist in the catalogue only.
BatchPreset artistPreset(const QString& artist) {
    // Only `toCatalog` is set; tests that need files as well turn on `toFiles` themselves.
    BatchPreset preset;
    preset.name = QStringLiteral("Artist");
    preset.values["artist"] = artist;
    preset.toCatalog = true;
    return preset;
}

// Without a saved list there are only the two starting presets. The sheet then opens on a blank
// "Untitled" preset that writes to both targets, and its artist box is empty.
TEST_F(SheetTest, OpeningChoosesScopeAndStartingPreset) {
    const Song song = addSong("One");
    // Without handed songs: all songs. While the only presets are the starting ones, the
    // blank preset: their example values are never filled in unasked.
    BatchEditSheet& s = open();
    EXPECT_EQ(s.session().scope(), BatchScope::Kind::all);
    EXPECT_EQ(s.session().presets().size(), 2);
    EXPECT_EQ(s.session().preset().name, "Untitled");
    EXPECT_TRUE(s.session().preset().values.empty());
    EXPECT_TRUE(s.session().preset().toCatalog && s.session().preset().toFiles);
    EXPECT_FALSE(s.editPage()->fieldEditor()->presetBar()->deleteButton()->isVisible());
    EXPECT_TRUE(s.editPage()->fieldEditor()->field(BatchField::artist)->text().isEmpty());

    // A seed is used by one opening only.
    auto seed = std::make_shared<BatchPreset>(artistPreset("Seeded"));
    // The seed is read by the next opening and then cleared from the state, so a second opening no
    // longer sees it.
    app().state().setBatchSeed(seed);
    open({song.id});
    EXPECT_EQ(sheet->session().scope(), BatchScope::Kind::selection);
    EXPECT_EQ(sheet->session().preset().id, seed->id);
    EXPECT_FALSE(app().state().batchSeed());

    // The first preset the user saved, even after the starting ones.
    QList<BatchPreset> saved = BatchPresets::seeds();
    saved.append(artistPreset("Mine"));
    ASSERT_TRUE(BatchPresets::save(saved));
    open();
    EXPECT_EQ(sheet->session().preset().id, saved[2].id);
    // A starting preset the user changed and saved counts as the user's.
    saved[1].values["genre"] = "Ambient";
    ASSERT_TRUE(BatchPresets::save(saved));
    open();
    EXPECT_EQ(sheet->session().preset().id, saved[1].id);

    // An empty saved list: the blank preset.
    ASSERT_TRUE(BatchPresets::save({}));
    open();
    EXPECT_EQ(sheet->session().preset().name, "Untitled");
}

TEST_F(SheetTest, TheShellsSheetRegistryMakesTheBatchSheet) {
    BatchEditUI::install(app());
    const SheetFactory* factory = app().sheets().find(Sheets::batchEdit);
    ASSERT_TRUE(factory);
    // The factory hands back a new dialog with no parent; the unique_ptr deletes it at the end of
    // the test.
    std::unique_ptr<QDialog> made((*factory)(app(), nullptr));
    EXPECT_TRUE(qobject_cast<BatchEditSheet*>(made.get()));
}

TEST_F(SheetTest, TheHelpButtonOpensTheHelpWindow) {
    BatchEditSheet& s = open();
    EXPECT_EQ(s.helpButton()->toolTip(), "Batch Edit help");
    EXPECT_FALSE(app().helpWindow());
    s.helpButton()->click();
    ASSERT_TRUE(app().helpWindow());
    EXPECT_TRUE(app().helpWindow()->isVisible());
}

TEST_F(SheetTest, CorruptStoredPresetsGiveTheStartingOnes) {
    // A JSON array that is never closed cannot be read, so the sheet falls back to the starting
    // presets.
    QSettings().setValue(BatchPresets::key(), QByteArray("[{\"id\": 3}"));
    BatchEditSheet& s = open();
    ASSERT_EQ(s.session().presets().size(), BatchPresets::seeds().size());
    EXPECT_EQ(s.session().presets()[0].name, BatchPresets::seeds()[0].name);
}

TEST_F(SheetTest, PreviewIsEnabledOnlyWithSongsAndATarget) {
    BatchEditSheet& s = open();
    FieldEditor* fields = s.editPage()->fieldEditor();
    EXPECT_FALSE(s.primaryButton()->isEnabled()) << "no songs";
    EXPECT_EQ(s.primaryButton()->text(), "Preview Changes…");
    EXPECT_FALSE(s.backButton()->isVisible());

    // The song is added after the sheet has opened; the button turns on without reopening it.
    addSong("One");
    EXPECT_TRUE(s.primaryButton()->isEnabled());
    fields->toCatalog()->setChecked(false);
    fields->toFiles()->setChecked(false);
    EXPECT_FALSE(s.primaryButton()->isEnabled()) << "nowhere to apply";
    fields->toFiles()->setChecked(true);
    EXPECT_TRUE(s.primaryButton()->isEnabled());
}

// Two new songs, with those at index `changing` and above already carrying "New". For example,
// `changing` = 1 leaves Song 0 to change, which gives "Apply 1 Change".
TEST_F(SheetTest, ApplyButtonCountsChangingRows) {
    struct Case {
        int changing;
        const char* title;
        bool enabled;
    };
    for (const Case& c :
         {Case{0, "Apply 0 Changes", false}, Case{1, "Apply 1 Change", true}, Case{2, "Apply 2 Changes", true}}) {
        // Two new songs; each changes unless it already has the value.
        const QString artist = QStringLiteral("New");
        QSet<QString> ids;
        for (int i = 0; i < 2; ++i)
            ids << addSong(QStringLiteral("Song %1").arg(i), std::nullopt, [&](Song& song) {
                       if (i >= c.changing) song.artist = artist;
                   }).id;
        // The store keeps the songs of earlier cases, but the handed ids limit each sheet to this
        // case's two.
        BatchEditSheet& s = open(ids);
        s.session().setPreset(artistPreset(artist));
        preview();
        EXPECT_EQ(s.primaryButton()->text(), c.title);
        EXPECT_EQ(s.primaryButton()->isEnabled(), c.enabled) << c.title;
        EXPECT_TRUE(s.backButton()->isVisible());
    }
}

TEST_F(SheetTest, KeyboardAndCloseFollowThePageAndTheRun) {
    addSong("One");
    BatchEditSheet& s = open();
    s.session().setPreset(artistPreset("New"));
    QLabel* refusal = s.closeRefusalLabel();
    EXPECT_FALSE(refusal->isVisibleTo(&s));

    // Return previews; while planning, Escape and closing are refused, saying why, and nothing
    // restarts.
    press(Qt::Key_Return);
    // Planning has already started when Return returns, before the event loop has turned.
    ASSERT_TRUE(s.session().working());
    EXPECT_FALSE(s.primaryButton()->isEnabled());
    EXPECT_FALSE(s.closeButton()->isEnabled());
    press(Qt::Key_Escape);
    EXPECT_TRUE(s.isVisible());
    EXPECT_TRUE(refusal->isVisibleTo(&s));
    EXPECT_EQ(refusal->text(), BatchSheetText::closeRefusal(BatchSession::Run::planning));
    // A second Return while planning starts no apply; the check on `result()` below proves it.
    press(Qt::Key_Return);
    settle();
    EXPECT_EQ(s.session().page(), Page::preview);
    EXPECT_FALSE(s.session().result()) << "a Return typed while planning applies nothing";
    EXPECT_FALSE(refusal->isVisibleTo(&s));

    // Return on the preview applies. The window's close and Escape are refused while the batch
    // is prepared and while it writes, with the reason and the way out; Back stays disabled
    // until the batch is done. (Nothing has run the event loop yet: it is being prepared.)
    press(Qt::Key_Return);
    EXPECT_EQ(s.session().page(), Page::result);
    ASSERT_EQ(s.session().run(), BatchSession::Run::preparing);
    EXPECT_FALSE(s.backButton()->isEnabled());
    // `close()` returns false when the close is refused, and the sheet stays visible.
    EXPECT_FALSE(s.close());
    EXPECT_TRUE(s.isVisible());
    EXPECT_TRUE(refusal->isVisibleTo(&s));
    EXPECT_EQ(refusal->text(),
              "The sheet stays open while the batch is prepared. Stop ends it before anything changes; then Close.");
    // The apply goes from preparing to applying and finishes inside `settle()`, so the applying
    // text is checked straight from BatchSheetText.
    EXPECT_EQ(BatchSheetText::closeRefusal(BatchSession::Run::applying),
              "The sheet stays open while the batch writes files. Stop ends it after the files being written; then "
              "Close.");
    press(Qt::Key_Escape);
    EXPECT_TRUE(s.isVisible());
    settle();
    EXPECT_FALSE(refusal->isVisibleTo(&s));
    EXPECT_TRUE(s.backButton()->isEnabled());
    ASSERT_TRUE(s.session().result());
    // "0 files", because artistPreset does not set `toFiles`.
    EXPECT_EQ(toast(), "Batch “Artist” applied — 1 catalog record, 0 files. Undo any time.");
    EXPECT_EQ(store().songs().front().artist, "New");

    // Return does nothing on the result page; Escape closes once idle.
    press(Qt::Key_Return);
    EXPECT_EQ(s.session().page(), Page::result);
    press(Qt::Key_Escape);
    EXPECT_FALSE(s.isVisible());
}

// The shortcut, then Return twice, as a hurried user types it: the sheet opens without the
// starting presets' example values, so the preview changes nothing and nothing is written;
// a preset the user saved is the one the two Returns preview and apply.
TEST_F(SheetTest, ReturnTwiceAfterOpeningWritesOnlyWhatTheUserSaved) {
    // The same song is opened twice. The first time only the starting presets exist; the second
    // time a saved user preset is picked on opening, and the two Returns preview and apply it.
    const Song song = addSong("One");
    for (const bool userPreset : {false, true}) {
        if (userPreset) {
            ASSERT_TRUE(BatchPresets::save({artistPreset("Written by Return")}));
        }
        BatchEditSheet& s = open({song.id});
        press(Qt::Key_Return);
        settle();
        press(Qt::Key_Return);
        settle();
        // Without a user preset the preview changes nothing, so the second Return writes no result
        // and no log entry.
        EXPECT_EQ(s.session().result().has_value(), userPreset);
        EXPECT_EQ(store().song(song.id)->artist, userPreset ? "Written by Return" : "Someone");
        EXPECT_EQ(s.session().batchLog().history().size(), userPreset ? 1 : 0);
    }
}

// Qt reads a single & in menu and button text as a shortcut marker, so the test compares the title
// as it is shown, not the raw text.
TEST_F(SheetTest, APresetsAmpersandShowsInItsMenuAndOnItsButton) {
    ASSERT_TRUE(BatchPresets::save({}));
    BatchEditSheet& s = open();
    PresetBar* bar = s.editPage()->fieldEditor()->presetBar();
    QTest::keyClicks(bar->nameField(), "Rock & Roll");
    QTest::mouseClick(bar->saveButton(), Qt::LeftButton);
    ASSERT_EQ(s.session().preset().name, "Rock & Roll");
    EXPECT_TRUE(testsupport::shownTitles(*bar->menuButton()->menu()).contains("Rock & Roll"))
        << testsupport::shownTitles(*bar->menuButton()->menu()).join(" | ").toStdString();
    EXPECT_EQ(testsupport::shownTitle(bar->menuButton()->text()), "Rock & Roll");
}

TEST_F(SheetTest, PresetBarSavesOverwritesAndDeletes) {
    // An empty saved list, so the only presets are the ones this test saves.
    ASSERT_TRUE(BatchPresets::save({}));
    BatchEditSheet& s = open();
    PresetBar* bar = s.editPage()->fieldEditor()->presetBar();

    // An empty name saves under the preset's own name; a typed one is trimmed.
    bar->saveButton()->click();
    ASSERT_EQ(s.session().presets().size(), 1);
    EXPECT_EQ(s.session().presets()[0].name, "Untitled");
    bar->nameField()->setText("  Summer singles ");
    bar->saveButton()->click();
    ASSERT_EQ(s.session().presets().size(), 2);
    EXPECT_EQ(s.session().preset().name, "Summer singles");
    EXPECT_EQ(toast(), "Saved preset “Summer singles”.");
    // After a save the name box is cleared and the menu button shows the saved name.
    EXPECT_TRUE(bar->nameField()->text().isEmpty());
    EXPECT_EQ(bar->menuButton()->text(), "Summer singles");

    // Saving under another saved name overwrites that preset in place (its id, its place).
    const QString untitledId = s.session().presets()[0].id;
    QTest::keyClicks(s.editPage()->fieldEditor()->field(BatchField::genre), "Synthwave");
    bar->nameField()->setText("Untitled");
    bar->saveButton()->click();
    ASSERT_EQ(s.session().presets().size(), 2);
    EXPECT_EQ(s.session().presets()[0].id, untitledId);
    EXPECT_EQ(s.session().presets()[0].value(BatchField::genre), "Synthwave");
    EXPECT_EQ(s.session().preset().id, untitledId);
    // The settings read back equal the session's list, so the overwrite was stored.
    EXPECT_EQ(BatchPresets::load(), s.session().presets());

    // Delete drops it from the list and the settings; the values stay on screen.
    EXPECT_TRUE(bar->deleteButton()->isVisible());
    // Deleting the preset in use hides the delete button, since no saved preset is selected any
    // more.
    bar->deleteButton()->click();
    EXPECT_EQ(s.session().presets().size(), 1);
    EXPECT_EQ(BatchPresets::load().size(), 1);
    EXPECT_FALSE(bar->deleteButton()->isVisible());
    EXPECT_EQ(s.editPage()->fieldEditor()->field(BatchField::genre)->text(), "Synthwave");
    // Saving again appends it with a new id.
    bar->saveButton()->click();
    ASSERT_EQ(s.session().presets().size(), 2);
    EXPECT_NE(s.session().presets()[1].id, untitledId);
}

TEST_F(SheetTest, FieldsAndCustomTagsGoIntoThePresetAsTyped) {
    BatchEditSheet& s = open();
    s.session().setPreset(BatchPreset{});
    FieldEditor* fields = s.editPage()->fieldEditor();
    // Placeholders such as `{title}` are stored literally as typed.
    QTest::keyClicks(fields->field(BatchField::album), "{title} (Live)");
    EXPECT_EQ(s.session().preset().values.at("album"), "{title} (Live)");
    fields->field(BatchField::album)->selectAll();
    QTest::keyClick(fields->field(BatchField::album), Qt::Key_Delete);
    // Cleared text leaves the key in place with an empty value.
    EXPECT_EQ(s.session().preset().values.at("album"), "");

    const auto addTag = [&](const QString& name) {
        fields->newCustomName()->setText(name);
        fields->addFieldButton()->click();
    };
    // Names are trimmed before they are added. "labelcode" and "LABELCODE" are both kept, so the
    // comparison is case-sensitive, and a blank name is refused with its text left in the box.
    addTag("  labelcode ");
    EXPECT_TRUE(fields->newCustomName()->text().isEmpty());
    addTag("LABELCODE");
    addTag("   ");
    EXPECT_EQ(fields->newCustomName()->text(), "   ");
    ASSERT_EQ(s.session().preset().custom.size(), 2);
    EXPECT_TRUE(s.session().preset().custom.count("labelcode"));
    EXPECT_TRUE(s.session().preset().custom.count("LABELCODE"));
}

TEST_F(SheetTest, StandardTagNamesAreRefusedSayingWhichFieldToUse) {
    BatchEditSheet& s = open();
    FieldEditor* fields = s.editPage()->fieldEditor();
    CadenzoTextField* name = fields->newCustomName();
    struct Case {
        const char* name;
        const char* says;
    };
    // Names are matched against standard tags regardless of case ("tpe1"). Each of the three
    // sentences points somewhere different: a checkbox below, a field above, or nothing the batch
    // writes.
    const Case cases[] = {
        {"TITLE",
         "“TITLE” is the standard Title tag, not a custom one: tick “Also write each song's own title, ISRC, BPM, key "
         "and UPC from the catalog into its file” below."},
        {"tpe1", "“tpe1” is the standard Artist tag, not a custom one: fill in “Artist” above."},
        {"TRACKNUMBER", "“TRACKNUMBER” is the standard Track number tag, not a custom one: a batch does not write it."},
    };
    for (const Case& c : cases) {
        name->setText(c.name);
        fields->addFieldButton()->click();
        EXPECT_TRUE(fields->customNameNote()->isVisibleTo(&s)) << c.name;
        EXPECT_EQ(fields->customNameNote()->text(), c.says);
        EXPECT_EQ(name->text(), c.name) << "kept, to be corrected";
        EXPECT_TRUE(s.session().preset().custom.empty());
    }
    // Typing hides the sentence again.
    name->clear();
    QTest::keyClicks(name, "LABELCODE");
    EXPECT_FALSE(fields->customNameNote()->isVisibleTo(&s));
}

// The refusal of a standard tag's name shows under the name box even when the box is the last
// thing in view: the field editor scrolls it in.
TEST_F(SheetTest, TheRefusalOfANameScrollsIntoViewBesideTheBox) {
    // Double zoom on a 1280 × 800 screen makes the editor taller than its viewport; the check on
    // the scroll bar's maximum confirms this.
    app().ui().setZoom(2);
    BatchEditSheet& s = open({}, QSize(1280, 800));
    FieldEditor* fields = s.editPage()->fieldEditor();
    CadenzoTextField* name = fields->newCustomName();
    QScrollBar* bar = fields->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // True when the widget's whole rectangle, mapped into viewport coordinates, lies inside the
    // viewport.
    const auto inView = [&](QWidget* widget) {
        const QRect rect(widget->mapTo(fields->viewport(), QPoint(0, 0)), widget->size());
        return fields->viewport()->rect().contains(rect);
    };
    // Scrolled (as a wheel would) until the name box is the last thing in view.
    const int boxBottom = name->mapTo(fields->widget(), QPoint(0, name->height())).y();
    // The scroll value is the content y shown at the top. With a viewport height h, the box's
    // bottom then sits h − 2 pixels down, 2 pixels above the viewport's bottom edge, unless the
    // scroll bar clamps the value.
    bar->setValue(boxBottom - fields->viewport()->height() + 2);
    ASSERT_TRUE(inView(name));

    QTest::mouseClick(name, Qt::LeftButton, {}, name->rect().center());
    QTest::keyClicks(name, "TITLE");
    // Return in the name box adds the tag, as the add button does, and so brings up the refusal.
    QTest::keyClick(name, Qt::Key_Return);
    NoteLabel* refusal = fields->customNameNote();
    ASSERT_TRUE(refusal->isVisibleTo(&s));
    EXPECT_TRUE(inView(refusal)) << "the sentence is in view";
    EXPECT_TRUE(inView(name)) << "beside its box";
}

TEST_F(SheetTest, ReturnInTheNewTagNameAddsTheTagAndDoesNotPreview) {
    addSong("One");
    BatchEditSheet& s = open();
    FieldEditor* fields = s.editPage()->fieldEditor();
    fields->newCustomName()->setFocus();
    QTest::keyClicks(fields->newCustomName(), "LABELCODE");
    // The name box handles Return itself, so the sheet's default action (Preview) never starts.
    press(Qt::Key_Return);
    EXPECT_EQ(s.session().preset().custom, (std::map<QString, QString>{{"LABELCODE", ""}}));
    EXPECT_TRUE(fields->newCustomName()->text().isEmpty());
    ASSERT_EQ(fields->customFields().size(), 1);
    EXPECT_EQ(s.session().page(), Page::edit);
    EXPECT_FALSE(s.session().working());
    // A refused name stays on the page too, with its sentence.
    QTest::keyClicks(fields->newCustomName(), "ISRC");
    // The keypad's Enter is treated the same as Return.
    press(Qt::Key_Enter);
    EXPECT_TRUE(fields->customNameNote()->isVisibleTo(&s));
    EXPECT_EQ(s.session().page(), Page::edit);
    EXPECT_FALSE(s.session().working());
}

// A song without a master file has no file to skip: the preview counts it apart from the
// masters that are missing from the disk (or read-only).
TEST_F(SheetTest, ThePreviewCountsSongsWithoutAMasterApartFromSkippedFiles) {
    // Two songs have no master at all, and the third's master is a path in a new temp folder that
    // was never created.
    addSong("No master");
    addSong("Another without");
    addSong("Gone", testsupport::makeTempDir("media") + "/gone.mp3");
    BatchEditSheet& s = open();
    BatchPreset preset = artistPreset("New");
    preset.toFiles = true;
    s.session().setPreset(preset);
    preview();
    const BatchPreviewPage* page = s.previewPage();
    // Tile 1 is not checked. All three songs change in the catalogue; the only linked file is
    // missing, so it counts as skipped rather than written.
    const struct {
        int tile;
        const char* title;
        const char* value;
        const char* detail;
    } tiles[] = {
        {0, "SONGS CHANGING", "3", "of 3 checked"},
        {2, "FILES", "0", "tag writes (backed up)"},
        {3, "SKIPPED FILES", "1", "missing / read-only"},
        {4, "NO MASTER FILE", "2", "songs without a linked file"},
    };
    for (const auto& t : tiles) {
        EXPECT_EQ(page->tile(t.tile)->shownTitle(), t.title);
        EXPECT_EQ(page->tile(t.tile)->value(), t.value) << t.title;
        EXPECT_EQ(page->tile(t.tile)->detail(), t.detail) << t.title;
    }
}

TEST_F(SheetTest, WhileABatchRunsTheSheetSaysWhatItDoes) {
    addSong("One");
    BatchEditSheet& s = open();
    s.session().setPreset(artistPreset("New"));
    preview();
    BatchResultPage* result = s.resultPage();

    // The apply is prepared first (nothing has run the event loop yet), then under way until
    // its job ends: what the sheet says as it starts is taken as it changes.
    QString subtitleApplying;
    QString labelApplying;
    // Records what is shown at the first progress signal during applying. The check on
    // `labelApplying` ignores later signals, and `result` as context ends the connection when the
    // page goes.
    QObject::connect(&s.session(), &BatchSession::progressChanged, result, [&] {
        if (s.session().run() != BatchSession::Run::applying || !labelApplying.isEmpty()) return;
        subtitleApplying = s.subtitleLabel()->text();
        labelApplying = result->progressLabel()->fullText();
    });
    s.primaryButton()->click();
    // The click sets the run to preparing at once; the job's work happens only as `settle()` turns
    // the event loop.
    ASSERT_EQ(s.session().run(), BatchSession::Run::preparing);
    EXPECT_EQ(s.subtitleLabel()->text(), "Preparing the batch. Its record is saved before anything changes.");
    EXPECT_EQ(result->progressLabel()->fullText(), "Checking the room on the disks and saving the batch's record…");
    EXPECT_TRUE(result->stopButton()->isVisibleTo(&s));
    settle();
    EXPECT_EQ(subtitleApplying, "Applying the batch. Every change goes into the log as it is made.");
    EXPECT_TRUE(labelApplying.startsWith("Applying 1 of 1")) << labelApplying.toStdString();
    EXPECT_EQ(s.subtitleLabel()->text(), "Done. Every change is in the log, and the whole batch can be undone.");

    // The same while it is undone.
    ASSERT_TRUE(s.session().result());
    // Answers yes to the undo confirmation that the click raises.
    services().expectConfirm("Undo “Artist”?", true);
    result->undoButton()->click();
    ASSERT_EQ(s.session().run(), BatchSession::Run::undoing);
    EXPECT_EQ(s.subtitleLabel()->text(), "Undoing the batch. Catalog values and file tags go back as they were.");
    EXPECT_EQ(result->undoButton()->text(), "Undoing…");
    EXPECT_FALSE(result->undoButton()->isEnabled());
    settle();
    EXPECT_EQ(s.subtitleLabel()->text(),
              "Undone. Catalog values and file tags are back as they were before the batch.");
}

// Unticking the catalogue greys the writer switch but keeps its tick and the preset's flag.
TEST_F(SheetTest, GreyedOutSwitchKeepsItsTickButPlansAsOff) {
    const Song song = addSong("No writers");
    BatchEditSheet& s = open();
    BatchPreset preset;
    preset.values["composer"] = "Writer Name";
    preset.values["genre"] = "Ambient";
    preset.toCatalog = true;
    preset.addWriterIfMissing = true;
    s.session().setPreset(preset);
    FieldEditor* fields = s.editPage()->fieldEditor();
    EXPECT_TRUE(fields->addWriter()->isEnabled());
    fields->toCatalog()->setChecked(false);
    EXPECT_FALSE(fields->addWriter()->isEnabled());
    EXPECT_TRUE(fields->addWriter()->isChecked());
    EXPECT_TRUE(s.session().preset().addWriterIfMissing);
    // The files are turned on so a target remains. With no master, the genre has no file to go to,
    // and with the writer option planned as off, nothing changes.
    fields->toFiles()->setChecked(true);
    preview();
    ASSERT_EQ(s.session().rows().size(), 1u);
    EXPECT_FALSE(s.session().rows()[0].addWriter);
    EXPECT_EQ(s.session().rows()[0].fileNote, "No master audio linked");
    EXPECT_EQ(s.session().changingCount(), 0u);
}

// Counts use the singular for one and group separators in the thousands. The error count turns
// "Undo any time" into a pointer to the log.
TEST(SheetText, NoticesNameFailures) {
    BatchSummary record;
    record.name = "Batch edit";
    record.songs = 3;
    record.filesWritten = {"/a.mp3", "/b.mp3"};
    EXPECT_EQ(BatchSheetText::appliedNotice(record, 0),
              "Batch “Batch edit” applied — 3 catalog records, 2 files. Undo any time.");
    EXPECT_EQ(BatchSheetText::appliedNotice(record, 1),
              "Batch “Batch edit” applied — 3 catalog records, 2 files with 1 error — see the log.");
    EXPECT_EQ(BatchSheetText::undidNotice("Batch edit", 2), "Undid “Batch edit” with 2 errors — see the log.");
    EXPECT_EQ(BatchSheetText::undoDetails(record),
              "3 catalog records go back to their earlier values and 2 files get their earlier tags back (the "
              "audio is checked first).");
    record.filesWritten.clear();
    EXPECT_EQ(BatchSheetText::undoDetails(record), "3 catalog records go back to their earlier values.");
    record.songs = 1;
    EXPECT_EQ(BatchSheetText::appliedNotice(record, 0),
              "Batch “Batch edit” applied — 1 catalog record, 0 files. Undo any time.");
    EXPECT_EQ(BatchSheetText::undoStoppedNotice("Batch edit", 0, 1, 1, 1),
              "Stopped undoing “Batch edit” after 0 of 1 catalog record and 1 of 1 file. The log says what went back; "
              "Undo This Batch puts back the rest.");
    EXPECT_EQ(BatchSheetText::undoStoppedNotice("Batch edit", 3'968, 10'000, 0, 2),
              "Stopped undoing “Batch edit” after 3,968 of 10,000 catalog records and 0 of 2 files. The log says what "
              "went back; Undo This Batch puts back the rest.");
    // Stopping with 0 records and 0 files back gives the "nothing was changed" sentence instead of
    // the counts.
    EXPECT_EQ(BatchSheetText::undoStoppedNotice("Batch edit", 0, 10'000, 0, 2),
              "Stopped undoing “Batch edit” before it put anything back: nothing was changed. Undo This Batch tries it "
              "again.");
    EXPECT_EQ(BatchSheetText::applyTitle(1), "Apply 1 Change");
    EXPECT_EQ(BatchSheetText::applyTitle(10'000), "Apply 10,000 Changes");
    // The done index gets one added, so 3,967 reads "3,968 of 10,000", but 5 of 5 stays 5 and 0 of
    // 0 stays 0.
    EXPECT_EQ(BatchSheetText::progressLabel("Applying", 3'967, 10'000, "Song"), "Applying 3,968 of 10,000: Song");
    EXPECT_EQ(BatchSheetText::progressLabel("Applying", 5, 5, "Done"), "Applying 5 of 5: Done");
    EXPECT_EQ(BatchSheetText::progressLabel("Applying", 0, 0), "Applying 0 of 0");
    // Only "Untitled", with that exact case, becomes "Batch edit".
    EXPECT_EQ(BatchSheetText::batchName("Untitled"), "Batch edit");
    EXPECT_EQ(BatchSheetText::batchName("untitled"), "untitled");
}

// What the line under the title says of the batch shown, from its log.
TEST(SheetText, TheResultSaysHowTheBatchEnded) {
    const QString header = "Batch “Genres” — Mar 1, 2026, 2:05:09 PM — 10,000 songs";
    const QString finished = BatchLogText::finished(3'968, 0);
    const struct {
        const char* name;
        QStringList log;
        bool undone;
        const char* subtitle;
        std::optional<BatchUndoLeft> left;  // of the batch's two songs and one file
    } cases[] = {
        {"ran to its end",
         {header, "✓ Catalog · One: Genre “” → “Pop”", BatchLogText::finished(1, 0)},
         false,
         "Done. Every change is in the log, and the whole batch can be undone."},
        {"stopped",
         {header, "✓ Catalog · One: Genre “” → “Pop”", BatchLogText::stopped(3'968, 10'000), finished},
         false,
         "Stopped after 3,968 of 10,000 songs. Every change it made is in the log, and the batch can be undone."},
        {"stopped, one song of one",
         {header, BatchLogText::stopped(0, 1), BatchLogText::finished(0, 0)},
         false,
         "Stopped after 0 of 1 song. Every change it made is in the log, and the batch can be undone."},
        {"an undo stopped after it ran to its end",
         {header, BatchLogText::finished(1, 1), "Undo of “Genres” — today", BatchLogText::undoStopped(0, 1)},
         false,
         "Done. Every change is in the log, and the whole batch can be undone."},
        {"stopped, then undone",
         {header, BatchLogText::stopped(3'968, 10'000), finished, "Undo of “Genres” — today"},
         true,
         "Undone. Catalog values and file tags are back as they were before the batch."},
        {"still under way",
         {header, BatchLogText::stopped(3'968, 10'000)},
         false,
         "Done. Every change is in the log, and the whole batch can be undone."},
        {"partly undone",
         {header, finished, "Undo of “Genres” — today", BatchLogText::undoStopped(0, 1)},
         false,
         "Partly undone. The log names what was left as it is; Undo This Batch tries it again.",
         BatchUndoLeft{{"song-2"}, {}, {}, {"/a.mp3"}}},
        {"an undo stopped before it put anything back",
         {header, finished, "Undo of “Genres” — today", BatchLogText::stopped(0, 2), BatchLogText::undoStopped(0, 1)},
         false,
         "Not undone yet. The log says why; Undo This Batch tries it again.",
         BatchUndoLeft{{"song-1", "song-2"}, {}, {}, {"/a.mp3"}}},
    };
    // Every case shares 2 songs and 1 written file. Only the log lines, `undoneAt` and `undoLeft`
    // differ, and the subtitle is computed from them.
    for (const auto& c : cases) {
        BatchSummary shown;
        shown.name = "Genres";
        shown.setLog(BatchLogLines(c.log));
        shown.songs = 2;
        shown.filesWritten = {"/a.mp3"};
        shown.undoLeft = c.left;
        if (c.undone) shown.undoneAt = Date::now();
        EXPECT_EQ(BatchSheetText::subtitle(Page::result, BatchSession::Run::none, &shown), c.subtitle) << c.name;
    }
}

// The undo question counts what the undo will do: the whole batch, or after an undo that left
// something, only that; each count with its noun in the singular for one.
TEST(SheetText, TheUndoQuestionCountsWhatIsLeft) {
    // With no `left`, the record's own songs and files are counted. With one, only what it lists
    // is counted: 2 song ids plus 1 credit id give 3 catalog records, and in the last case its 2
    // ids in the third list give 2 files.
    struct Case {
        const char* name;
        size_t songs;
        int files;
        std::optional<BatchUndoLeft> left;
        const char* details;
    };
    // Builds `n` distinct ids from a prefix, e.g. "s0", "s1", ….
    const auto ids = [](int n, const QString& prefix) {
        QStringList list;
        for (int i = 0; i < n; ++i) list.append(prefix + QString::number(i));
        return list;
    };
    const Case cases[] = {
        {"a whole catalogue", 100'000, 2'500, std::nullopt,
         "100,000 catalog records go back to their earlier values and 2,500 files get their earlier tags back "
         "(the audio is checked first)."},
        {"stopped after some songs", 100'000, 0, BatchUndoLeft{ids(61'234, "s"), {}, {}, {}},
         "61,234 catalog records go back to their earlier values."},
        {"one song and one file", 1, 1, std::nullopt,
         "1 catalog record goes back to its earlier values and 1 file gets its earlier tags back (the audio is "
         "checked first)."},
        {"songs, credits and files left", 100'000, 2'500,
         BatchUndoLeft{ids(2, "s"), ids(1, "c"), ids(3, "b"), {"/a.mp3", "/b.mp3", "/c.mp3"}},
         "3 catalog records go back to their earlier values and 3 files get their earlier tags back (the "
         "audio is checked first)."},
        {"backups left by an earlier version", 4, 4, BatchUndoLeft{{}, {}, ids(2, "b"), {}},
         "0 catalog records go back to their earlier values and 2 files get their earlier tags back (the "
         "audio is checked first)."},
    };
    for (const Case& c : cases) {
        BatchSummary record;
        record.name = "Genres";
        record.songs = c.songs;
        record.filesWritten = ids(c.files, "/music/");
        record.undoLeft = c.left;
        EXPECT_EQ(BatchSheetText::undoDetails(record), c.details) << c.name;
    }
}

TEST(SheetText, TheUndoSaysWhatItDoesWithCounts) {
    using Step = BatchUndo::Progress::Step;
    // The fraction 0.5 passed in shows up in none of the texts.
    const auto text = [](size_t songs, Step step, size_t done, size_t total) {
        return BatchSheetText::undoProgress("Genres", songs, {step, done, total, 0.5});
    };
    // While reading, a total of 0 shows the song count alone, a known total shows "done of total",
    // and 0 songs drops the brackets altogether.
    EXPECT_EQ(text(100'000, Step::reading, 0, 0), "Undoing “Genres”: reading its log (100,000 songs)…");
    EXPECT_EQ(text(100'000, Step::reading, 23'000, 100'000),
              "Undoing “Genres”: reading its log (23,000 of 100,000 songs)…");
    EXPECT_EQ(text(1, Step::reading, 0, 0), "Undoing “Genres”: reading its log (1 song)…");
    EXPECT_EQ(text(0, Step::reading, 0, 0), "Undoing “Genres”: reading its log…");
    EXPECT_EQ(text(100'000, Step::songs, 4'096, 100'000), "Undoing “Genres”: 4,096 of 100,000 songs");
    EXPECT_EQ(text(3, Step::credits, 0, 1), "Undoing “Genres”: 0 of 1 writer credit");
    EXPECT_EQ(text(3, Step::files, 2, 1'200), "Undoing “Genres”: 2 of 1,200 files");
    // While waiting for the catalogue, the counts are left out.
    EXPECT_EQ(text(3, Step::waitingForCatalog, 2, 3),
              "Undoing “Genres”: Waiting for another program to finish with the catalog…");
}

}  // namespace
}  // namespace batchui
