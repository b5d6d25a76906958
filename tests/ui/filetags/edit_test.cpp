// Editing in the Tags view on real files: the field cells, the toolbar's enabled states, the
// custom and Broadcast WAV sections, the artwork row, and the catalogue and template fills.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QMenu>

#include "app/core/app_state.h"
#include "app/core/inspector_draft.h"
#include "app/core/song_selection.h"
#include "batch/batch_preset.h"
#include "store/catalog_store.h"
#include "ui/filetags/artwork_row.h"
#include "ui/filetags/custom_fields_section.h"
#include "ui/filetags/file_tags_widgets.h"
#include "ui/filetags/file_writes.h"
#include "ui/filetags/filetags_fixture.h"
#include "ui/filetags/tag_field_cell.h"
#include "ui/filetags/tags_toolbar.h"
#include "ui/filetags/tags_view.h"
#include "ui/kit/buttons.h"
#include "ui/kit/form_fields.h"

namespace {

// Types into a line edit as the user would (each keystroke announced).
void type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

QStringList visibleTexts(const QList<TextButton*>& buttons) {
    QStringList out;
    for (TextButton* button : buttons)
        if (button->isVisibleTo(button->window())) out << button->text();
    return out;
}

}  // namespace

TEST_F(FileTagsTest, FieldCellsShowAndKeepPendingValues) {
    FIXTURE(master, mp3("master.mp3"));  // title, artist and album set, no comment
    const Song song = addSong(QStringLiteral("Rain"));
    link(song.id, master);
    auto tab = openTab(song.id);
    TagsView* view = tab->tagsView();
    ASSERT_EQ(view->cells().size(), 21);
    TagFieldCell* title = view->cell(TagKey::title);
    TagFieldCell* comment = view->cell(TagKey::comment);
    EXPECT_EQ(title->valueText()->text(), QStringLiteral("Old title"));
    EXPECT_FALSE(title->badge()->isVisible());
    EXPECT_EQ(comment->valueText()->text(), QStringLiteral("—"));
    EXPECT_EQ(comment->badge()->text(), QStringLiteral("EMPTY"));
    EXPECT_FALSE(title->lineEdit()->isVisible());
    EXPECT_FALSE(title->removeButton()->isVisible());

    view->toolbar()->editButton()->click();
    ASSERT_TRUE(title->lineEdit()->isVisible());
    // The same title again: nothing pending; one blank more: changed, outlined.
    type(title->lineEdit(), QStringLiteral("Old title"));
    EXPECT_TRUE(tab->session().edits().isEmpty());
    QTest::keyClick(title->lineEdit(), Qt::Key_Space);
    EXPECT_EQ(tab->session().edits().fields.at(TagKey::title), QStringLiteral("Old title "));
    EXPECT_EQ(title->badge()->text(), QStringLiteral("CHANGED"));
    EXPECT_TRUE(title->outline()->isActive());
    EXPECT_EQ(title->lineEdit()->cursorPosition(), 10);  // the field being typed in keeps its cursor

    // Emptied: removal, and the button brings the file's value back.
    type(title->lineEdit(), QString());
    EXPECT_EQ(title->badge()->text(), QStringLiteral("WILL BE REMOVED"));
    EXPECT_EQ(title->removeButton()->symbol(), QStringLiteral("arrow.uturn.backward"));
    EXPECT_EQ(title->removeButton()->toolTip(), QStringLiteral("Keep this field"));
    title->removeButton()->click();
    EXPECT_EQ(title->lineEdit()->text(), QStringLiteral("Old title"));
    EXPECT_FALSE(title->badge()->isVisible());
    EXPECT_FALSE(title->outline()->isActive());
    title->removeButton()->click();  // "minus.circle": the removal again
    EXPECT_EQ(title->lineEdit()->text(), QString());
    EXPECT_EQ(tab->session().edits().fields.at(TagKey::title), QString());

    // A multi-line field, zoom-sized: at least 110 points for the lyrics, 54 for a comment.
    EXPECT_FALSE(comment->removeButton()->isVisible());
    comment->textWell()->edit()->setPlainText(QStringLiteral("line one\nline two"));
    EXPECT_EQ(tab->session().edits().fields.at(TagKey::comment), QStringLiteral("line one\nline two"));
    EXPECT_TRUE(comment->textWell()->isPending());
    EXPECT_GE(view->cell(TagKey::lyrics)->textWell()->height(), 110);
    app().ui().setZoom(2.0);
    settle();
    EXPECT_GE(view->cell(TagKey::lyrics)->textWell()->height(), 220);
    EXPECT_GE(comment->textWell()->height(), 108);

    // Outside editing the cells show the pending values with their badges; "Cancel" drops them.
    tab->session().setEditing(false);
    EXPECT_EQ(comment->valueText()->text(), QStringLiteral("line one\nline two"));
    EXPECT_EQ(comment->badge()->text(), QStringLiteral("CHANGED"));
    tab->session().setEditing(true);
    view->toolbar()->cancelButton()->click();
    EXPECT_TRUE(tab->session().edits().isEmpty());
    EXPECT_FALSE(tab->session().editing());
    EXPECT_EQ(title->valueText()->text(), QStringLiteral("Old title"));
    EXPECT_EQ(comment->badge()->text(), QStringLiteral("EMPTY"));
}

