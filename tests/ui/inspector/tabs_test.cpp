// The inspector's own tabs: Overview, Publishing & ©, Credits & Splits and Lyrics & Notes.
#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include "store/store_change.h"
#include "support/field_view.h"
#include "ui/inspector/credit_editor.h"
#include "ui/inspector/credits_tab.h"
#include "ui/inspector/lyrics_tab.h"
#include "ui/inspector/overview_tab.h"
#include "ui/inspector/publishing_tab.h"
#include "ui/inspector/split_meter.h"
#include "ui/kit/badges.h"
#include "ui/kit/buttons.h"
#include "ui/kit/editor_sheet.h"
#include "ui/kit/form_fields.h"
#include "ui/library/library_fixture.h"

namespace {

// Fixture that adds one song and selects it before every test, so each tab built from app() opens
// on that song.
class TabsTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        song = addSong("Night Drive");
        selection().setIds({song.id});
    }
    template <class Tab>
    std::unique_ptr<Tab> show(std::unique_ptr<Tab> tab) {
        // Every tab gets a fixed 420 × 1400 size and is shown, so isVisibleTo checks and field
        // widths are measured on a laid-out widget.
        tab->resize(420, 1400);
        tab->show();
        return tab;
    }
    // Types into a field and leaves it, as a user does.
    static void enter(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        // Return ends the edit; enter is used for fields whose value is read when the edit is
        // committed.
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Replaces the text without Return, leaving the value uncommitted in the field; checks that
    // react to each keystroke are seen this way.
    static void type(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    Song song;
};

TEST_F(TabsTest, OverviewCodesAreCheckedAndFormattedOnRequest) {
    auto tab = show(std::make_unique<OverviewTab>(app()));
    CodeField* isrc = tab->isrcField();
    // The format wand is hidden while the field is empty and appears only once the text is valid
    // but not yet in its formatted form.
    EXPECT_FALSE(isrc->formatButton()->isVisibleTo(tab.get()));
    type(isrc->edit(), "usabc2412345");
    EXPECT_EQ(isrc->labeled()->markHelp(), "Valid format");
    ASSERT_TRUE(isrc->formatButton()->isVisibleTo(tab.get()));
    isrc->formatButton()->click();
    // Formatting writes the dashed form into both the draft and the field, after which the wand
    // hides again.
    EXPECT_EQ(draft().song().isrc, "US-ABC-24-12345");
    EXPECT_EQ(isrc->edit()->text(), "US-ABC-24-12345");
    EXPECT_FALSE(isrc->formatButton()->isVisibleTo(tab.get()));

    // Eleven characters are reported as the wrong length, yet the draft still takes the text.
    type(isrc->edit(), "USABC241234");
    EXPECT_EQ(isrc->labeled()->messageText(), "ISRC must be 12 characters (CC-XXX-YY-NNNNN)");
    EXPECT_EQ(draft().song().isrc, "USABC241234");  // stored as typed
    // The barcode field reports a check-digit mismatch for this value.
    type(tab->upcField()->edit(), "123456789013");
    EXPECT_EQ(tab->upcField()->labeled()->messageText(), "Barcode check digit does not match");
}

// At zoom 2 a song's values shown in fields too narrow for them start at their beginning
// ("yn Marr" was shown for "Evelyn Marr"). A value the program writes into the field the
// user is in (the code's canonical form, asked for with the wand) keeps the user's cursor,
// and so does the autosave after it.
TEST_F(TabsTest, FieldsShowTheBeginningOfTheSongsValuesAndKeepTheUsersCursorOnAWriteBack) {
    // At zoom 2 the long values below are expected to be wider than their fields.
    app().ui().setZoom(2.0);
    const Song long_ = addSong("The Complete Midnight Protocol Sessions", [](Song& s) {
        s.artist = "Evelyn Marr and the Distribution Orchestra";
        s.label = "Evelyn Marr Distribution and Publishing";
        s.genre = "Progressive House and Melodic Techno";
    });
    auto tab = show(std::make_unique<OverviewTab>(app()));
    selection().setIds({long_.id});
    // Posted layout requests are delivered so the fields have their final widths before they are
    // measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Only fields whose text is wider than the field are checked, and at least two must exist or
    // the loop would check nothing.
    int narrow = 0;
    for (CadenzoTextField* field : tab->findChildren<CadenzoTextField*>()) {
        if (field->fontMetrics().horizontalAdvance(field->text()) <= field->width()) continue;
        ++narrow;
        EXPECT_EQ(testsupport::firstShownCharacter(*field), 0) << field->text().toStdString();
    }
    EXPECT_GE(narrow, 2) << "no value is wider than its field";

    // The window has to be active for the mouse click to give the field real focus.
    tab->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tab.get()));
    CodeField* isrc = tab->isrcField();
    QLineEdit* edit = isrc->edit();
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
    ASSERT_TRUE(edit->hasFocus());
    QTest::keyClicks(edit, "usabc2412345");
    QTest::keyClick(edit, Qt::Key_Home);
    // The cursor is put two characters in, so the checks after formatting show it was kept rather
    // than moved to the end.
    for (int i = 0; i < 2; ++i) QTest::keyClick(edit, Qt::Key_Right);
    ASSERT_TRUE(isrc->formatButton()->isVisible());
    // The wand is clicked with the mouse; the field must still have focus and the cursor must
    // still be at 2 afterwards.
    QTest::mouseClick(isrc->formatButton(), Qt::LeftButton);
    EXPECT_EQ(edit->text(), "US-ABC-24-12345");
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->cursorPosition(), 2);
    // The autosave stores the formatted ISRC, and the cursor must survive that write-back too.
    waitForAutosave();
    EXPECT_EQ(stored(long_.id).isrc, "US-ABC-24-12345");
    EXPECT_EQ(edit->cursorPosition(), 2);
}

