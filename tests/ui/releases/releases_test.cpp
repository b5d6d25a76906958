/*
 * Tests for the releases screen: the card list's search and order, the editor's saving and layout,
 * its tracklist rows, the song picker sheet and the screen that joins them. Each test builds a
 * catalogue through the ScreensTest fixture's addRelease, addSong and addTrack helpers, then reads
 * results back from store() or from the widgets. cardTitles runs the same ReleaseRows search and
 * rebuild the list uses, so list tests need no widget. Editor tests go through editorFor, which
 * shows and settles the editor before any interaction. Tests that change the zoom set it back to 1
 * at their end.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <memory>

#include "model/code_check.h"
#include "support/field_view.h"
#include "support/screens_fixture.h"
#include "ui/kit/buttons.h"
#include "ui/kit/form_fields.h"
#include "ui/releases/releases_cards.h"
#include "ui/releases/releases_editor.h"
#include "ui/releases/releases_list.h"
#include "ui/releases/releases_picker.h"
#include "ui/releases/releases_screen.h"
#include "ui/releases/releases_tracklist.h"

namespace {

// The titles of the cards the list shows for a search, in order.
QStringList cardTitles(const CatalogReader& catalog, const QString& search) {
    // The search must be set before rebuild, which fills shownIds from the catalogue in display
    // order; each shown id is then looked up again in the catalogue and dereferenced.
    ReleaseRows rows;
    rows.setSearch(search);
    rows.rebuild(catalog);
    QStringList out;
    // ReleasesList::card is called directly, so the titles are exactly what a card would show,
    // including fallbacks such as "Untitled release".
    for (const QString& id : rows.shownIds()) out.append(ReleasesList::card(catalog, *catalog.release(id)).title);
    return out;
}

// The time is fixed at 12:00, so two calls with the same day give equal dates; the ordering test
// relies on day(2020, 1, 1) twice producing a tie.
Date day(int year, int month, int d) { return Date::fromQDateTime(QDateTime(QDate(year, month, d), QTime(12, 0))); }

// Adds editor helpers to the shared screens fixture; store(), services(), app() and settle() come
// from ScreensTest.
class ReleasesTest : public ScreensTest {
protected:
    // The editor is owned by the returned pointer and is shown at 900 by 900, then settled so
    // layout and pending events are done before the test looks at any widget.
    std::unique_ptr<ReleaseEditor> editorFor(const QString& id) {
        auto editor = std::make_unique<ReleaseEditor>(app(), id);
        editor->resize(900, 900);
        editor->show();
        settle();
        return editor;
    }
    // Each entry is the row's number text, a space and its title text, for example "1 B", so a
    // check covers both renumbering and order.
    QStringList trackTitles(const ReleaseEditor& editor) {
        QStringList out;
        for (ReleaseTrackRow* row : editor.tracks()->rows()) out.append(row->numberText() + u' ' + row->titleText());
        return out;
    }
};

// ---- The list ----

TEST_F(ReleasesTest, ListSearchesItsFiveFieldsInAnyCase) {
    // Label and notes hold words found nowhere else, so a match on them would show up as a wrong
    // hit below.
    addRelease(QStringLiteral("Night Drive"), [](Release& r) {
        r.artist = QStringLiteral("Mara");
        r.upc = QStringLiteral("036000291452");
        r.catalogNumber = QStringLiteral("ZKR021");
        r.type = QStringLiteral("EP");
        r.label = QStringLiteral("Labelonly");
        r.notes = QStringLiteral("notesonly");
    });
    addRelease(QStringLiteral("other"));
    // Title, artist, UPC, catalogue number and type each find the release, whatever the case of
    // the query.
    for (const QString& query : {QStringLiteral("NIGHT"), QStringLiteral("mara"), QStringLiteral("036000291452"),
                                 QStringLiteral("zkr021"), QStringLiteral(" mara"), QStringLiteral("ep")})
        EXPECT_EQ(cardTitles(store(), query), QStringList{QStringLiteral("Night Drive")}) << query.toStdString();
    // A leading space matches only where the word does not start the searched text: " mara" finds
    // the artist above, while " night" finds nothing although the title begins with Night.
    for (const QString& query : {QStringLiteral("labelonly"), QStringLiteral("notesonly"), QStringLiteral(" night")})
        EXPECT_TRUE(cardTitles(store(), query).empty()) << query.toStdString();
    // An empty search shows every release.
    EXPECT_EQ(cardTitles(store(), {}).size(), 2);
}

// Undated releases come first in the order they were added, then dated ones newest first; the two
// releases dated 2020-01-01 keep their insertion order, so "Old" precedes "Old too".
TEST_F(ReleasesTest, UndatedFirstThenNewestStable) {
    addRelease(QStringLiteral("Old"), [](Release& r) { r.releaseDate = day(2020, 1, 1); });
    addRelease(QStringLiteral("Undated A"));
    addRelease(QStringLiteral("New"), [](Release& r) { r.releaseDate = day(2024, 1, 1); });
    addRelease(QStringLiteral("Undated B"));
    addRelease(QStringLiteral("Old too"), [](Release& r) { r.releaseDate = day(2020, 1, 1); });
    EXPECT_EQ(cardTitles(store(), {}),
              (QStringList{QStringLiteral("Undated A"), QStringLiteral("Undated B"), QStringLiteral("New"),
                           QStringLiteral("Old"), QStringLiteral("Old too")}));
}

TEST_F(ReleasesTest, CardsFallBackToTheFirstTracksArtworkAndCountTracks) {
    // The songs are added in the reverse of their track numbers, so the fallback must follow track
    // number, not insertion order: track 1 is "First" with /a.png.
    const Song second = addSong(QStringLiteral("Second"), [](Song& s) { s.artworkPath = QStringLiteral("/b.png"); });
    const Song first = addSong(QStringLiteral("First"), [](Song& s) { s.artworkPath = QStringLiteral("/a.png"); });
    // An empty title, so the card shows "Untitled release".
    const Release plain = addRelease(QString());
    addTrack(plain.id, second.id, 2);
    addTrack(plain.id, first.id, 1);
    const Release own = addRelease(QStringLiteral("Own"), [](Release& r) {
        r.artworkPath = QStringLiteral("/own.png");
        r.status = QStringLiteral("Released");
    });
    addTrack(own.id, first.id, 1);
    const Release empty = addRelease(QStringLiteral("Empty"));

    const ReleaseCardData a = ReleasesList::card(store(), *store().release(plain.id));
    EXPECT_EQ(a.artworkPath, QStringLiteral("/a.png"));
    EXPECT_EQ(a.title, QStringLiteral("Untitled release"));
    // The count is pluralised and followed by " · " and the date; with no release date the text
    // ends in a dash.
    EXPECT_TRUE(a.countDate.startsWith(QStringLiteral("2 tracks · ")));
    EXPECT_TRUE(a.countDate.endsWith(QStringLiteral("—")));
    const ReleaseCardData b = ReleasesList::card(store(), *store().release(own.id));
    EXPECT_EQ(b.artworkPath, QStringLiteral("/own.png"));
    // One track gives the singular "1 track".
    EXPECT_TRUE(b.countDate.startsWith(QStringLiteral("1 track · ")));
    // A status of "Released" sets the card's released flag.
    EXPECT_TRUE(b.released);
    const ReleaseCardData c = ReleasesList::card(store(), *store().release(empty.id));
    // A release with no artwork and no tracks has no artwork path at all.
    EXPECT_EQ(c.artworkPath, QString());
    EXPECT_TRUE(c.countDate.startsWith(QStringLiteral("0 tracks")));
    // The subtitle pluralises the same way: 1 gives "release", 0 gives "releases".
    EXPECT_EQ(ReleasesList::subtitle(1), QStringLiteral("1 release · singles, EPs and albums with full tracklists"));
    EXPECT_TRUE(ReleasesList::subtitle(0).startsWith(QStringLiteral("0 releases")));
}

// ---- The editor ----

TEST_F(ReleasesTest, EditorWritesNothingOnLoadAndOnceForEveryKeystroke) {
    // The spy is attached before the editor is built, so any write made while loading would be
    // counted.
    const Release release = addRelease(QStringLiteral("Ti"));
    QSignalSpy notices(&store(), &CatalogStore::changed);
    auto editor = editorFor(release.id);
    // Queued events are run first, so writes deferred to the event loop are counted too.
    QCoreApplication::processEvents();
    EXPECT_EQ(notices.count(), 0);

    QStringList stored;
    // Each change notice records the title stored at that moment, one entry per write.
    QObject::connect(&store(), &CatalogStore::changed, [&] { stored.append(store().release(release.id)->title); });
    editor->titleField()->setFocus();
    // The cursor goes to the end without selecting, so the keys append to "Ti" instead of
    // replacing it.
    editor->titleField()->end(false);
    QTest::keyClicks(editor->titleField(), QStringLiteral("tle"));
    // Three keys give three writes, each with the full text so far.
    EXPECT_EQ(stored, (QStringList{QStringLiteral("Tit"), QStringLiteral("Titl"), QStringLiteral("Title")}));

    // A type chosen is stored at once.
    editor->typePicker()->combo()->setCurrentText(QStringLiteral("EP"));
    emit editor->typePicker()->combo()->activated(editor->typePicker()->combo()->currentIndex());
    EXPECT_EQ(store().release(release.id)->type, QStringLiteral("EP"));
}

TEST_F(ReleasesTest, AnInvalidUpcIsStoredWithItsWarning) {
    const Release release = addRelease(QStringLiteral("R"));
    auto editor = editorFor(release.id);
    CadenzoTextField* upc = editor->textField(QStringLiteral("UPC / EAN"));
    ASSERT_NE(upc, nullptr);
    // The value is stored even though it fails the check; only the field's status reports the
    // problem.
    QTest::keyClicks(upc, QStringLiteral("036000291453"));  // wrong check digit
    EXPECT_EQ(store().release(release.id)->upc, QStringLiteral("036000291453"));
    // status() is optional; it must hold a value before isProblem is read through it.
    ASSERT_TRUE(editor->upcField()->status().has_value());
    EXPECT_TRUE(editor->upcField()->status()->isProblem());
    EXPECT_EQ(editor->upcField()->messageText(), QStringLiteral("Barcode check digit does not match"));
}

TEST_F(ReleasesTest, EditorFollowsOutsideChangesWithoutOverwritingThem) {
    const Release release = addRelease(QStringLiteral("Title"), [](Release& r) { r.artist = QStringLiteral("Old"); });
    auto editor = editorFor(release.id);
    // The user types into the label; meanwhile the artist changes elsewhere.
    QTest::keyClicks(editor->textField(QStringLiteral("Label")), QStringLiteral("L"));
    Release outside = *store().release(release.id);
    outside.artist = QStringLiteral("New");
    // Saving from outside makes the store send a change notice, which the editor follows by
    // reloading the Artist field.
    store().save(outside);
    EXPECT_EQ(editor->textField(QStringLiteral("Artist"))->text(), QStringLiteral("New"));
    // The next keystroke keeps the outside value.
    QTest::keyClicks(editor->textField(QStringLiteral("Label")), QStringLiteral("x"));
    const Release stored = *store().release(release.id);
    EXPECT_EQ(stored.artist, QStringLiteral("New"));
    EXPECT_EQ(stored.label, QStringLiteral("Lx"));
}

TEST_F(ReleasesTest, TrackRowsMoveRemoveAndSumDurations) {
    const Song a = addSong(QStringLiteral("A"), [](Song& s) {
        s.duration = 60;
        s.version = QStringLiteral("Edit");
        s.isrc = QStringLiteral("USABC2400001");
    });
    const Song b = addSong(QStringLiteral("B"), [](Song& s) { s.duration = 30; });
    // C has no duration and "gone" names no song; neither adds to the total.
    const Song c = addSong(QStringLiteral("C"));
    const Release release = addRelease(QStringLiteral("R"));
    addTrack(release.id, a.id, 1);
    addTrack(release.id, b.id, 2);
    addTrack(release.id, c.id, 3);
    // A track whose song id is not in the store shows as "Missing song".
    addTrack(release.id, QStringLiteral("gone"), 4);
    auto editor = editorFor(release.id);
    // 60 plus 30 seconds gives "1:30"; the count still includes the song without a duration and
    // the missing one.
    EXPECT_EQ(editor->summary()->text(), QStringLiteral("4 tracks · 1:30 total"));
    const auto& rows = editor->tracks()->rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0]->detailText(), QStringLiteral("Edit · USABC2400001"));
    EXPECT_EQ(rows[3]->titleText(), QStringLiteral("Missing song"));
    // The first row cannot move up and the last cannot move down; the others have both buttons.
    EXPECT_FALSE(rows[0]->upButton()->isEnabled());
    EXPECT_TRUE(rows[0]->downButton()->isEnabled());
    EXPECT_FALSE(rows[3]->downButton()->isEnabled());

    // Moving B up swaps it with A and renumbers both; rows is read again below, where rows[1] is
    // now A.
    QTest::mouseClick(rows[1]->upButton(), Qt::LeftButton);
    EXPECT_EQ(trackTitles(*editor), (QStringList{QStringLiteral("1 B"), QStringLiteral("2 A"), QStringLiteral("3 C"),
                                                 QStringLiteral("4 Missing song")}));
    // Removing asks first; a refusal keeps the track.
    services().expectConfirm(QStringLiteral("Remove “A” from the tracklist?"), false);
    QTest::mouseClick(rows[1]->removeButton(), Qt::LeftButton);
    EXPECT_EQ(store().tracksFor(release.id).size(), 4);
    services().expectConfirm(QStringLiteral("Remove “A” from the tracklist?"), true);
    QTest::mouseClick(rows[1]->removeButton(), Qt::LeftButton);
    EXPECT_EQ(trackTitles(*editor),
              (QStringList{QStringLiteral("1 B"), QStringLiteral("2 C"), QStringLiteral("3 Missing song")}));
    // Only B's 30 seconds remain, since A's 60 went with it.
    EXPECT_EQ(editor->summary()->text(), QStringLiteral("3 tracks · 0:30 total"));
}

TEST_F(ReleasesTest, PickedSongsAreAddedInTickOrder) {
    const Song a = addSong(QStringLiteral("A"));
    const Song b = addSong(QStringLiteral("B"));
    const Song c = addSong(QStringLiteral("C"));
    const Song on = addSong(QStringLiteral("On it"));
    const Release release = addRelease(QStringLiteral("R"));
    addTrack(release.id, on.id, 1);
    auto editor = editorFor(release.id);
    editor->openPicker();
    SongPickerSheet* sheet = editor->picker();
    ASSERT_NE(sheet, nullptr);
    // The model offers only songs not yet on the release, so 3 of the 4 are candidates.
    EXPECT_EQ(sheet->model()->rowCount(), 3);  // the song already on it is left out
    // With nothing ticked the sheet cannot save, and the button reads in the singular.
    EXPECT_FALSE(sheet->canSave());
    EXPECT_EQ(sheet->saveButton()->text(), QStringLiteral("Add Song"));
    // Ticking C, A, B numbers them 1, 2, 3 in that order; the button counts the ticks.
    for (const Song& song : {c, a, b}) sheet->model()->toggle(song.id);
    EXPECT_EQ(sheet->saveButton()->text(), QStringLiteral("Add 3 Songs"));
    EXPECT_EQ(sheet->model()->pickNumber(b.id), 3);
    // Unticking A closes the gap, so B moves from 3 to 2.
    sheet->model()->toggle(a.id);
    EXPECT_EQ(sheet->model()->pickNumber(b.id), 2);
    // Ticks survive a filter that hides them.
    QTest::keyClicks(sheet->filter(), QStringLiteral("zzz"));
    EXPECT_EQ(sheet->model()->rowCount(), 0);
    EXPECT_TRUE(sheet->emptyNote()->isVisibleTo(sheet));
    // Saving appends the ticked songs after the existing track, in tick order: C as 2, B as 3.
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    EXPECT_EQ(trackTitles(*editor),
              (QStringList{QStringLiteral("1 On it"), QStringLiteral("2 C"), QStringLiteral("3 B")}));
}

TEST_F(ReleasesTest, PickerFiltersTitleVersionArtistAndSortsStably) {
    // Genre and ISRC are set only here, so matching either would show as a hit below.
    addSong(QStringLiteral("beta"), [](Song& s) {
        s.genre = QStringLiteral("Techno");
        s.isrc = QStringLiteral("USXYZ2400001");
    });
    const Song first = addSong(QStringLiteral("Alpha"), [](Song& s) { s.version = QStringLiteral("Radio Edit"); });
    const Song second = addSong(QStringLiteral("alpha"), [](Song& s) { s.artist = QStringLiteral("Mara"); });
    ReleasePickerModel model(store(), {});
    QStringList order;
    for (int row = 0; row < model.rowCount(); ++row) order.append(model.candidate(row).id);
    // "Alpha" and "alpha" sort as equal, so their order follows their positions in the store's
    // index, whichever comes first.
    const bool firstLeads = *store().index().songPosition(first.id) < *store().index().songPosition(second.id);
    EXPECT_EQ(order.mid(0, 2), firstLeads ? (QStringList{first.id, second.id}) : (QStringList{second.id, first.id}));
    // Case is ignored in sorting, so "beta" follows both alphas.
    EXPECT_EQ(model.candidate(2).title, QStringLiteral("beta"));
    // Title, version and artist are searched; genre and ISRC are not; an empty query shows all
    // three.
    for (const auto& [query, rows] : std::vector<std::pair<QString, int>>{{QStringLiteral("RADIO"), 1},
                                                                          {QStringLiteral("mara"), 1},
                                                                          {QStringLiteral("techno"), 0},
                                                                          {QStringLiteral("usxyz"), 0},
                                                                          {QStringLiteral("alpha"), 2},
                                                                          {QString(), 3}}) {
        model.setQuery(query);
        EXPECT_EQ(model.rowCount(), rows) << query.toStdString();
    }
}

TEST_F(ReleasesTest, CancellingThePickerAddsNothing) {
    addSong(QStringLiteral("A"));
    const Release release = addRelease(QStringLiteral("R"));
    auto editor = editorFor(release.id);
    editor->openPicker();
    // The only song in the store is ticked, so a save would have added it.
    editor->picker()->model()->toggle(store().songs().front().id);
    QTest::mouseClick(editor->picker()->cancelButton(), Qt::LeftButton);
    // The picker is not gone at once after cancelling, so the test waits until the editor reports
    // none.
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor->picker() == nullptr; }));
    EXPECT_TRUE(store().tracksFor(release.id).isEmpty());
}

// At zoom 2 the picker's list is the one thing that scrolls, up and down only, and the
// filter has the keys from the start.
TEST_F(ReleasesTest, ThePickerOpensWithItsFilterFocusedAndOneScrollBar) {
    for (int i = 0; i < 40; ++i)
        addSong(QStringLiteral("Song with a rather long title, number %1").arg(i),
                [](Song& s) { s.version = QStringLiteral("Extended Club Mix"); });
    const Release release = addRelease(QStringLiteral("R"));
    for (double zoom : {1.0, 2.0}) {
        app().ui().setZoom(zoom);
        auto editor = editorFor(release.id);
        editor->openPicker();
        SongPickerSheet* sheet = editor->picker();
        ASSERT_TRUE(sheet);
        // The sheet must be exposed before focus and scroll bars are checked.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
        settle();
        EXPECT_EQ(QApplication::focusWidget(), sheet->filter()) << zoom;
        QList<QScrollBar*> bars;
        // Hidden scroll bars are skipped; only the ones shown count.
        for (QScrollBar* bar : sheet->findChildren<QScrollBar*>())
            if (bar->isVisible()) bars.append(bar);
        ASSERT_EQ(bars.size(), 1) << zoom;
        EXPECT_EQ(bars[0]->orientation(), Qt::Vertical);
        // A scroll area holds its scroll bars in a container widget, so the list is the bar's
        // grandparent.
        EXPECT_EQ(bars[0]->parentWidget()->parentWidget(), sheet->list());
        // The list takes the room the sheet has and shows several rows.
        EXPECT_GE(sheet->list()->viewport()->height(), 3 * sheet->list()->sizeHintForRow(0)) << zoom;
        // Each zoom gets a fresh editor and sheet; the sheet is closed and events settled before
        // the next round.
        sheet->close();
        settle();
    }
    app().ui().setZoom(1.0);
}

// In a pane too narrow for the artwork beside the title (zoom 2) the artwork goes above it,
// the fields wrap, "Add Songs…" goes under the tracklist's heading and each track's
// duration and buttons under its title: nothing scrolls sideways and every field lies in the
// pane. In a wide pane all stand side by side. On the screen's glass (nothing of the editor
// paints a background), with a plain title.
TEST_F(ReleasesTest, TheEditorFitsANarrowPaneAtZoomTwoOnGlassWithAPlainTitle) {
    const Release release = addRelease(QStringLiteral("Title"));
    const Song song = addSong(QStringLiteral("Midnight Protocol (Extended Club Mix)"), [](Song& s) {
        // With a long title, an ISRC and a duration, the track row has the most to fit.
        s.duration = 360000;
        s.isrc = QStringLiteral("USABC2400001");
    });
    addTrack(release.id, song.id, 1);
    app().ui().setZoom(2.0);
    auto editor = editorFor(release.id);
    const struct {
        int width;
        bool narrow;
    } cases[] = {{480, true}, {600, true}, {1800, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        editor->resize(c.width, 900);
        settle();
        // A horizontal scroll range of zero means nothing is wider than the viewport.
        EXPECT_EQ(editor->horizontalScrollBar()->maximum(), 0);
        EXPECT_EQ(editor->artworkAbove(), c.narrow);
        ASSERT_EQ(editor->tracks()->rows().size(), 1u);
        // The track's duration and buttons go under its title in exactly the narrow cases.
        EXPECT_EQ(editor->tracks()->rows().front()->tailUnder(), c.narrow);
        QWidget* column = editor->widget();
        EXPECT_LE(column->width(), editor->viewport()->width());
        for (QWidget* field : column->findChildren<QWidget*>()) {
            if (!field->isVisibleTo(column)) continue;
            // Mapping the field's top-right corner into the column gives its right edge, which
            // must not pass the column's width.
            EXPECT_LE(field->mapTo(column, QPoint(field->width(), 0)).x(), column->width())
                << field->metaObject()->className();
        }
        // The add button is checked on its own, in addition to the loop over the column's
        // children.
        EXPECT_LE(editor->addButton()->mapTo(column, QPoint(editor->addButton()->width(), 0)).x(), column->width());
    }
    QWidget* column = editor->widget();
    EXPECT_FALSE(column->autoFillBackground());
    EXPECT_FALSE(editor->viewport()->autoFillBackground());
    // The title has no frame: its edges stay clear when it is drawn on nothing.
    CadenzoTextField* title = editor->titleField();
    QImage image(title->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Empty render flags leave out the window background, so only what the field paints itself
    // reaches the transparent image.
    title->render(&image, {}, {}, QWidget::RenderFlags());
    for (int y = 0; y < image.height(); ++y) {
        // Every pixel in the leftmost and rightmost columns must stay fully transparent, so no
        // frame or fill reaches the edges.
        EXPECT_EQ(qAlpha(image.pixel(0, y)), 0) << y;
        EXPECT_EQ(qAlpha(image.pixel(image.width() - 1, y)), 0) << y;
    }
    app().ui().setZoom(1.0);
}

// At zoom 2 the editor showed the ends of its values: "yn Marr", "ribution", "und
// Publishing". Each field shows its value from the beginning.
TEST_F(ReleasesTest, TheEditorShowsEveryValueFromItsBeginningAtZoomTwo) {
    const Release release = addRelease(QStringLiteral("The Complete Midnight Protocol Sessions"), [](Release& r) {
        r.artist = QStringLiteral("Evelyn Marr and the Night Drive Orchestra");
        r.label = QStringLiteral("Evelyn Marr Recordings International");
        r.distributor = QStringLiteral("Northern Lights Music Distribution");
        r.copyrightLine = QStringLiteral("℗ 2026 Evelyn Marr Recordings and Publishing");
        r.phonogramLine = QStringLiteral("© 2026 Evelyn Marr Recordings and Publishing");
    });
    app().ui().setZoom(2.0);
    auto editor = editorFor(release.id);
    editor->resize(600, 900);
    settle();
    int narrow = 0;
    // Only visible fields whose text is wider than the field are checked; a value that fits shows
    // from its start anyway.
    for (CadenzoTextField* field : editor->widget()->findChildren<CadenzoTextField*>()) {
        if (!field->isVisible() || field->fontMetrics().horizontalAdvance(field->text()) <= field->width()) continue;
        ++narrow;
        EXPECT_EQ(testsupport::firstShownCharacter(*field), 0) << field->text().toStdString();
    }
    // At least three values must overflow, so the test cannot pass without checking anything.
    EXPECT_GE(narrow, 3) << "no value is wider than its field";
    app().ui().setZoom(1.0);
}

// ---- The screen ----

TEST_F(ReleasesTest, ScreenChoosesTheFirstReleaseAndDeletesAfterAsking) {
    // The releases UI is installed before any screen is built.
    ReleasesUI::install(app());
    {
        // With no releases the screen shows its empty state; the scope destroys this screen before
        // the catalogue is filled.
        ReleasesScreen empty(app());
        empty.show();
        settle();
        EXPECT_EQ(empty.showing(), QStringLiteral("empty"));
    }
    addRelease(QStringLiteral("Old"), [](Release& r) { r.releaseDate = day(2020, 1, 1); });
    const Release undated = addRelease(QString());
    const Song song = addSong(QStringLiteral("Kept"));
    addTrack(undated.id, song.id, 1);
    ReleasesScreen screen(app());
    screen.resize(1400, 900);
    screen.show();
    settle();
    // Undated releases sort first, so the undated one is chosen over "Old".
    EXPECT_EQ(state().selectedReleaseID(), undated.id);
    ASSERT_EQ(screen.showing(), QStringLiteral("editor"));

    // A search that finds nothing empties the list but keeps the editor.
    state().setSearch(QStringLiteral("nothing like it"));
    // The list follows the search at once, but the chosen release and its editor stay.
    EXPECT_EQ(screen.cards()->rowCount(), 0);
    EXPECT_EQ(screen.showing(), QStringLiteral("editor"));
    state().setSearch({});

    // The untitled release is quoted with its empty title, not "Untitled release".
    services().expectConfirm(QStringLiteral("Delete “”?"), false);
    screen.editor()->confirmDelete();
    EXPECT_TRUE(store().release(undated.id).has_value());
    services().expectConfirm(QStringLiteral("Delete “”?"), true);
    screen.editor()->confirmDelete();
    // Deleting the release keeps its tracks' song in the store.
    EXPECT_FALSE(store().release(undated.id).has_value());
    EXPECT_TRUE(store().song(song.id).has_value());
    EXPECT_FALSE(state().selectedReleaseID().has_value());
    // With the selection cleared the screen asks for a choice instead of showing the editor.
    EXPECT_EQ(screen.showing(), QStringLiteral("select"));
    EXPECT_TRUE(store().bundles().canUndoDelete());
    store().bundles().undoLastDelete();
    // flush brings the screen up to date after the undo; the release is back as a second card, but
    // the selection is not restored.
    screen.flush();
    EXPECT_EQ(screen.cards()->rowCount(), 2);
    EXPECT_EQ(screen.showing(), QStringLiteral("select"));

    // Clicking a card chooses it.
    QListView* list = screen.list();
    // The click goes to the centre of the second card's rectangle in the viewport.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(screen.cards()->index(1, 0)).center());
    EXPECT_EQ(state().selectedReleaseID(), screen.cards()->idAt(1));
    EXPECT_EQ(screen.showing(), QStringLiteral("editor"));
}

}  // namespace
