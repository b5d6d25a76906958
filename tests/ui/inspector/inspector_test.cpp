// The inspector pane and the draft's road from a keystroke to the catalogue: one save per
// pause, flushes when the song or the screen changes, edits that survive a save and a
// change made elsewhere, and the pane's three states.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QSlider>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>

#include "app/commands.h"
#include "app/core/toast_board.h"
#include "app/main_window.h"
#include "model/fmt.h"
#include "store/prefs.h"
#include "store/store_change.h"
#include "store/store_edit.h"
#include "ui/inspector/inspector_header.h"
#include "ui/inspector/overview_tab.h"
#include "ui/inspector/song_inspector.h"
#include "ui/inspector/tab_strip.h"
#include "ui/kit/badges.h"
#include "ui/kit/buttons.h"
#include "ui/kit/display_views.h"
#include "ui/kit/form_fields.h"
#include "ui/library/library_fixture.h"
#include "ui/library/multi_selection_panel.h"

namespace {

// Each test starts with two stored songs, "First" and "Second", and a 440×900 pane that is waited
// on until it is exposed. Sizes, layouts and grabbed pictures then come from a real shown window.
class InspectorTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        first = addSong("First");
        second = addSong("Second");
        pane = std::make_unique<InspectorPane>(app());
        pane->resize(440, 900);
        pane->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
    }
    // The pane is dropped first. It writes any waiting edit when it goes away, as the flush test
    // shows, and that write happens while the base fixture's store still exists.
    void TearDown() override {
        pane.reset();
        LibraryTest::TearDown();
    }
    SongInspector& inspector() { return *pane->inspector(); }
    InspectorHeader& header() { return *inspector().header(); }
    // Counts only the change notices whose kinds include songs, so notices for other record kinds
    // are not taken for song saves.
    int songSaves(const QSignalSpy& spy) {
        int n = 0;
        for (const QList<QVariant>& args : spy)
            if (args[0].value<StoreChange>().kinds.testFlag(RecordKind::songs)) ++n;
        return n;
    }

    Song first, second;
    std::unique_ptr<InspectorPane> pane;
};

// A wheel turn as the window system delivers it: to the widget under the pointer, from
// where the application hands it on to the parents while none takes it. Positive
// steps scroll down.
void turnWheel(QWidget* over, int steps) {
    // The pointer is placed at the centre of `over`. childAt finds the deepest widget under that
    // point, which may be a child of `over`, and falls back to the window itself.
    QWidget* window = over->window();
    const QPoint inWindow = over->mapTo(window, over->rect().center());
    QWidget* target = window->childAt(inWindow);
    if (!target) target = window;
    const QPointF local = target->mapFrom(window, inWindow);
    // One wheel notch is 120 units, and a negative vertical angle scrolls down. So steps = 1 gives
    // −120 and steps = −2 gives +240.
    QWheelEvent event(local, target->mapToGlobal(local), QPoint(), QPoint(0, -120 * steps), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Marked as spontaneous and handed to the application rather than straight to the widget. An
    // event no widget accepts then climbs to the parents, as a real wheel turn does.
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(target, &event);
}

class RealTimingTest : public InspectorTest {
protected:
    // A 350 ms delay is over three times the 100 ms between keys. So each key lands before the
    // wait ends, and only the pause after the last key lets a save through.
    std::chrono::milliseconds autosave() const override { return std::chrono::milliseconds(350); }
};

TEST_F(RealTimingTest, FiveKeystrokesAHundredMillisecondsApartAreOneSave) {
    selection().setIds({first.id});
    QSignalSpy saves(&store(), &CatalogStore::changed);
    QLineEdit* title = header().titleField();
    title->setFocus();
    title->end(false);
    // qWait can overrun on a loaded machine, so the real pause is measured and the longest one is
    // kept for the check below.
    qint64 longestPause = 0;
    for (const char key : {'a', 'b', 'c', 'd', 'e'}) {
        QTest::keyClick(title, key);
        QElapsedTimer pause;
        pause.start();
        QTest::qWait(100);
        longestPause = std::max(longestPause, pause.elapsed());
    }
    // A machine that stalled for a whole save delay between two keys breaks the premise.
    if (longestPause >= autosave().count()) GTEST_SKIP() << "the machine stalled for " << longestPause << " ms";
    // Only about 100 ms have passed since the last key, short of the delay, so nothing has been
    // written yet.
    EXPECT_EQ(songSaves(saves), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return songSaves(saves) > 0; }));
    // Exactly one save, holding all five letters.
    EXPECT_EQ(songSaves(saves), 1);
    EXPECT_FALSE(draft().savePending());
    EXPECT_EQ(stored(first.id).title, "Firstabcde");
}