TEST_F(TabsTest, OverviewKeyEnergyAndNumbers) {
    auto tab = show(std::make_unique<OverviewTab>(app()));
    QComboBox* key = tab->keyPicker();
    EXPECT_EQ(key->currentText(), "Unknown");
    // The list holds 25 entries, with Unknown chosen while the song has no key.
    EXPECT_EQ(key->count(), 25);
    EXPECT_FALSE(tab->mixesRow()->isVisibleTo(tab.get()));
    key->setCurrentIndex(key->findData("A minor"));
    // setCurrentIndex does not emit activated, so the signal is emitted as a user's choice would;
    // the draft then takes the key and the mixes row appears.
    emit key->activated(key->currentIndex());
    EXPECT_EQ(draft().song().musicalKey, "A minor");
    EXPECT_TRUE(tab->mixesRow()->isVisibleTo(tab.get()));
    const QList<CamelotBadge*> badges = tab->mixesRow()->findChildren<CamelotBadge*>();
    ASSERT_EQ(badges.size(), 4);
    // Four Camelot badges are shown for A minor, the first being its own code.
    EXPECT_EQ(badges.front()->code(), "8A");
    // A key stored in another form stays listed, last, and chosen.
    draft().edit([](Song& s) { s.musicalKey = "somewhere in A"; });
    // A key text outside the list is appended as a 26th entry and chosen, so the stored value is
    // kept rather than replaced.
    EXPECT_EQ(key->count(), 26);
    EXPECT_EQ(key->currentIndex(), 25);

    draft().edit([](Song& s) { s.energy = 0; });
    EXPECT_EQ(tab->energyField()->caption()->text(), "Energy · 0 of 10");
    EXPECT_EQ(draft().song().energy, 0);  // unchanged until the slider moves
    // Moving the slider writes its value straight into the draft.
    tab->energySlider()->setValue(7);
    EXPECT_EQ(draft().song().energy, 7);

    enter(tab->bpmField(), "128");
    EXPECT_EQ(draft().song().bpm, 128);
    // Each of these is refused: the draft keeps 128, and the field is put back to 128 instead of
    // showing the typed text.
    for (const char* unreadable : {"inf", "nan", "1e999", "fast"}) {
        enter(tab->bpmField(), unreadable);
        EXPECT_EQ(draft().song().bpm, 128) << unreadable;
        EXPECT_EQ(tab->bpmField()->text(), "128");
    }
    // Read as minutes and seconds: 3 × 60 + 25 = 205.
    enter(tab->durationField(), "3:25");
    EXPECT_EQ(draft().song().duration, 205);
    // An unreadable duration clears the value, unlike BPM: the draft gets 0 and the field is
    // emptied.
    enter(tab->durationField(), "1e999");
    EXPECT_EQ(draft().song().duration, 0);
    EXPECT_EQ(tab->durationField()->text(), "");
    // The distributor status list starts with an empty entry.
    EXPECT_EQ(tab->distributorStatusPicker()->entries().front(), "");
}