TEST_F(FileTagsTest, ANarrowCellElidesItsCaptionAndKeepsTheStateWordWhole) {
    FIXTURE(master, mp3("master.mp3"));  // no composer
    const Song song = addSong(QStringLiteral("Rain"));
    link(song.id, master);
    auto tab = openTab(song.id);
    for (double zoom : {1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        app().ui().setZoom(zoom);
        TagFieldCell composer(tab->session(), TagKey::composer);
        ASSERT_EQ(composer.badge()->text(), QStringLiteral("EMPTY"));
        // Narrower than caption, state word and button side by side.
        composer.resize(composer.label()->sizeHint().width(), composer.sizeHint().height());
        composer.show();
        settle();
        EXPECT_FALSE(composer.badge()->isCut());
        EXPECT_GE(composer.badge()->width(), composer.badge()->sizeHint().width());
        EXPECT_LT(composer.label()->width(), composer.label()->sizeHint().width());  // elided
        EXPECT_LE(composer.label()->geometry().right(), composer.badge()->geometry().left());
        EXPECT_LE(composer.removeButton()->geometry().right(), composer.width());
    }
}

TEST_F(FileTagsTest, ToolbarEnabledStates) {
    FIXTURE(master, flac("master.flac"));
    const Song song = addSong(QStringLiteral("Rain"));
    link(song.id, master);
    auto tab = openTab(song.id);
    FileTagsSession& session = tab->session();
    TagsToolbar* toolbar = tab->tagsView()->toolbar();
    EXPECT_TRUE(toolbar->stripButton()->isEnabled());
    toolbar->editButton()->click();
    EXPECT_FALSE(toolbar->editButton()->isVisible());
    EXPECT_FALSE(toolbar->writeButton()->isEnabled());  // nothing pending
    toolbar->stripFirst()->click();
    EXPECT_TRUE(session.edits().stripAll);
    EXPECT_TRUE(toolbar->writeButton()->isEnabled());
    EXPECT_TRUE(tab->tagsView()->stripNotice()->isVisible());
    toolbar->stripFirst()->click();
    EXPECT_FALSE(toolbar->writeButton()->isEnabled());
    session.setArtwork(ArtworkChange::remove());
    EXPECT_TRUE(toolbar->writeButton()->isEnabled());
    tab->tagsView()->artworkRow()->keepButton()->click();
    EXPECT_FALSE(toolbar->writeButton()->isEnabled());

    // While the file is being written (by this tab or another), nothing else writes it.
    session.changeEdits([](PendingEdits& e) { e.fields[TagKey::genre] = QStringLiteral("Ambient"); });
    EXPECT_TRUE(toolbar->writeButton()->isEnabled());
    FileWrites::of(app()).begin(master);
    EXPECT_FALSE(toolbar->writeButton()->isEnabled());
    EXPECT_TRUE(toolbar->spinner()->isVisible());
    session.previewPending();
    EXPECT_FALSE(session.preview());
    FileWrites::of(app()).end(master);
    EXPECT_TRUE(toolbar->writeButton()->isEnabled());
    EXPECT_FALSE(toolbar->spinner()->isVisible());
}

TEST_F(FileTagsTest, CustomAndBroadcastWavSections) {
    FIXTURE(master, wav("master.wav", {.id3Chunk = false}));  // bext, INFO and iXML; no custom fields
    const Song song = addSong(QStringLiteral("Rain"));
    link(song.id, master);
    auto tab = openTab(song.id);
    FileTagsSession& session = tab->session();
    CustomFieldsSection* custom = tab->tagsView()->customSection();
    EXPECT_TRUE(custom->note()->isVisible());
    EXPECT_FALSE(custom->addRow()->isVisible());
    session.setEditing(true);
    ASSERT_TRUE(custom->addRow()->isVisible());

    // Added with blanks around the name; the add row empties.
    type(custom->nameField(), QStringLiteral("  CATALOG  "));
    type(custom->valueField(), QStringLiteral("VRX-031"));
    custom->addButton()->click();
    EXPECT_EQ(session.edits().custom, (std::map<QString, QString>{{"CATALOG", "VRX-031"}}));
    EXPECT_TRUE(custom->nameField()->text().isEmpty());
    EXPECT_FALSE(custom->note()->isVisible());
    // An empty value adds nothing and keeps what was typed.
    type(custom->nameField(), QStringLiteral("MOOD"));
    custom->addButton()->click();
    EXPECT_EQ(custom->nameField()->text(), QStringLiteral("MOOD"));
    session.changeEdits([](PendingEdits& e) { e.custom[QStringLiteral("alpha")] = QStringLiteral("1"); });
    EXPECT_EQ(custom->newNames(), (QStringList{"CATALOG", "alpha"}));
    // The "NEW" rows stay outside editing, and their button drops them there too.
    session.setEditing(false);
    ASSERT_TRUE(custom->newRow(QStringLiteral("CATALOG")));
    custom->newRow(QStringLiteral("CATALOG"))->findChild<IconButton*>()->click();
    EXPECT_EQ(custom->newNames(), QStringList{"alpha"});

    // Broadcast WAV: the five text fields, then the read-only fields that have a value.
    QStringList keys;
    for (const BextSection::Row& row : tab->tagsView()->bextSection()->rows()) keys << row.key;
    EXPECT_EQ(keys, (QStringList{"Description", "Originator", "OriginatorReference", "OriginationDate",
                                 "OriginationTime", "TimeReference", "Version", "CodingHistory"}));
    const BextSection::Row description = tab->tagsView()->bextSection()->rows().first();
    EXPECT_EQ(description.value->text(), QStringLiteral("Description"));
    EXPECT_EQ(tab->tagsView()->bextSection()->rows()[2].value->text(), QStringLiteral("—"));
    session.setEditing(true);
    ASSERT_TRUE(description.edit->isVisible());
    description.edit->setFocus();
    description.edit->selectAll();
    description.edit->insert(QString(300, QLatin1Char('x')));  // longer than the chunk holds: the writer cuts it
    EXPECT_EQ(session.edits().bext.at(QStringLiteral("Description")).size(), 300);
    type(description.edit, QStringLiteral("Description"));
    EXPECT_TRUE(session.edits().bext.empty());
    EXPECT_FALSE(tab->tagsView()->bextSection()->rows()[5].edit);  // the time reference is read-only

    // Files without a bext chunk have no such section.
    FIXTURE(plain, mp3("plain.mp3"));
    session.setPath(plain);
    settle();
    EXPECT_FALSE(tab->tagsView()->bextSection()->isVisible());
}

TEST_F(FileTagsTest, ArtworkRowChoices) {
    FIXTURE(master, flac("master.flac"));  // a front and a back cover
    QFile::remove(folder() + "/cover.png");
    QFile png(folder() + "/cover.png");
    ASSERT_TRUE(png.open(QIODevice::WriteOnly));
    png.write(writertest::pngImage(300, 200));
    png.close();
    const Song song = addSong(QStringLiteral("Rain"));
    link(song.id, master);
    auto tab = openTab(song.id);
    FileTagsSession& session = tab->session();
    ArtworkRow* row = tab->tagsView()->artworkRow();
    ASSERT_EQ(row->pictures().size(), 2);
    EXPECT_FALSE(row->pictures().first()->image().isNull());  // decoded off the main thread
    EXPECT_EQ(row->pictures().first()->pixelSize(), 128);
    EXPECT_TRUE(row->pictures().first()->toolTip().startsWith(QStringLiteral("16×16 px · ")));
    EXPECT_FALSE(row->noArtwork()->isVisible());
    EXPECT_FALSE(row->replaceButton()->isVisible());

    session.setEditing(true);
    EXPECT_EQ(visibleTexts({row->replaceButton(), row->songArtworkButton(), row->removeButton(), row->keepButton()}),
              (QStringList{"Replace Artwork…", "Remove Artwork"}));
    row->removeButton()->click();
    EXPECT_TRUE(row->pictures().first()->dimmed());
    EXPECT_TRUE(row->keepButton()->isVisible());

    services().expectOpen(QStringLiteral("Choose a JPEG or PNG cover (3000×3000 is the usual size)"),
                          folder() + "/cover.png");
    row->replaceButton()->click();
    settle();
    ASSERT_EQ(session.edits().artwork.kind, ArtworkChange::Kind::Replace);
    EXPECT_EQ(session.edits().artwork.mime, QStringLiteral("image/png"));
    EXPECT_TRUE(row->newCover()->isVisible());
    EXPECT_FALSE(row->newCover()->image().isNull());
    EXPECT_TRUE(row->newCover()->toolTip().startsWith(QStringLiteral("300×200 px · ")));
    EXPECT_TRUE(row->pictures().first()->dimmed());

    // The song's own artwork: offered once the draft names a file; a file that is gone beeps.
    app().selection().setIds({song.id});
    app().draft().edit([&](Song& s) { s.artworkPath = folder() + "/gone.jpg"; });
    EXPECT_TRUE(row->songArtworkButton()->isVisible());
    const ArtworkChange before = session.edits().artwork;
    row->songArtworkButton()->click();
    settle();
    EXPECT_EQ(services().beeps, 1);
    EXPECT_EQ(session.edits().artwork, before);
    row->keepButton()->click();
    EXPECT_FALSE(row->newCover()->isVisible());
    EXPECT_FALSE(row->pictures().first()->dimmed());
}

TEST_F(FileTagsTest, FillsFromTheCatalogAndFromTemplatesAgainstTheShownFile) {
    FIXTURE(master, mp3("master.mp3"));
    FIXTURE(mix, mp3("mix.mp3", {.tag = writertest::Mp3Tag::None}));
    const Song song = addSong(QStringLiteral("Old title"), [](Song& s) {
        s.genre = QStringLiteral("Ambient");
        s.catalogNumber = QStringLiteral("VRX-9");
    });
    link(song.id, master);
    link(song.id, mix, QStringLiteral("Mix"));
    auto tab = openTab(song.id);
    FileTagsSession& session = tab->session();
    session.setEditing(true);
    TagsToolbar* toolbar = tab->tagsView()->toolbar();
    QList<QAction*> actions = toolbar->fillMenu()->actions();
    ASSERT_GE(actions.size(), 2);
    EXPECT_EQ(actions.first()->text(), QStringLiteral("Fill from Catalog (this song)"));
    EXPECT_TRUE(actions[1]->isSeparator());
    actions.first()->trigger();
    EXPECT_FALSE(session.edits().fields.count(TagKey::title));  // the file has this title already
    EXPECT_EQ(session.edits().fields.at(TagKey::genre), QStringLiteral("Ambient"));
    EXPECT_EQ(session.edits().custom.at(QStringLiteral("CATALOGNUMBER")), QStringLiteral("VRX-9"));

    // A preset saved meanwhile shows in the menu when it opens.
    BatchPreset preset;
    preset.name = QStringLiteral("Label 2026");
    preset.values[QStringLiteral("album")] = QStringLiteral("Old album");  // the master has it, the mix not
    preset.values[QStringLiteral("copyright")] = QStringLiteral("© 2026 Vorlix");
    preset.custom[QStringLiteral("LABELCODE")] = QStringLiteral("LC 1");
    preset.toCatalog = true;
    BatchPresets::save({preset});
    toolbar->buildFillMenu();
    actions = toolbar->fillMenu()->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions.last()->text(), QStringLiteral("Template: Label 2026"));

    // Planned against the mix shown, not the master: the album is new to the mix.
    session.setPath(mix);
    settle();
    session.setEditing(true);
    actions.last()->trigger();
    EXPECT_EQ(session.edits().fields.at(TagKey::album), QStringLiteral("Old album"));
    EXPECT_EQ(session.edits().fields.at(TagKey::copyright), QStringLiteral("© 2026 Vorlix"));
    EXPECT_EQ(session.edits().custom.at(QStringLiteral("LABELCODE")), QStringLiteral("LC 1"));
    EXPECT_EQ(store().song(song.id)->copyrightLine, QString());  // a template never touches the catalogue
}