TEST_F(InspectorTest, ATypedFieldKeepsCursorAndUndoAcrossAnAutosave) {
    selection().setIds({first.id});
    auto* overview = qobject_cast<OverviewTab*>(inspector().currentTab());
    ASSERT_TRUE(overview);
    // The test takes the first text field found as the artist field. The stored artist checked
    // below confirms it.
    QLineEdit* artist = overview->findChildren<CadenzoTextField*>().front();
    artist->setFocus();
    QTest::keyClicks(artist, "Nova");
    // The cursor is moved off the end before the save. If the save rewrote the text, the cursor
    // would jump back to the end and the undo history would be gone.
    artist->setCursorPosition(2);
    waitForAutosave();
    EXPECT_EQ(stored(first.id).artist, "Nova");
    EXPECT_EQ(artist->cursorPosition(), 2);
    EXPECT_TRUE(artist->isUndoAvailable());
}

TEST_F(InspectorTest, AWaitingEditIsWrittenWhenTheSongOrTheScreenChanges) {
    selection().setIds({first.id});
    draft().edit([](Song& s) { s.title = "First edited"; });
    // Moving to another song writes the waiting edit at once, without waiting for the timer. The
    // header then shows the new song.
    selection().setIds({second.id});
    EXPECT_EQ(stored(first.id).title, "First edited");
    EXPECT_EQ(header().titleField()->text(), "Second");

    draft().edit([](Song& s) { s.title = "Second edited"; });
    pane.reset();  // the library screen goes away
    EXPECT_EQ(stored(second.id).title, "Second edited");
}

TEST_F(InspectorTest, TheFavouriteCommandDuringAWaitingSaveKeepsBoth) {
    MainWindow window(app());
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    selection().setIds({first.id});
    draft().edit([](Song& s) { s.title = "Edited"; });
    // The command is triggered while the title edit is still waiting. Afterwards the store and the
    // draft must both hold the new title and the favourite flag, with neither overwriting the
    // other.
    window.commands().action(Commands::Id::toggleFavorite)->trigger();
    waitForAutosave();
    EXPECT_EQ(stored(first.id).title, "Edited");
    EXPECT_TRUE(stored(first.id).favorite);
    EXPECT_TRUE(draft().song().favorite);
}

TEST_F(InspectorTest, ThePaneShowsInspectorPanelOrAskForASong) {
    EXPECT_FALSE(pane->showsInspector());
    const auto texts = [&] {
        QStringList out;
        for (QLabel* label : pane->emptyState()->findChildren<QLabel*>()) out << label->text();
        return out;
    };
    EXPECT_TRUE(texts().contains("Select a song"));
    EXPECT_TRUE(texts().contains(
        "Choose a song in the list to see and edit its details, credits, rights, deals and earnings."));
    // One stored id shows the inspector. Several ids show the multi-selection panel, which counts
    // only the ids the store knows, so the unknown one does not count. An unknown id on its own
    // shows neither.
    selection().setIds({first.id});
    EXPECT_TRUE(pane->showsInspector());
    selection().setIds({first.id, second.id, "unknown"});
    EXPECT_TRUE(pane->showsMultiPanel());
    QCoreApplication::processEvents();
    EXPECT_EQ(qobject_cast<MultiSelectionPanel*>(pane->multiPanel())->deleteButton()->text(),
              "Delete 2 Songs…");  // the stored ones
    selection().setIds({"unknown"});
    EXPECT_FALSE(pane->showsInspector());
    selection().setIds({second.id});
    // The song is deleted while its edit waits. The pane leaves the inspector, and the later
    // autosave must not bring the song back.
    draft().edit([](Song& s) { s.title = "Gone soon"; });
    store().deleteSongs({second.id});
    EXPECT_FALSE(pane->showsInspector());
    waitForAutosave();
    EXPECT_FALSE(store().song(second.id));  // never written again
}