TEST_F(TabsTest, OverviewListsTheReleasesOfTheSong) {
    auto tab = show(std::make_unique<OverviewTab>(app()));
    // Collects the label texts first and the button texts after them.
    const auto texts = [&] {
        QStringList out;
        for (QLabel* label : tab->releasesBox()->findChildren<QLabel*>()) out << label->text();
        for (QAbstractButton* b : tab->releasesBox()->findChildren<QAbstractButton*>()) out << b->text();
        return out;
    };
    EXPECT_EQ(texts(), QStringList({"Not on any release yet — add it from the Releases screen or the song's "
                                    "right-click menu."}));
    Release single = *store().newRelease();
    single.title = "Night Drive";
    single.type = "Single";
    store().save(single);
    // Adding the track updates the box while the tab stays open.
    store().addTrack(song.id, single.id);
    EXPECT_EQ(texts(), QStringList({"Single: Night Drive"}));
    // The release's button switches to the releases section with that release selected, and the
    // song selection is left as it was.
    tab->releasesBox()->findChild<QAbstractButton*>()->click();
    EXPECT_EQ(state().section(), AppSection::releases);
    EXPECT_EQ(state().selectedReleaseID(), single.id);
    EXPECT_EQ(selection().ids(), QSet<QString>{song.id});
}

TEST_F(TabsTest, PublishingChecksAndTheWritersOverview) {
    auto tab = show(std::make_unique<PublishingTab>(app()));
    type(tab->iswcField()->edit(), "t1234567894");
    EXPECT_EQ(tab->iswcField()->labeled()->markHelp(), "Valid format");
    tab->iswcField()->formatButton()->click();
    EXPECT_EQ(draft().song().iswc, "T-123.456.789-4");
    // The same digits with another last digit: the message names the check digit expected.
    type(tab->iswcField()->edit(), "t1234567890");
    EXPECT_EQ(tab->iswcField()->labeled()->messageText(), "ISWC check digit should be 4");

    // Each row gives a registration text typed into a field and the message expected; accepted
    // rows show the prefix read in any case, with or without a space.
    const struct {
        CodeField* field;
        QString text;
        QString message;  // empty: valid
    } registrations[] = {
        {tab->srField(), "SRU 1234", ""},
        {tab->srField(), "sr0000123456", ""},
        {tab->srField(), "SR", "Expected SR or SRU followed by digits (e.g. SR 0000123456)"},
        {tab->srField(), "SRX12", "Expected SR or SRU followed by digits (e.g. SR 0000123456)"},
        {tab->paField(), "PA 1", ""},
        {tab->paField(), "PX 1", "Expected PA or PAU followed by digits (e.g. PA 0000123456)"},
    };
    for (const auto& r : registrations) {
        type(r.field->edit(), r.text);
        EXPECT_EQ(r.field->labeled()->messageText(), r.message) << qPrintable(r.text);
    }

    // Label texts come before pill texts, so the expected list has all labels first and the pills
    // last.
    const auto rowTexts = [&] {
        QStringList out;
        for (QLabel* label : tab->writersBox()->findChildren<QLabel*>()) out << label->text();
        for (Pill* pill : tab->writersBox()->findChildren<Pill*>()) out << "pill:" + pill->text();
        return out;
    };
    EXPECT_EQ(rowTexts(), QStringList({"Add writers in Credits & Splits to see their PRO and IPI details here."}));
    // Ana gets an empty PRO and no IPI, Lee a PRO of "None" and an IPI.
    Credit ana = addCredit(song.id, "Ana", "Writer", 50);
    ana.pro = "";
    store().save(ana);
    Credit lee = addCredit(song.id, "Lee", "Composer", 33.333);
    lee.pro = "None";
    lee.ipi = "00123456789";
    store().save(lee);
    // A producer gets no writer row; splits show two decimals, a missing IPI is named, an empty
    // PRO gets a "No PRO" pill and "None" shows as is.
    addCredit(song.id, "Max", "Producer");
    EXPECT_EQ(rowTexts(), QStringList({"Ana", "50%", "IPI missing", "Lee", "33.33%", "IPI 00123456789", "pill:No PRO",
                                       "pill:None"}));

    tab->officeButton()->click();
    EXPECT_EQ(services().urls, QList<QUrl>{PublishingTab::copyrightOfficeUrl()});
}