TEST_F(FileTagsTest, CopyTagsToOtherSongsSeedsTheBatchEditor) {
    FIXTURE(master, mp3("master.mp3"));
    const Song song = addSong(QStringLiteral("Rain"));
    const Song other = addSong(QStringLiteral("Snow"));
    link(song.id, master);
    auto tab = openTab(song.id);
    app().state().setSelectedSongIDs({song.id, other.id});
    tab->tagsView()->toolbar()->copyButton()->click();
    ASSERT_TRUE(app().state().batchSeed());
    EXPECT_EQ(app().state().batchSeed()->name, QStringLiteral("Copied from master.mp3"));
    EXPECT_EQ(app().state().batchSeed()->values.at(QStringLiteral("artist")), QStringLiteral("Old artist"));
    EXPECT_EQ(app().state().batchSeed()->custom.at(QStringLiteral("MOOD")), QStringLiteral("calm"));
    EXPECT_TRUE(app().state().showBatchEdit());
    EXPECT_EQ(app().state().batchSongIDs(), QSet<QString>{other.id});

    // With only this song selected, the editor opens on the selection.
    app().state().setShowBatchEdit(false);
    app().state().setSelectedSongIDs({song.id});
    tab->tagsView()->toolbar()->copyButton()->click();
    EXPECT_EQ(app().state().batchSongIDs(), QSet<QString>{song.id});
}