TEST_F(InspectorTest, TabsSwitchAtOnceAndStayWithTheNextSong) {
    selection().setIds({first.id});
    QWidget* overview = inspector().currentTab();
    TabStrip& strip = *inspector().tabStrip();
    // Clicking a tab switches at once, and the chosen tab is kept in state, so the next song opens
    // on it too.
    strip.button(DetailTab::credits)->click();
    EXPECT_EQ(state().detailTab(), DetailTab::credits);
    QPointer<QWidget> credits = inspector().currentTab();
    EXPECT_NE(credits, overview);
    selection().setIds({second.id});
    EXPECT_EQ(state().detailTab(), DetailTab::credits);
    // The QPointer goes null because the Credits tab is rebuilt for each song. The Overview, by
    // contrast, is kept and re-pointed at the new song below.
    EXPECT_FALSE(credits);  // built anew for the new song
    EXPECT_TRUE(inspector().currentTab());

    strip.button(DetailTab::tags)->click();  // a tab of another folder, not installed by this test
    ASSERT_TRUE(inspector().currentTab());
    // A tab with nothing installed still gets a page, and that page is empty.
    EXPECT_TRUE(inspector().currentTab()->children().isEmpty());

    strip.button(DetailTab::overview)->click();
    QPointer<QWidget> again = inspector().currentTab();
    selection().setIds({first.id});
    EXPECT_TRUE(again);  // the Overview follows the draft
    EXPECT_EQ(inspector().currentTab(), again);
    EXPECT_TRUE(strip.button(DetailTab::overview)->selected());
}

TEST_F(InspectorTest, TheHeaderShowsTheSongAsEdited) {
    selection().setIds({first.id});
    // With no artist the label reads "No artist", and the BPM pill and key badge stay hidden until
    // a value is set.
    EXPECT_EQ(header().artistLabel()->text(), "No artist");
    EXPECT_FALSE(header().bpmPill()->isVisibleTo(&header()));
    EXPECT_FALSE(header().keyBadge()->isVisibleTo(&header()));
    draft().edit([](Song& s) {
        s.bpm = 120.5;
        s.musicalKey = "A minor";
        s.artist = "Nova";
        s.featuring = "Kai";
        s.status = "Released";
    });
    EXPECT_EQ(header().bpmPill()->text(), "120.5 BPM");
    // "A minor" is shown by its code, "8A". The artist line joins the artist and the featured
    // names with " feat. ".
    EXPECT_EQ(header().keyBadge()->code(), "8A");
    EXPECT_EQ(header().artistLabel()->text(), "Nova feat. Kai");
    EXPECT_EQ(header().statusPill()->text(), "Released");

    // The ring follows the edit before it is saved.
    const int before = header().healthScore();
    draft().edit([](Song& s) { s.isrc = "not a code"; });
    // Queued events are run first, so the score is read after the header has taken in the edit.
    QCoreApplication::processEvents();
    EXPECT_LT(header().healthScore(), before);

    header().favoriteButton()->click();
    EXPECT_TRUE(draft().song().favorite);
    EXPECT_EQ(header().favoriteButton()->toolTip(), "Remove from favorites");

    // The file chooser answers with nothing, as if cancelled, and the artwork stays unset.
    services().expectOpen("Choose cover artwork for this song", std::nullopt);
    header().artworkButton()->click();
    EXPECT_TRUE(draft().song().artworkPath.isEmpty());

    // With no master audio linked, the play button stays disabled, and its tip says how to enable
    // it.
    EXPECT_FALSE(header().playButton()->isEnabled());
    EXPECT_EQ(header().playButton()->toolTip(), "Link a master audio file in the Files tab to preview it");
}