TEST_F(TabsTest, CreditsSplitEvenlyAddEditAndRemove) {
    auto tab = show(std::make_unique<CreditsTab>(app(), song.id));
    EXPECT_EQ(tab->meter()->statusText(), "No writers");
    EXPECT_FALSE(tab->splitEvenlyButton()->isVisibleTo(tab.get()));
    // Three writers at 10 each and one producer, who is listed among the contributors.
    for (const char* name : {"Ana", "Lee", "Kai"}) addCredit(song.id, name, "Writer", 10);
    addCredit(song.id, "Max", "Producer");
    EXPECT_EQ(tab->writerRows().size(), 3);
    EXPECT_EQ(tab->contributorRows().size(), 1);
    ASSERT_TRUE(tab->splitEvenlyButton()->isVisibleTo(tab.get()));

    // Splitting writes every writer in a single store edit, so changed fires once.
    QSignalSpy changes(&store(), &CatalogStore::changed);
    tab->splitEvenlyButton()->click();
    EXPECT_EQ(changes.count(), 1);  // one transaction
    const QList<Credit> writers = store().writersFor(song.id);
    // 100 / 3 rounds to 33.33 each, leaving 0.01 that goes to the first writer: 33.34 + 33.33 +
    // 33.33 = 100.
    EXPECT_DOUBLE_EQ(writers[0].split, 33.34);
    EXPECT_DOUBLE_EQ(writers[1].split, 33.33);
    EXPECT_EQ(tab->meter()->statusText(), "100% — ready to register");

    // "Add Writer" starts with what is left; its sheet is an "Add Credit" sheet.
    Credit shrunk = writers[0];
    // The writers now total 0.01 + 33.33 + 33.33 = 66.67, so a new writer starts with the 33.33
    // that is left.
    shrunk.split = 0.01;
    store().save(shrunk);
    tab->addWriterButton()->click();
    auto* editor = tab->findChild<CreditEditor*>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->title(), "Add Credit");
    EXPECT_NEAR(editor->credit().split, 33.33, 1e-9);
    EXPECT_EQ(editor->credit().pro, "BMI");
    // Four credits already exist, and the new one takes sortIndex 4.
    EXPECT_EQ(editor->credit().sortIndex, 4);
    EXPECT_FALSE(editor->canSave());
    // A name of only spaces is refused, while a name with surrounding spaces is allowed and stored
    // untrimmed.
    type(editor->nameField(), "   ");
    EXPECT_FALSE(editor->canSave());
    type(editor->nameField(), " Noa ");
    EXPECT_TRUE(editor->canSave());
    // An unreadable share leaves the credit's split and the field's text as they were.
    enter(editor->shareField(), "1e999");
    EXPECT_NEAR(editor->credit().split, 33.33, 1e-9);  // unreadable: unchanged
    EXPECT_EQ(editor->shareField()->text(), "33.33");
    // The share is still uncommitted when Save is clicked, and 25 is what gets stored.
    type(editor->shareField(), "25");  // still in the field when Save is clicked
    editor->saveButton()->click();
    // The editor is deleted later, so deferred deletes are run before the store and the children
    // are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(store().writersFor(song.id).back().name, " Noa ");  // as typed
    EXPECT_EQ(store().writersFor(song.id).back().split, 25);

    // Add Credit starts as a Producer with PRO "None" and hides the writer rows until a writer
    // role such as Lyricist is picked.
    tab->addCreditButton()->click();
    editor = tab->findChild<CreditEditor*>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->credit().role, "Producer");
    EXPECT_EQ(editor->credit().pro, "None");
    EXPECT_FALSE(editor->writerRowsShown());
    emit editor->rolePicker()->selectionEdited("Lyricist");
    EXPECT_TRUE(editor->writerRowsShown());
    // The count is taken before cancelling to show that cancel stores nothing.
    const qsizetype before = store().creditsFor(song.id).size();
    editor->cancelButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(tab->findChild<CreditEditor*>());
    EXPECT_EQ(store().creditsFor(song.id).size(), before);

    const Credit max = tab->contributorRows().front()->credit();
    services().expectConfirm("Remove Max?", false);
    // Removal asks first; a declined question leaves the credit count unchanged.
    tab->remove(max);
    EXPECT_EQ(store().creditsFor(song.id).size(), before);
    services().expectConfirm("Remove Max?", true);
    tab->remove(max);
    EXPECT_EQ(store().creditsFor(song.id).size(), before - 1);
}

TEST_F(TabsTest, LyricsCountFollowsTheLyricsOnly) {
    auto tab = show(std::make_unique<LyricsTab>(app()));
    EXPECT_EQ(tab->counter()->text(), "0 words · 0 lines");
    tab->lyricsEdit()->setFocus();
    QTest::keyClicks(tab->lyricsEdit(), "Hello world");
    QTest::keyClick(tab->lyricsEdit(), Qt::Key_Return);
    // A no-break space still separates two words, giving 4 words over 2 lines.
    QTest::keyClicks(tab->lyricsEdit(), "again\u00A0now");
    EXPECT_EQ(draft().song().lyrics, "Hello world\nagain\u00A0now");
    EXPECT_EQ(tab->counter()->text(), "4 words · 2 lines");
    // Text typed into the notes goes to the draft's notes and leaves the counter as it was.
    QTest::keyClicks(tab->notesEdit(), "many more words here");
    EXPECT_EQ(tab->counter()->text(), "4 words · 2 lines");
    EXPECT_EQ(draft().song().notes, "many more words here");
}

}  // namespace

namespace {

TEST_F(TabsTest, TheEditorSheetSizeAndKeys) {
    EditorSheet sheet(QStringLiteral("Edit Credit"));
    EXPECT_EQ(sheet.size(), QSize(600, 470));  // the 1920 × 1080 test screen has room
    // Zoom 2 makes the width 1200, while the height is capped at 94% of the 1080-pixel screen.
    app().ui().setZoom(2.0);
    EXPECT_EQ(sheet.width(), 1200);
    EXPECT_LE(sheet.height(), int(1080 * 0.94));  // capped to the screen
    app().ui().setZoom(1.0);

    QSignalSpy saves(&sheet, &EditorSheet::saveRequested);
    QSignalSpy cancels(&sheet, &EditorSheet::cancelRequested);
    sheet.setCanSave(false);
    // With saving disabled Return emits nothing, while Escape still cancels; once saving is
    // enabled, Return saves.
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_EQ(saves.count(), 0);
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_EQ(cancels.count(), 1);
    sheet.setCanSave(true);
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_EQ(saves.count(), 1);
}

TEST_F(TabsTest, AnEditorSheetGrowsToShowItsWholeFormUpToTheScreen) {
    // Builds a sheet with the given number of 50-pixel fields, opens it and lets it settle before
    // it is measured.
    const auto sheetWith = [](int fields) {
        auto sheet = std::make_unique<EditorSheet>(QStringLiteral("Edit Deal"));
        for (int i = 0; i < fields; ++i) {
            auto* field = new QWidget;
            field->setFixedHeight(50);
            sheet->form()->add(field);
        }
        sheet->open();
        settle();
        return sheet;
    };
    const auto fullyShown = [](EditorSheet& sheet) {
        // The widget is taken at count − 2 because the last layout item is not one of the added
        // fields; a field counts as fully shown when its visible region covers its whole rect.
        QWidget* last = sheet.form()->box()->itemAt(sheet.form()->box()->count() - 2)->widget();
        return last->visibleRegion().boundingRect() == last->rect();
    };
    const auto tall = sheetWith(9);  // 9 × 50 + spacing: more than 470 leaves for the form
    EXPECT_GT(tall->height(), 470);
    EXPECT_EQ(tall->width(), 600);
    EXPECT_TRUE(fullyShown(*tall));
    // Thirty fields cannot fit, so the height stops at 94% of 1080 and the last field is cut off.
    const auto huge = sheetWith(30);
    EXPECT_EQ(huge->height(), int(1080 * 0.94));  // then it scrolls
    EXPECT_FALSE(fullyShown(*huge));
}

}  // namespace