TEST_F(InspectorTest, TheHeaderShowsTheMarksAboveCapitalLetters) {
    // A mark cut off leaves the letter without it: the pictures of both spellings agree.
    selection().setIds({first.id});
    for (double zoom : {1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        app().ui().setZoom(zoom);
        const auto pictures = [&](const QString& title, const QString& artist) {
            draft().edit([&](Song& s) {
                s.title = title;
                s.artist = artist;
            });
            // Posted layout requests are handled first, so each grab shows the header laid out for
            // the new text.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            return std::pair(header().titleField()->grab().toImage(), header().artistLabel()->grab().toImage());
        };
        const auto [plainTitle, plainArtist] = pictures("O Unal", "Unal Ozdemir");
        const auto [markedTitle, markedArtist] = pictures("Ö Ünal", "Ünal Özdemir");
        EXPECT_NE(plainTitle, markedTitle);
        EXPECT_NE(plainArtist, markedArtist);
    }
}

TEST_F(InspectorTest, ALongArtistLineEndsInAnEllipsisWithTheWholeNameAsItsTip) {
    // A line cut at the pane's edge would read as another name; "…" says there is more.
    selection().setIds({first.id});
    app().ui().setZoom(2.0);
    const QString line = QStringLiteral("The Long Distance Orchestra of Saint Petersburg feat. Kai & Nova");
    draft().edit([&](Song& s) {
        // Splitting at " feat. " gives "The Long Distance Orchestra of Saint Petersburg" as the
        // artist and "Kai & Nova" as featuring. The header joins them back into `line`.
        s.artist = line.section(QStringLiteral(" feat. "), 0, 0);
        s.featuring = line.section(QStringLiteral(" feat. "), 1);
    });
    pane->resize(700, 900);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QLabel* artist = header().artistLabel();
    // Checks the premise: at zoom 2 in a 700-wide pane, the whole line is wider than the label.
    ASSERT_LT(artist->width(), artist->fontMetrics().horizontalAdvance(line));
    EXPECT_TRUE(artist->text().endsWith(QChar(0x2026))) << artist->text().toStdString();
    // The elided text, "…" included, fits inside the label's contents, so no part of it is cut at
    // the edge.
    EXPECT_LE(artist->fontMetrics().horizontalAdvance(artist->text()), artist->contentsRect().width());
    EXPECT_EQ(artist->toolTip(), line);

    pane->resize(1900, 900);  // room again: the whole line, no tip
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(artist->text(), line);
    EXPECT_TRUE(artist->toolTip().isEmpty());
}

// A widget's own painting (no background) at a device pixel ratio.
QImage paintedAt(QWidget* widget, double dpr) {
    // The image is sized in device pixels, so a 100×20 widget at ratio 1.25 gives 125×25. The
    // ratio set on the image lets the widget paint in its own logical units. Only DrawChildren is
    // passed, so no background is filled and only the text's ink lands on the transparent image.
    QImage image(QSizeF(widget->size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// `text` put down by a plain painter in `font`, at the same ratio.
QImage drawnAt(const QString& text, const QFont& font, double dpr) {
    const QFontMetricsF metrics(font);
    // 10 pixels of margin on each side, and two line heights of room. The baseline sits one line
    // height down, which leaves room above it for marks and below it for descenders.
    const QSizeF size(metrics.horizontalAdvance(text) + 20, metrics.height() * 2);
    QImage image((size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QPointF(10, metrics.height()), text);
    return image;
}

// The pixels of the text's ink, from the top left corner of all of it.
QList<QPoint> ink(const QImage& image, int least) {
    QList<QPoint> points;
    // The corner starts at the far end of the image, so any ink pixel pulls it in. An image with
    // no ink at that strength gives an empty list.
    QPoint corner(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) >= least) {
                points << QPoint(x, y);
                corner = QPoint(std::min(corner.x(), x), std::min(corner.y(), y));
            }
    // Moving every point by the ink's top left corner lines up two images whose text sits at
    // different offsets.
    for (QPoint& point : points) point -= corner;
    return points;
}

// How many of the strong pixels of `a` have no ink of `b` within one pixel: none when both
// show the same glyphs in the same places, whatever fraction of a pixel they stand at.
qsizetype unmatchedInk(const QImage& a, const QImage& b) {
    QSet<std::pair<int, int>> faint;
    // b's ink is taken at a low alpha (24) and a's at a high one (160). Faint anti-aliased edges
    // in a then need no match, while any solid stroke must find at least faint ink in b within the
    // surrounding 3×3 pixels.
    for (const QPoint& point : ink(b, 24)) faint.insert({point.x(), point.y()});
    qsizetype unmatched = 0;
    for (const QPoint& point : ink(a, 160)) {
        bool near = false;
        for (int dy = -1; dy <= 1 && !near; ++dy)
            for (int dx = -1; dx <= 1 && !near; ++dx) near = faint.contains({point.x() + dx, point.y() + dy});
        unmatched += near ? 0 : 1;
    }
    return unmatched;
}

TEST_F(InspectorTest, TheHeaderPutsEveryMarkOnItsOwnLetter) {
    // The title and the artist line as a plain painter draws the text, whether it comes
    // composed (NFC) or decomposed (NFD), at every zoom and on screens of every density.
    selection().setIds({first.id});
    // At 1400 wide, even the zoom 2 title and artist line fit whole, so neither is elided and the
    // pictures can be compared.
    pane->resize(1400, 900);  // the whole text in view at zoom 2
    const QString composed = QString::fromUtf8("Ana Ruiz feat. \u00D6 \u00DCnal");
    for (double zoom : {1.0, 2.0}) {
        app().ui().setZoom(zoom);
        for (const QString& text : {composed, composed.normalized(QString::NormalizationForm_D)}) {
            draft().edit([&](Song& s) {
                s.title = text;
                s.artist = text.section(QStringLiteral(" feat. "), 0, 0);
                s.featuring = text.section(QStringLiteral(" feat. "), 1);
            });
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            // The label must show the text unchanged, with nothing elided, before its pixels mean
            // anything.
            ASSERT_EQ(header().artistLabel()->text(), text);
            for (QWidget* widget :
                 {static_cast<QWidget*>(header().titleField()), static_cast<QWidget*>(header().artistLabel())})
                for (double dpr : {1.0, 1.25, 2.0}) {
                    SCOPED_TRACE(QStringLiteral("%1 at zoom %2, ratio %3, %4")
                                     .arg(QLatin1String(widget->metaObject()->className()))
                                     .arg(zoom)
                                     .arg(dpr)
                                     .arg(text == composed ? QStringLiteral("composed") : QStringLiteral("decomposed"))
                                     .toStdString());
                    const QImage shown = paintedAt(widget, dpr);
                    // Both spellings are compared against the composed text drawn plainly. A
                    // decomposed mark drawn off its letter then leaves ink with no match.
                    const QImage plain = drawnAt(composed, widget->font(), dpr);
                    EXPECT_EQ(unmatchedInk(shown, plain), 0);
                    // The check runs both ways. Missing ink fails it as surely as extra or
                    // misplaced ink does.
                    EXPECT_EQ(unmatchedInk(plain, shown), 0);
                }
        }
    }
}

TEST_F(InspectorTest, TheMultiSelectionPanelActsOnTheStoredSongs) {
    selection().setIds({first.id, second.id});
    auto* panel = qobject_cast<MultiSelectionPanel*>(pane->multiPanel());
    ASSERT_TRUE(panel);
    QCoreApplication::processEvents();
    // With both songs selected, the status picker reads "Released".
    EXPECT_EQ(panel->statusPicker()->currentText(), "Released");
    // Apply stays disabled until a genre is picked.
    EXPECT_FALSE(panel->applyGenreButton()->isEnabled());
    panel->genrePicker()->setCurrentIndex(panel->genrePicker()->findText("Techno"));
    EXPECT_TRUE(panel->applyGenreButton()->isEnabled());
    QSignalSpy changes(&store(), &CatalogStore::changed);
    panel->applyGenreButton()->click();
    // One click writes both songs in a single store change, confirmed by a single change notice.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(toasts().toast()->message, "Updated genre for 2 songs");
    EXPECT_EQ(stored(first.id).genre, "Techno");
    // The batch button opens the batch editor on exactly the selected ids.
    panel->batchButton()->click();
    EXPECT_TRUE(state().showBatchEdit());
    EXPECT_EQ(state().batchSongIDs(), (QSet<QString>{first.id, second.id}));
}

// The selection's earnings are the songs' totals added exactly, in decimal: ten cents, twenty
// and half a cent come to 0.305 and read "$0.31", as that amount on one line does, and totals
// that cancel read "$0.00", never "-$0.00".
TEST_F(InspectorTest, TheMultiSelectionPanelAddsTheEarningsExactly) {
    // Each case creates three new songs, each with one royalty line in the preferred currency, all
    // in one store edit. The expected text comes from Fmt::money of the shown amount, so the test
    // doesn't depend on how money is formatted.
    const struct {
        double amounts[3];
        double shown;
    } cases[] = {{{0.10, 0.20, 0.005}, 0.31}, {{0.30, -0.10, -0.20}, 0.0}};
    const QString currency = Prefs::currency();
    for (const auto& c : cases) {
        QSet<QString> ids;
        store().edit([&](StoreEdit& edit) {
            for (const double amount : c.amounts) {
                const Song song = edit.save(Song());
                RoyaltyEntry line;
                line.songId = song.id;
                line.amount = amount;
                line.currency = currency;
                edit.save(line);
                ids << song.id;
            }
        });
        selection().setIds(ids);
        auto* panel = qobject_cast<MultiSelectionPanel*>(pane->multiPanel());
        ASSERT_TRUE(panel);
        QCoreApplication::processEvents();
        EXPECT_EQ(panel->earnedTile()->value(), Fmt::money(c.shown, currency)) << c.shown;
    }
}

TEST_F(InspectorTest, AShortPaneScrollsTheMultiSelectionPanelInsteadOfSqueezingIt) {
    // At 260 high, the pane is shorter than the panel wants to be.
    pane->resize(440, 260);
    selection().setIds({first.id, second.id});
    settle();
    QWidget* panel = pane->multiPanel();
    ASSERT_TRUE(panel);
    EXPECT_LE(pane->height(), 300);
    // The panel keeps at least its size hint, so the pane has to scroll it rather than squeeze it.
    EXPECT_GE(panel->height(), panel->minimumSizeHint().height());
    EXPECT_GE(panel->height(), panel->sizeHint().height());
}

TEST_F(InspectorTest, TheWheelOverAControlWithoutFocusScrollsTheForm) {
    pane->resize(440, 560);
    selection().setIds({first.id});
    settle();
    QWidget* overview = inspector().currentTab();
    QList<QWidget*> controls;
    // Collects the wheel-taking controls shown on the Overview: sliders, combo boxes and spin
    // boxes.
    for (QWidget* w : overview->findChildren<QWidget*>())
        if ((qobject_cast<QSlider*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)) &&
            w->isVisibleTo(overview))
            controls << w;
    ASSERT_GE(controls.size(), 3);  // energy, key, status at least
    const auto value = [](QWidget* w) {
        if (auto* slider = qobject_cast<QSlider*>(w)) return std::to_string(slider->value());
        if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText().toStdString();
        return qobject_cast<QAbstractSpinBox*>(w)->text().toStdString();
    };
    for (QWidget* control : controls) {
        // Class name plus starting value, used to tell the controls apart in failure messages.
        const std::string name = control->metaObject()->className() + (' ' + value(control));
        // In view, under the pointer, with room to scroll one way or the other.
        QList<QScrollArea*> areas;
        for (QWidget* w = control->parentWidget(); w; w = w->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(w)) {
                // Every scroll area around the control brings it into view, so the wheel event
                // lands on the control itself.
                area->ensureWidgetVisible(control);
                areas << area;
            }
        settle();
        const bool roomBelow = std::any_of(areas.begin(), areas.end(), [](QScrollArea* a) {
            return a->verticalScrollBar()->value() < a->verticalScrollBar()->maximum();
        });
        // Scrolls down if any enclosing area still has room below, and up otherwise. Either way
        // the form can move, and that movement is what the test checks.
        const int steps = roomBelow ? 1 : -1;
        const std::string before = value(control);
        const QPoint placed = control->mapToGlobal(QPoint());
        turnWheel(control, steps);
        EXPECT_EQ(value(control), before) << name;
        // The control's place on screen changing is the proof that the form, not the control, took
        // the wheel.
        EXPECT_NE(control->mapToGlobal(QPoint()), placed) << name << ": the form did not scroll";
        EXPECT_FALSE(control->hasFocus()) << name;

        // Once clicked into, the control takes the wheel.
        for (QScrollArea* area : areas) area->ensureWidgetVisible(control);
        settle();
        // Focus given as if by a mouse click, after which the wheel goes to the control.
        control->setFocus(Qt::MouseFocusReason);
        turnWheel(control, 1);
        // If one notch up left the value unchanged, the control was at that end, so the notch is
        // turned the other way.
        if (value(control) == before) turnWheel(control, -1);  // it was at that end
        EXPECT_NE(value(control), before) << name;
        control->clearFocus();
    }
}

TEST_F(InspectorTest, EveryTabIsWithinReachAtEveryWidthAndZoom) {
    selection().setIds({first.id});
    TabStrip& strip = *inspector().tabStrip();
    // A tab counts as within reach only when its whole rectangle lies inside the strip's viewport.
    // Being partly visible is not enough.
    const auto fullyShown = [&](QWidget* button) {
        return strip.viewport()->rect().contains(QRect(button->mapTo(strip.viewport(), QPoint()), button->size()));
    };
    for (double zoom : {1.0, 2.0}) {
        app().ui().setZoom(zoom);
        settle();
        // The row follows the zoom at once: every tab at its new size, the row just as wide.
        for (TabButton* button : strip.buttons())
            EXPECT_EQ(button->size(), button->sizeHint()) << zoom << " " << button->text().toStdString();
        // The row's width ends exactly at the last button's right edge: right() is inclusive,
        // hence the +1.
        EXPECT_EQ(strip.widget()->width(), strip.buttons().back()->geometry().right() + 1) << zoom;
        for (int width : {360, 520, 1000}) {
            const std::string where = std::to_string(zoom) + " " + std::to_string(width);
            pane->resize(width, 900);
            // Clicking the first tab puts the row back at its start before each width is tried.
            strip.buttons().front()->click();
            settle();
            // The row overflows whenever its scroll bar has any range. The arrows must appear
            // exactly then.
            const bool overflows = strip.horizontalScrollBar()->maximum() > 0;
            EXPECT_EQ(strip.forwardArrow()->isVisible(), overflows) << where;
            EXPECT_FALSE(strip.backArrow()->isEnabled() && overflows) << where;  // at the start

            // By pointer: the forward chevron brings each hidden tab into view to be clicked.
            for (TabButton* button : strip.buttons()) {
                // At most 12 presses of the forward arrow per tab, so a chevron that stops
                // scrolling fails the assert rather than looping forever.
                for (int presses = 0; !fullyShown(button) && presses < 12; ++presses)
                    QTest::mouseClick(strip.forwardArrow(), Qt::LeftButton);
                ASSERT_TRUE(fullyShown(button)) << where << " " << button->text().toStdString();
                QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
                EXPECT_EQ(state().detailTab(), button->tab()) << where;
            }
            EXPECT_FALSE(strip.forwardArrow()->isEnabled() && overflows) << where;  // at the end
            for (int presses = 0; !fullyShown(strip.buttons().front()) && presses < 12; ++presses)
                QTest::mouseClick(strip.backArrow(), Qt::LeftButton);
            EXPECT_TRUE(fullyShown(strip.buttons().front())) << where;

            // The vertical wheel scrolls the row.
            turnWheel(strip.buttons().front(), 1);
            // A vertical notch moves the row sideways, but only if there is anywhere to move.
            EXPECT_EQ(strip.horizontalScrollBar()->value() > 0, overflows) << where;

            // By keyboard: Home, then Right through to the last tab, each brought into view.
            strip.setFocus(Qt::TabFocusReason);
            QTest::keyClick(&strip, Qt::Key_Home);
            EXPECT_EQ(state().detailTab(), strip.buttons().front()->tab()) << where;
            for (TabButton* button : strip.buttons().mid(1)) {
                QTest::keyClick(&strip, Qt::Key_Right);
                EXPECT_EQ(state().detailTab(), button->tab()) << where;
                EXPECT_TRUE(fullyShown(button)) << where << " " << button->text().toStdString();
            }
            QTest::keyClick(&strip, Qt::Key_Home);
            EXPECT_TRUE(fullyShown(strip.buttons().front())) << where;
        }
    }
    app().ui().setZoom(1.0);
}

}  // namespace
