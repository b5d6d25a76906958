// The main window: its size at every zoom, the sidebar's widths, the keys of the menu
// commands, the enabled states, the toasts, the delete confirmation and the overlay.
#include <gtest/gtest.h>

#include <QActionGroup>
#include <QCursor>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "app/actions.h"
#include "app/busy_overlay.h"
#include "app/core/app_state.h"
#include "app/core/catalog_figures.h"
#include "app/core/inspector_draft.h"
#include "app/core/section_info.h"
#include "app/core/song_selection.h"
#include "app/core/toast_board.h"
#include "app/data_pane.h"
#include "app/detail_area.h"
#include "app/main_toolbar.h"
#include "app/sidebar.h"
#include "app/sidebar_model.h"
#include "app/status_bar.h"
#include "app/toast_host.h"
#include "checks/health/health_check.h"
#include "model/fmt.h"
#include "song_bundles.h"
#include "store/catalog_backups.h"
#include "store/catalog_store.h"
#include "store/prefs.h"
#include "support/menu_titles.h"
#include "support/temp_env.h"
#include "support/write_lock.h"
#include "ui/kit/buttons.h"
#include "ui/kit/display_views.h"
#include "ui/kit/support/painted_text.h"
#include "ui/kit/theme.h"
#include "ui/kit/toast_view.h"
#include "ui/kit/ui_state.h"
#include "window_fixture.h"

using namespace std::chrono_literals;
using Id = Commands::Id;

// The window's size is fixed at 1520 × 900 here, and each zoom must leave it there, a repeat of
// 2.0 after other zooms included.
TEST_F(WindowTest, KeepsItsSizeAtEveryZoom) {
    EXPECT_EQ(window().size(), QSize(1520, 900));
    for (double zoom : {2.0, 0.85, 1.5, 2.0}) {
        app().ui().setZoom(zoom);
        settle();
        EXPECT_EQ(window().size(), QSize(1520, 900)) << zoom;
        // The expected width is the larger of the ideal and minimum widths: at 0.85 the ideal 204
        // is below the minimum 210, so 210 is expected; at 2.0 the ideal 480 is kept.
        EXPECT_EQ(window().splitter()->widget(0)->width(), Sidebar::idealWidthAt(zoom) < Sidebar::minimumWidthAt(zoom)
                                                               ? Sidebar::minimumWidthAt(zoom)
                                                               : Sidebar::idealWidthAt(zoom))
            << zoom;
    }
    window().resize(800, 400);  // never below 1280 × 680
    settle();
    // A request for 800 × 400 is raised to the window's minimum size rather than refused.
    EXPECT_EQ(window().size(), QSize(1280, 680));
}

// The window sets the sidebar's width for its own width and the zoom, until the user drags
// the sidebar's edge: that width stays the user's until the zoom changes.
TEST_F(WindowTest, TheSidebarFollowsTheWindowUntilTheUserDragsItsEdge) {
    // At zoom 2.0 the window's width decides the sidebar's: the table below gives 380 in a
    // 1280-pixel window and 480 in a 1520-pixel one.
    app().ui().setZoom(2.0);
    window().resize(1280, 800);
    settle();
    QWidget* sidebar = window().splitter()->widget(0);
    EXPECT_EQ(sidebar->width(), Sidebar::widthIn(2.0, 1280));
    window().resize(1520, 900);
    settle();
    EXPECT_EQ(sidebar->width(), Sidebar::widthIn(2.0, 1520));

    // Handle 1 is the edge between the splitter's first and second widgets; pressing at its centre
    // and moving 60 pixels to the right stands for the user's drag.
    QSplitterHandle* edge = window().splitter()->handle(1);
    const QPoint grip = edge->rect().center();
    QTest::mousePress(edge, Qt::LeftButton, {}, grip);
    QTest::mouseMove(edge, grip + QPoint(60, 0));
    QTest::mouseRelease(edge, Qt::LeftButton, {}, grip + QPoint(60, 0));
    settle();
    const int dragged = sidebar->width();
    EXPECT_NEAR(dragged, Sidebar::widthIn(2.0, 1520) + 60, 3);  // the grip lies within the edge
    // Before the drag each resize set the sidebar's width anew; after it, a resize leaves the
    // dragged width alone.
    window().resize(1300, 800);
    settle();
    EXPECT_EQ(sidebar->width(), dragged);

    // A change of zoom drops the user's width, and the sidebar's width comes from widthIn once
    // more.
    app().ui().setZoom(1.0);
    settle();
    EXPECT_EQ(sidebar->width(), Sidebar::widthIn(1.0, 1300));
}

// The ideal widths here are 240 × zoom (0.85 gives 204, under the 210 minimum); the maximum at
// 0.85 stays at 360, as at 1.0; the minimum at 2.6 is held to 470.
TEST(SidebarWidths, FollowTheZoomWithinTheirBounds) {
    struct Case {
        double zoom;
        int minimum, ideal, maximum;
    } cases[] = {{1.0, 210, 240, 360}, {2.0, 380, 480, 720}, {0.85, 210, 204, 360}, {1.5, 285, 360, 540}};
    for (const Case& c : cases) {
        EXPECT_EQ(Sidebar::minimumWidthAt(c.zoom), c.minimum) << c.zoom;
        EXPECT_EQ(Sidebar::idealWidthAt(c.zoom), c.ideal) << c.zoom;
        EXPECT_EQ(Sidebar::maximumWidthAt(c.zoom), c.maximum) << c.zoom;
    }
    EXPECT_EQ(Sidebar::minimumWidthAt(2.6), 470);  // the cap, beyond the zoom range
}

// The window gives the sidebar its ideal width unless that would leave the screens less than
// the room they fit in; then it narrows, never below its minimum.
TEST(SidebarWidths, NarrowOnlyWhereTheScreensWouldHaveTooLittleRoom) {
    // At zoom 2.0 each narrowed case leaves the screens 900 pixels: 1380 − 480, 1300 − 400 and
    // 1280 − 380. In a 900-pixel window the minimum 380 still holds, though the screens then get
    // only 520.
    struct Case {
        double zoom;
        int window, sidebar;
    } cases[] = {{1.0, 1280, 240}, {1.0, 1520, 240}, {2.0, 1520, 480}, {2.0, 1380, 480},
                 {2.0, 1300, 400}, {2.0, 1280, 380}, {1.5, 1280, 360}, {2.0, 900, 380}};
    for (const Case& c : cases)
        EXPECT_EQ(Sidebar::widthIn(c.zoom, c.window), c.sidebar) << c.zoom << " in " << c.window;
}

TEST_F(WindowTest, CtrlDigitsChooseTheSections) {
    // Counting down from Ctrl+8 to Ctrl+1 means each press after the first picks a section other
    // than the one before it, so a press that did nothing shows as a mismatch.
    for (int i = 7; i >= 0; --i) {
        press(Qt::Key_1 + i, Qt::ControlModifier);
        EXPECT_EQ(app().state().section(), kAllAppSections[size_t(i)]) << i;
    }
    // Ctrl+Shift+H and the two menu commands are further routes to a section, each checked by the
    // section it leaves chosen.
    press(Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(app().state().section(), AppSection::health);
    command(Id::copyrightPrep)->trigger();
    EXPECT_EQ(app().state().section(), AppSection::registration);
    command(Id::catalogTools)->trigger();
    EXPECT_EQ(app().state().section(), AppSection::tools);
}

TEST_F(WindowTest, ZoomKeysStepByTenthsWithinTheRange) {
    UIState& ui = app().ui();
    struct Step {
        double from;
        int key;
        Qt::KeyboardModifiers modifiers;
        double to;
    } steps[] = {
        {1.9, Qt::Key_Equal, Qt::ControlModifier, 2.0},
        {2.0, Qt::Key_Equal, Qt::ControlModifier, 2.0},
        {0.9, Qt::Key_Minus, Qt::ControlModifier, 0.85},
        {0.85, Qt::Key_Minus, Qt::ControlModifier, 0.85},
        {0.85, Qt::Key_Equal, Qt::ControlModifier, 1.0},  // 0.95 rounds away from zero
        {1.3, Qt::Key_0, Qt::ControlModifier, 1.0},
        {1.0, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, 1.1},
        {1.0, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, 1.1},
    };
    // Each step sets its starting zoom directly and then presses one key: Ctrl+= and Ctrl+- move
    // by 0.1 and stop at 2.0 and 0.85 (0.9 − 0.1 = 0.8 lands on 0.85), Ctrl+0 goes back to 1.0,
    // and a + made with Shift or on the keypad zooms in as Ctrl+= does.
    for (const Step& step : steps) {
        ui.setZoom(step.from);
        press(step.key, step.modifiers);
        EXPECT_DOUBLE_EQ(ui.zoom(), step.to) << step.from << " key " << step.key;
    }
}

namespace {

// The warnings Qt writes while a test presses keys.
QStringList& warningsSeen() {
    // A message handler is a plain function pointer and cannot capture, so what it records goes
    // into this function-local static list, which each press clears before use.
    static QStringList seen;
    return seen;
}

void noteWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Debug and info messages go unrecorded; warnings, critical and fatal messages are kept, so a
    // warning such as Qt's note of an ambiguous shortcut fails the check.
    if (type != QtDebugMsg && type != QtInfoMsg) warningsSeen() << message;
}

}  // namespace

// Qt takes a press that matches two shortcuts as ambiguous and runs neither. The desktop's
// key mapper offers one press as several key combinations: the key with every modifier held
// as on its unshifted level, then the character that Shift makes with Shift taken off
// (Ctrl+Shift+= on a US keyboard is both Ctrl+Shift+= and Ctrl++).
TEST_F(WindowTest, EachPressOfAZoomKeyMatchesOneShortcutAndStepsOnceWithoutWarning) {
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const auto key = [](Qt::KeyboardModifiers modifiers, Qt::Key k) { return QKeyCombination(modifiers, k); };
    struct Press {
        const char* what;
        QList<QKeyCombination> offered;
        Id command;
        double from, to;
    } presses[] = {
        {"Ctrl+Shift+= (Ctrl++), US", {key(ctrlShift, Qt::Key_Equal), key(ctrl, Qt::Key_Plus)}, Id::zoomIn, 1.0, 1.1},
        {"Ctrl+=, US", {key(ctrl, Qt::Key_Equal)}, Id::zoomIn, 1.0, 1.1},
        {"Ctrl+-, US", {key(ctrl, Qt::Key_Minus)}, Id::zoomOut, 1.0, 0.9},
        {"Ctrl+0", {key(ctrl, Qt::Key_0)}, Id::actualSize, 1.5, 1.0},
        {"Ctrl and the keypad's +", {key(ctrl | Qt::KeypadModifier, Qt::Key_Plus)}, Id::zoomIn, 1.0, 1.1},
        {"Ctrl and the keypad's -", {key(ctrl | Qt::KeypadModifier, Qt::Key_Minus)}, Id::zoomOut, 1.0, 0.9},
        {"Ctrl++, + on a key of its own", {key(ctrl, Qt::Key_Plus)}, Id::zoomIn, 1.0, 1.1},
        {"Ctrl+Shift++, + on a key of its own",
         {key(ctrlShift, Qt::Key_Plus), key(ctrl, Qt::Key_Asterisk)},
         Id::zoomIn,
         1.0,
         1.1},
        {"Ctrl+Shift+0 (Ctrl+=), = over 0",
         {key(ctrlShift, Qt::Key_0), key(ctrl, Qt::Key_Equal)},
         Id::zoomIn,
         1.0,
         1.1},
    };
    // Each press lists every combination the key mapper offers for it; exactly one of them may
    // meet exactly one shortcut.
    for (const Press& press : presses) {
        // Every key of every window command the press could stand for.
        QList<std::pair<QAction*, QKeyCombination>> matched;
        // A shortcut of more than one key, or one on a disabled action, cannot answer a single
        // press and is skipped. Each matching (action, combination) pair is kept, so an action
        // holding two of the offered forms also breaks the count of one.
        for (QAction* action : window().actions())
            for (const QKeySequence& keys : action->shortcuts())
                for (const QKeyCombination& offered : press.offered)
                    if (action->isEnabled() && keys.count() == 1 && keys[0] == offered)
                        matched.push_back({action, offered});
        // Because this is ASSERT_EQ, the first mismatch ends the whole test and the presses after
        // it go unchecked.
        ASSERT_EQ(matched.size(), 1) << press.what << ": the press matches " << matched.size() << " shortcuts";
        EXPECT_EQ(matched.front().first, command(press.command)) << press.what;

        // The matching combination, pressed, steps the zoom once and warns of nothing.
        app().ui().setZoom(press.from);
        warningsSeen().clear();
        // The earlier handler is put back right after the click's events are handled, so only
        // warnings raised by this one click are recorded.
        const QtMessageHandler before = qInstallMessageHandler(noteWarning);
        const QKeyCombination pressed = matched.front().second;
        // The combination that matched, not the first one offered, is what gets clicked; for the
        // keypad cases it carries KeypadModifier.
        QTest::keyClick(&window(), pressed.key(), pressed.keyboardModifiers());
        // Runs the events the click queued while the recording handler is still installed, so a
        // warning raised by posted work is caught too.
        QCoreApplication::processEvents();
        qInstallMessageHandler(before);
        EXPECT_DOUBLE_EQ(app().ui().zoom(), press.to) << press.what;
        EXPECT_TRUE(warningsSeen().isEmpty()) << press.what << ": " << qPrintable(warningsSeen().join("; "));
    }
}

TEST_F(WindowTest, ExactlyOneThemeCarriesTheCheckMark) {
    // Collects the text of every checked action: one name means one mark, and an empty list means
    // no mark.
    const auto checked = [&](const QList<QAction*>& actions) {
        QStringList names;
        for (QAction* action : actions)
            if (action->isChecked()) names << action->text();
        return names;
    };
    // Ctrl+Alt+3 chooses the theme at index 2, and both the window's theme commands and the tool
    // bar's Theme menu must mark it and nothing else.
    press(Qt::Key_3, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(app().ui().themeID(), Theme::all()[2].id);
    EXPECT_EQ(checked(window().commands().themeActions()), QStringList{Theme::all()[2].name});
    EXPECT_EQ(checked(window().toolbar()->themeMenu()->actions()), QStringList{Theme::all()[2].name});
    // Triggering the sixth entry of the tool bar's menu moves the mark in the window's theme
    // commands too, so both lists follow the theme that is chosen.
    window().toolbar()->themeMenu()->actions()[5]->trigger();
    EXPECT_EQ(checked(window().commands().themeActions()), QStringList{Theme::all()[5].name});
    app().ui().setThemeID("no-such-theme");  // the first theme is drawn, none is marked
    EXPECT_TRUE(checked(window().commands().themeActions()).isEmpty());
}

TEST_F(WindowTest, SelectionDecidesWhichCommandsAreEnabled) {
    const Song a = *store().newSong("A");
    const Song b = *store().newSong("B");
    struct Case {
        QSet<QString> selected;
        bool deleteSong, splitSheet, favorite;
        const char* deleteTitle;
    } cases[] = {{{}, false, false, false, "Delete Song…"},
                 {{a.id}, true, true, true, "Delete Song…"},
                 {{a.id, b.id}, true, false, false, "Delete 2 Songs…"}};
    // With none selected the three commands are off; with one they are all on; with two, the split
    // sheet and favourite commands are off and the delete title counts the songs.
    for (const Case& c : cases) {
        app().selection().setIds(c.selected);
        EXPECT_EQ(command(Id::deleteSong)->isEnabled(), c.deleteSong) << c.selected.size();
        EXPECT_EQ(command(Id::exportSplitSheet)->isEnabled(), c.splitSheet) << c.selected.size();
        EXPECT_EQ(command(Id::toggleFavorite)->isEnabled(), c.favorite) << c.selected.size();
        EXPECT_EQ(command(Id::deleteSong)->text(), c.deleteTitle);
    }
    // A disabled command ignores its keys.
    app().selection().setIds({a.id, b.id});
    // Ctrl+L is the favourite command: with two songs selected it is disabled and the song stays
    // as it was; with one selected it marks the song.
    press(Qt::Key_L, Qt::ControlModifier);
    EXPECT_FALSE(store().song(a.id)->favorite);
    app().selection().setIds({a.id});
    press(Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(store().song(a.id)->favorite);
    EXPECT_FALSE(toasts().toast());  // no notice for a favourite
}

TEST_F(WindowTest, UndoDeleteNamesWhatItPutsBack) {
    // With nothing deleted yet, the command has its bare title and is disabled.
    EXPECT_EQ(command(Id::undoDelete)->text(), "Undo Delete");
    EXPECT_FALSE(command(Id::undoDelete)->isEnabled());
    const Song song = *store().newSong("Night Drive");
    store().deleteSongs({song.id});
    EXPECT_EQ(command(Id::undoDelete)->text(), "Undo Delete “Night Drive”");
    const Song x = *store().newSong("X");
    const Song y = *store().newSong("Y");
    const Song z = *store().newSong("Z");
    store().deleteSongs({x.id, y.id, z.id});
    // The title follows the latest deletion: a single song is named in quotes, while several are
    // counted.
    EXPECT_EQ(command(Id::undoDelete)->text(), "Undo Delete 3 songs");
    // Ctrl+Alt+Z undoes the latest deletion, which brings Y back, and the title then names the
    // deletion made before it, so deletions are undone newest first.
    press(Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(store().song(y.id));
    EXPECT_EQ(command(Id::undoDelete)->text(), "Undo Delete “Night Drive”");
}

// A title holding "&" shows it: the View menu read "Rights _Splits" and the Help menu "File
// _Tags (Metadata) Help", Qt taking the "&" for the mark of an access key. So do the titles
// the catalogue brings (a deleted song's), the themes' and the tooltips named after them.
TEST_F(WindowTest, MenuItemsShowTheAmpersandsOfTheirTitles) {
    // Once "Rock & Roll" is deleted, its title appears in the Undo Delete command, a title that
    // comes from the catalogue and not from the code.
    const Song song = *store().newSong("Rock & Roll");
    store().deleteSongs({song.id});
    QStringList shown;
    // Gathers the shown titles of the entries in every top-level menu; a bar action without a menu
    // is skipped.
    for (const QAction* menu : window().menuBar()->actions())
        if (menu->menu()) shown << testsupport::shownTitles(*menu->menu());
    for (const QString& title : {QStringLiteral("Rights & Splits"), QStringLiteral("File & Tags (Metadata) Help"),
                                 QStringLiteral("Undo Delete “Rock & Roll”")})
        EXPECT_TRUE(shown.contains(title)) << title.toStdString() << " is not in " << shown.join(" | ").toStdString();
    // An underscore in any shown title is taken here as an "&" that was read as an access key.
    for (const QString& title : shown) EXPECT_FALSE(title.contains(u'_')) << title.toStdString();
    // Id(int(Id::section1) + 2) is the third section's command; its tooltip keeps the "&" and adds
    // the key, Ctrl+3.
    EXPECT_EQ(command(Id(int(Id::section1) + 2))->toolTip(), "Rights & Splits (Ctrl+3)");
}

TEST_F(WindowTest, DeletingAsksWithTheSongsTitleOrCount) {
    const Song a = *store().newSong("Night Drive");
    const Song b = *store().newSong("Other");
    app().actions().deleteSelectedSongs();  // nothing selected: only a beep
    EXPECT_EQ(services().beeps, 1);
    EXPECT_FALSE(app().state().confirmDeleteSongs());

    app().selection().setIds({a.id, b.id});
    // The scripted services expect this exact question and answer no, so both songs stay and the
    // confirm flag is false once more afterwards.
    services().expectConfirm("Delete 2 songs?", false);
    app().actions().deleteSelectedSongs();
    EXPECT_TRUE(store().song(a.id) && store().song(b.id));
    EXPECT_FALSE(app().state().confirmDeleteSongs());
    ASSERT_EQ(services().alerts.size(), 1);
    // The alert's accept button reads "Delete", and its text ends by pointing to the undo command
    // through its menu path.
    EXPECT_EQ(services().alerts[0].acceptText, "Delete");
    EXPECT_TRUE(services().alerts[0].informative.endsWith("You can undo this with Edit ▸ Undo Delete."));

    app().selection().setIds({a.id});
    // Answering yes deletes the song, clears the selection and posts a toast that offers undo.
    services().expectConfirm("Delete “Night Drive”?", true);
    app().actions().deleteSelectedSongs();
    EXPECT_FALSE(store().song(a.id));
    EXPECT_TRUE(app().selection().isEmpty());
    ASSERT_TRUE(toasts().toast());
    EXPECT_EQ(toasts().toast()->message, "Deleted “Night Drive”");
    EXPECT_TRUE(toasts().toast()->canUndo);

    // A single id that names no song, or none at all, is counted.
    app().selection().setIds({"gone"});
    // An id with no song behind it yields no title, so even a single one falls back to the counted
    // form.
    EXPECT_EQ(window().deleteTitle(), "Delete 1 songs?");
    app().selection().clear();
    services().expectConfirm("Delete 0 songs?", false);
    // Setting the confirm flag directly with nothing selected asks with a count of 0, and the
    // expectation set just before answers it.
    app().state().setConfirmDeleteSongs(true);
}

TEST_F(WindowTest, ANewerToastOutlivesTheOlderOnesTimer) {
    // Each toast takes the duration in force when notify is called: 150 ms for the first and 60 s
    // for the second.
    Timing& timing = services().mutableTiming();
    timing.toast = 150ms;
    toasts().notify("First");
    timing.toast = 60s;  // the second keeps its own, full time
    toasts().notify("Second");
    // By 450 ms the first toast's 150 ms timer has long fired; "Second" must still be current,
    // both on the board and in the window's view.
    QTest::qWait(450);
    ASSERT_TRUE(toasts().toast());
    EXPECT_EQ(toasts().toast()->message, "Second");
    ASSERT_TRUE(window().detail()->toasts()->view());
    EXPECT_EQ(window().detail()->toasts()->view()->toast().message, "Second");
}

TEST_F(WindowTest, AToastWithUndoStaysLongerAndAClosedOneStaysClosed) {
    Timing& timing = services().mutableTiming();
    // With a short plain time and a long undo time, an undoable toast still present after 300 ms
    // shows that the undo time is the one used.
    timing.toast = 100ms;
    timing.undoToast = 60s;
    toasts().notify("Deleted “A”", true);
    QTest::qWait(300);
    ASSERT_TRUE(toasts().toast());  // the undo time applies
    timing.undoToast = 100ms;
    // Once the undo time is cut to 100 ms, a new undoable toast replaces the first and goes away
    // by itself within the three seconds allowed.
    toasts().notify("Deleted “B”", true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !toasts().toast(); }, 3000));

    timing.toast = 60s;
    toasts().notify("Plain");
    ToastView* view = window().detail()->toasts()->view();
    ASSERT_TRUE(view);
    // The toast sits above the status bar, centred.
    const QRect area = window().detail()->rect();
    // The view's bottom edge sits bottomGap pixels above the bottom of the detail area; the + 1
    // turns QRect's inclusive bottom() into an edge.
    EXPECT_EQ(view->geometry().bottom() + 1, area.height() - ToastHost::bottomGap);
    EXPECT_NEAR(view->geometry().center().x(), area.center().x(), 1);
    // The close button clears the board's toast at once, long before its 60 s are up.
    QTest::mouseClick(view->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(toasts().toast());
}

// A failure the user must act on, the refusal of a restore here, stays until it is
// closed and shows its whole reason, however long; a success still goes by itself.
TEST_F(WindowTest, ARefusedRestoreStaysWithItsWholeReasonUntilClosed) {
    Timing& timing = services().mutableTiming();
    // With a 50 ms notice time, the 300 ms wait below shows that the error does not run on a
    // timer.
    timing.toast = 50ms;
    // At its narrowest the window gives the toast the least width, so the long reason wraps over
    // the most lines.
    window().resize(MainWindow::minimumWidth, 800);
    // The 140 x's make the file name, and so the reason that quotes it, much longer than a
    // notice's two lines.
    const QString name = "Cadenzo_2026-03-07_10-00-00_" + QString(140, 'x') + ".sqlite";
    const QString path = testsupport::makeTempDir("not-a-backup") + "/" + name;
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'x'));  // not a database
    }
    // The open panel is scripted to return this path, and the confirmation to answer yes.
    services().expectOpen("Choose a Cadenzo backup to restore.", path);
    services().expectConfirm("Restore “" + name + "”?", true);
    app().actions().restoreBackup();
    // The restore runs as a job, and the toast is looked at only after waitForAll reports that the
    // jobs are done.
    ASSERT_TRUE(app().jobs().waitForAll());
    ASSERT_TRUE(toasts().toast());
    ASSERT_TRUE(toasts().toast()->isError);
    const QString refusal = toasts().toast()->message;
    EXPECT_TRUE(refusal.startsWith("The backup “" + name + "” is not a usable catalog.")) << refusal.toStdString();

    QTest::qWait(300);  // far past the time of a notice
    ToastView* view = window().detail()->toasts()->view();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->toast().message, refusal);
    QString shown = view->shownMessage();
    EXPECT_FALSE(shown.contains(QChar(0x2026)));  // no ellipsis: nothing cut off
    EXPECT_GT(shown.count('\n'), 1);              // more than the two lines of a notice
    // Stripping all whitespace from both sides lets the shown text break its lines anywhere,
    // provided it drops or adds no other character.
    EXPECT_EQ(shown.remove(QRegularExpression("\\s")), QString(refusal).remove(QRegularExpression("\\s")));
    // The whole view must lie within the detail area, so a reason many lines long still fits on
    // screen.
    EXPECT_TRUE(window().detail()->rect().contains(view->geometry()));

    QTest::mouseClick(view->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(toasts().toast());
    // After the error is closed, a plain "Saved" notice still goes away on the 50 ms timer.
    toasts().notify("Saved");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !toasts().toast(); }, 3000));
}

TEST_F(WindowTest, TheBusyOverlayCoversBothColumnsAndHoldsTheCatalogCommands) {
    BusyOverlay* overlay = window().overlay();
    EXPECT_FALSE(overlay->isVisible());
    // The probe sits 20 pixels into the detail area at half its height, mapped into window
    // coordinates because the grab covers the whole window.
    const QPoint probe = window().detail()->mapTo(&window(), QPoint(20, window().detail()->height() / 2));
    const int before = qGray(window().grab().toImage().pixel(probe));
    app().state().setBusy(QString("Scanning audio files…"));
    settle();
    // Anything below 70% of the earlier grey level counts as dimmed.
    EXPECT_LT(qGray(window().grab().toImage().pixel(probe)), before * 0.7);  // dimmed
    EXPECT_TRUE(overlay->isVisible());
    // The overlay covers the whole central widget, sidebar included, and not only the detail
    // column.
    EXPECT_EQ(overlay->geometry(), window().centralWidget()->rect());
    EXPECT_TRUE(overlay->geometry().contains(window().sidebar()->geometry()));
    EXPECT_EQ(overlay->message(), "Scanning audio files…");
    EXPECT_FALSE(window().splitter()->isEnabled());
    // While the app is busy, commands that work on the whole catalogue are off, but switching
    // sections and zooming stay on; the tool bar's New Song button is off as well.
    for (Id id : {Id::newSong, Id::scanFolder, Id::restoreBackup, Id::eraseCatalog, Id::exportSongs, Id::backupNow})
        EXPECT_FALSE(command(id)->isEnabled()) << int(id);
    EXPECT_TRUE(command(Id::section2)->isEnabled());
    EXPECT_TRUE(command(Id::zoomIn)->isEnabled());
    EXPECT_FALSE(window().toolbar()->button("New Song")->isEnabled());

    // Clearing busy with nullopt hides the overlay and hands back the commands and the splitter at
    // once, with no settle needed.
    app().state().setBusy(std::nullopt);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_TRUE(command(Id::newSong)->isEnabled());
    EXPECT_TRUE(window().splitter()->isEnabled());
}

TEST_F(WindowTest, TheSearchTextStaysAcrossSections) {
    QLineEdit* search = window().toolbar()->searchField();
    EXPECT_EQ(search->placeholderText(), "Search titles, artists, ISRC, writers…");
    search->setFocus();
    // Typing into the field sets the app state's search text.
    QTest::keyClicks(search, "night");
    EXPECT_EQ(app().state().search(), "night");
    // Ctrl+5 switches the section and the text stays; revealing a song at a detail tab empties the
    // field.
    press(Qt::Key_5, Qt::ControlModifier);
    EXPECT_EQ(search->text(), "night");
    app().state().reveal("some-id", DetailTab::overview);
    EXPECT_EQ(search->text(), "");
}

TEST_F(WindowTest, SwitchingSectionsBuildsOnlyTheShownScreen) {
    int built = 0;
    // The factory counts its calls and names its screen, so the detail area's current screen can
    // be recognised.
    app().screens().set(AppSection::royalties, [&](AppContext&, QWidget* parent) {
        ++built;
        auto* screen = new QWidget(parent);
        screen->setObjectName("royalties-screen");
        return screen;
    });
    app().state().setSection(AppSection::royalties);
    // Choosing the section that is already shown builds nothing.
    app().state().setSection(AppSection::royalties);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(window().detail()->screen()->objectName(), "royalties-screen");
    app().state().setSection(AppSection::library);
    app().state().setSection(AppSection::royalties);
    EXPECT_EQ(built, 2);  // anew on every switch
    // The replaced screen is only scheduled for deletion; running deferred deletes first lets the
    // count find a single screen left.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window().findChildren<QWidget*>("royalties-screen").size(), 1);
}

TEST_F(WindowTest, BatchEditOpensItsSheetEvenWithoutASelection) {
    // The factory returns a bare dialog, so only the window's handling of the sheet is in play.
    app().sheets().set(Sheets::batchEdit, [](AppContext&, QWidget* parent) { return new QDialog(parent); });
    // Ctrl+Shift+B opens batch edit even though nothing is selected, and its id list stays empty.
    press(Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(app().state().showBatchEdit());
    EXPECT_TRUE(app().state().batchSongIDs().isEmpty());
    ASSERT_TRUE(window().batchSheet());
    EXPECT_TRUE(window().batchSheet()->isVisible());
    // Rejecting the dialog turns the state's flag off, so the sheet and the state agree.
    window().batchSheet()->reject();
    EXPECT_FALSE(app().state().showBatchEdit());
}

TEST_F(WindowTest, SidebarBadgesAndFooterFollowTheCatalog) {
    Sidebar* sidebar = window().sidebar();
    settle();
    // Before any figures are counted, every badge is empty rather than "0".
    for (AppSection s : kAllAppSections) EXPECT_EQ(sidebar->model()->badge(s), "") << int(s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().figures().healthKnown(); }));
    EXPECT_EQ(sidebar->footer()->verdictText(), "Looking sharp");  // 100 without songs
    EXPECT_EQ(sidebar->footer()->lifetimeText(), Fmt::compactMoney(0, "USD"));

    store().newSong("One");
    store().newSong("Two");
    store().newRelease();
    SyncDeal pitched;
    pitched.stage = "Pitched";
    store().save(pitched);
    RoyaltyEntry income;
    income.amount = 12500;
    store().save(income);
    // flush brings the figures up to date before the badges and the footer are read.
    window().figures().flush();
    EXPECT_EQ(sidebar->model()->badge(AppSection::library), "2");
    EXPECT_EQ(sidebar->model()->badge(AppSection::releases), "1");
    EXPECT_EQ(sidebar->model()->badge(AppSection::sync), "1");
    // The rights section gets no badge from these records.
    EXPECT_EQ(sidebar->model()->badge(AppSection::rights), "");
    // An income of 12500 shows in compact form as "$12.5K".
    EXPECT_EQ(sidebar->footer()->lifetimeText(), "$12.5K");

    // The footer's earnings button leads to royalties and its health button to health.
    QTest::mouseClick(sidebar->footer()->earningsButton(), Qt::LeftButton);
    EXPECT_EQ(app().state().section(), AppSection::royalties);
    QTest::mouseClick(sidebar->footer()->healthButton(), Qt::LeftButton);
    EXPECT_EQ(app().state().section(), AppSection::health);
    // A click beside the rows keeps the section chosen.
    QListView* list = sidebar->list();
    // A click 2 pixels above the bottom of the viewport lands below the last row and hits none, so
    // the section and the single selected row stay.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, list->viewport()->height() - 2));
    EXPECT_EQ(app().state().section(), AppSection::health);
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), 1);
    // Row 1 of the model is the releases section, and a click at its centre chooses it.
    const QRect row = list->visualRect(sidebar->model()->index(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(app().state().section(), AppSection::releases);
}

using SidebarFooterTest = AppTest;

TEST_F(SidebarFooterTest, ShowsNoScoreUntilTheHealthPassIsIn) {
    store().newSong("Untitled demo");
    store().newSong("Another demo");
    CatalogFigures figures(store());
    SidebarFooter footer(app(), figures);
    footer.show();
    // A footer built on its own figures, with no window, starts before any health pass: its ring
    // has no score and its verdict is empty.
    EXPECT_FALSE(footer.ring()->hasScore());
    EXPECT_EQ(footer.verdictText(), "");

    // startHealth begins the pass; once the result is known, the ring shows the store's catalogue
    // score and the verdict is what verdict() gives for that score.
    figures.startHealth();
    ASSERT_TRUE(QTest::qWaitFor([&] { return figures.healthKnown(); }));
    const int score = store().health().catalogScore();
    ASSERT_LT(score, 100);  // the songs lack what the checks look for
    ASSERT_TRUE(footer.ring()->hasScore());
    EXPECT_EQ(footer.ring()->score(), score);
    EXPECT_EQ(footer.verdictText(), SidebarFooter::verdict(score));
}

// The sidebar's counts group their digits as every other count the program shows does
// ("1,234 songs" in the status bar): a catalogue of a hundred thousand songs read "100000".
TEST_F(SidebarFooterTest, SidebarCountsGroupTheirDigits) {
    CatalogFigures figures(store());
    SidebarModel model(figures);
    // The library row is found through SidebarModel::row, and its badge is read straight from the
    // model's role.
    const QModelIndex library = model.index(SidebarModel::row(AppSection::library));
    EXPECT_EQ(library.data(SidebarModel::BadgeRole).toString(), "");
    const struct {
        int added;
        const char* badge;
    } steps[] = {{7, "7"}, {993, "1,000"}, {234, "1,234"}};
    // 7 songs give "7"; 993 more make 1000, shown as "1,000"; 234 more make 1234, shown as
    // "1,234".
    for (const auto& step : steps) {
        store().bundles().insert(songsWithWriters(step.added));
        figures.flush();
        EXPECT_EQ(library.data(SidebarModel::BadgeRole).toString(), QString::fromUtf8(step.badge)) << step.badge;
    }
}

// A score of 85 or more reads as sharp, 60 to 84 as gaps, and below 60 as needing attention; each
// bound is checked from both sides.
TEST(SidebarFooter, VerdictsByScore) {
    EXPECT_EQ(SidebarFooter::verdict(100), "Looking sharp");
    EXPECT_EQ(SidebarFooter::verdict(85), "Looking sharp");
    EXPECT_EQ(SidebarFooter::verdict(84), "A few gaps to fill");
    EXPECT_EQ(SidebarFooter::verdict(60), "A few gaps to fill");
    EXPECT_EQ(SidebarFooter::verdict(59), "Needs attention");
    EXPECT_EQ(SidebarFooter::verdict(0), "Needs attention");
}

TEST_F(WindowTest, ALongBadgeLeavesTheSubtitleItsWholeLine) {
    // Rows as wide as the sidebar's ideal width, each with a six-digit badge, grouped.
    QStandardItemModel rows;
    // A standard model holding every section's title, subtitle, symbol and a grouped six-digit
    // badge lets the delegate paint without the catalogue.
    for (AppSection section : kAllAppSections) {
        auto* row = new QStandardItem(appSectionTitle(section));
        row->setData(SectionInfo::subtitle(section), SidebarModel::SubtitleRole);
        row->setData(SectionInfo::icon(section), SidebarModel::SymbolRole);
        row->setData(QStringLiteral("100,000"), SidebarModel::BadgeRole);
        rows.appendRow(row);
    }
    // The delegate reads the zoom from the UI state, so setting the zoom changes both its size
    // hint and how it paints.
    SidebarDelegate delegate(app().ui());
    for (double zoom : {1.0, 2.0}) {
        app().ui().setZoom(zoom);
        for (int r = 0; r < rows.rowCount(); ++r) {
            const QModelIndex index = rows.index(r, 0);
            SCOPED_TRACE(testing::Message() << index.data().toString().toStdString() << " at zoom " << zoom);
            QStyleOptionViewItem option;
            // Each row is painted at the sidebar's ideal width and at the height the delegate asks
            // for.
            option.rect =
                QRect(QPoint(0, 0), QSize(Sidebar::idealWidthAt(zoom), delegate.sizeHint({}, index).height()));
            // painted::of returns every text the paint draws along with its box; texts are matched
            // by equality, so a title or subtitle that had been shortened would not be found.
            const std::vector<painted::Text> texts =
                painted::of([&](QPainter& p) { delegate.paint(&p, option, index); }, option.rect.size());
            const auto painted = [&](const QString& text) {
                return std::find_if(texts.begin(), texts.end(), [&](const painted::Text& t) { return t.text == text; });
            };
            EXPECT_NE(painted(index.data(SidebarModel::SubtitleRole).toString()), texts.end())
                << painted::joined(texts);
            const auto title = painted(index.data().toString());
            const auto badge = painted(QStringLiteral("100,000"));
            ASSERT_NE(title, texts.end()) << painted::joined(texts);
            ASSERT_NE(badge, texts.end());
            // The title must end at or before the point where the badge begins, so the two never
            // overlap.
            EXPECT_LE(title->box.right(), badge->box.left());
        }
    }
}

// In the sidebar at its narrowest (a small window at a large zoom, its list scrolling), a
// badge that would shorten a section's name moves to the subtitle's line: the names stay whole.
TEST_F(WindowTest, AtItsNarrowestTheSidebarKeepsEverySectionsNameWhole) {
    QStandardItemModel rows;
    for (AppSection section : kAllAppSections) {
        auto* row = new QStandardItem(appSectionTitle(section));
        row->setData(SectionInfo::subtitle(section), SidebarModel::SubtitleRole);
        row->setData(SectionInfo::icon(section), SidebarModel::SymbolRole);
        row->setData(QStringLiteral("1,204"), SidebarModel::BadgeRole);
        rows.appendRow(row);
    }
    SidebarDelegate delegate(app().ui());
    for (double zoom : {1.0, 2.0}) {
        app().ui().setZoom(zoom);
        // At its minimum width the list scrolls, so its vertical bar takes PM_ScrollBarExtent out
        // of the width left for the rows.
        const int width = Sidebar::minimumWidthAt(zoom) - window().style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        for (int r = 0; r < rows.rowCount(); ++r) {
            const QModelIndex index = rows.index(r, 0);
            SCOPED_TRACE(testing::Message() << index.data().toString().toStdString() << " at zoom " << zoom);
            QStyleOptionViewItem option;
            option.rect = QRect(QPoint(0, 0), QSize(width, delegate.sizeHint({}, index).height()));
            const std::vector<painted::Text> texts =
                painted::of([&](QPainter& p) { delegate.paint(&p, option, index); }, option.rect.size());
            const auto painted = [&](const QString& text) {
                return std::find_if(texts.begin(), texts.end(), [&](const painted::Text& t) { return t.text == text; });
            };
            const auto badge = painted(QStringLiteral("1,204"));
            // The name must be found whole, by exact text, and the badge's right edge must fall
            // within the narrowed row.
            ASSERT_NE(painted(index.data().toString()), texts.end()) << painted::joined(texts);
            ASSERT_NE(badge, texts.end());
            EXPECT_LE(badge->box.right(), width);
        }
    }
}

TEST_F(WindowTest, TheStatusBarCountsAndShowsTheSelectionOnlyInTheLibrary) {
    StatusBar* bar = window().detail()->statusBar();
    // Each read flushes the figures first and lists the leading items before the trailing ones.
    const auto texts = [&] {
        window().figures().flush();
        QStringList all;
        for (const StatusBar::Item& item : bar->leadingItems()) all << item.text;
        for (const StatusBar::Item& item : bar->trailingItems()) all << item.text;
        return all;
    };
    EXPECT_EQ(texts(), (QStringList{"0 songs", "0 releases", "0 deals"}));
    const Song a = *store().newSong("A");
    const Song b = *store().newSong("B");
    SyncDeal passed;
    passed.stage = "Passed";  // counted here, unlike the sidebar
    store().save(passed);
    // A selection in the library adds a fourth leading item, "2 selected", drawn with the accent.
    app().selection().setIds({a.id, b.id});
    EXPECT_EQ(texts(), (QStringList{"2 songs", "0 releases", "1 deal", "2 selected"}));
    EXPECT_TRUE(bar->leadingItems().last().accent);
    // In another section the selection's item goes away; back in the library it returns.
    app().state().setSection(AppSection::rights);
    EXPECT_EQ(texts(), (QStringList{"2 songs", "0 releases", "1 deal"}));
    app().state().setSection(AppSection::library);
    EXPECT_EQ(texts().size(), 4);
    store().deleteSongs({b.id});
    // A single song takes the singular form.
    EXPECT_EQ(texts().first(), "1 song");

    store().backups().backupNow();
    EXPECT_EQ(texts().last(), "Backed up now");
    // The bar's text keeps its size at every zoom.
    const int height = bar->sizeHint().height();
    app().ui().setZoom(2.0);
    EXPECT_EQ(bar->sizeHint().height(), height);
}

TEST_F(WindowTest, TheBackupTimeIsSaidAgainWhileTheBarShowsAndWhenItShowsAgain) {
    StatusBar* bar = window().detail()->statusBar();
    const auto backup = [&] { return bar->trailingItems().isEmpty() ? QString() : bar->trailingItems().last().text; };
    // A fixed start on the scripted clock makes the relative text predictable.
    const Date start = Date::fromSeconds(1'780'000'000);
    services().setNow(start);
    store().backups().backupNow();
    EXPECT_EQ(backup(), "Backed up now");
    // relativeTimes is how often the bar says the time again; hiding and showing the bar runs its
    // clock with this 20 ms period, so the text moves on to five minutes by itself.
    services().mutableTiming().relativeTimes = 20ms;
    bar->hide();
    bar->show();  // the bar's clock runs while it shows
    services().setNow(Date::fromSeconds(start.secondsSince1970 + 5 * 60));
    EXPECT_TRUE(QTest::qWaitFor([&] { return backup() == "Backed up 5 minutes ago"; }, 2000)) << backup().toStdString();

    bar->hide();
    services().mutableTiming().relativeTimes = 1h;  // no help from the clock from here on
    // Three hours on, with the period at one hour, only showing the bar can bring the text up to
    // date before it is read.
    services().setNow(Date::fromSeconds(start.secondsSince1970 + 3 * 3600));
    bar->show();
    EXPECT_EQ(backup(), "Backed up 3 hours ago");  // said again as it shows
}

// The time shown is this catalogue's own newest backup: never one another catalogue
// made a moment ago (the settings are shared by every catalogue a user opens).
TEST_F(WindowTest, TheBackupTimeShownIsThisCataloguesOwn) {
    StatusBar* bar = window().detail()->statusBar();
    DataPane pane(app());
    const auto shown = [&] { return bar->trailingItems().isEmpty() ? QString() : bar->trailingItems().last().text; };
    const Date start = Date::fromSeconds(1'780'000'000);
    services().setNow(start);
    {
        // A second store in its own temporary folder makes a backup dated four minutes before now,
        // and it is destroyed at the end of the block.
        CatalogStore other(testsupport::makeTempDir(QStringLiteral("other")));
        other.setClock([&] { return start.addingSeconds(-4 * 60); });
        ASSERT_TRUE(other.backups().backupNow());  // another catalogue's, a moment ago
    }
    // Neither the bar nor the data pane takes the other catalogue's backup as this catalogue's.
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(pane.statusText(), "Last backup: never · 0 saved");

    // A minute later this store's own backup shows as just made, and the pane counts it as the one
    // saved.
    services().setNow(start.addingSeconds(60));
    store().backups().backupNow();
    EXPECT_EQ(shown(), "Backed up now");
    EXPECT_TRUE(pane.statusText().endsWith(" · 1 saved")) << pane.statusText().toStdString();
}

TEST_F(WindowTest, ImportAndExportLoseTheirHighlightWhenTheirMenuClosesAway) {
    for (const char* title : {"Import", "Export", "Theme"}) {
        SCOPED_TRACE(title);
        QToolButton* button = window().toolbar()->button(title);
        ASSERT_TRUE(button && button->menu());
        const QPoint centre = button->rect().center();
        QTest::mouseMove(button, centre);
        // The test waits until Qt counts the pointer as over the button, the state the highlight
        // depends on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return button->underMouse(); }));
        // The press opens the menu in a loop of its own; the pointer goes down to an entry
        // and the menu closes. On X11 the button hears nothing of this: leave and enter
        // events are not delivered while the menu holds the pointer, and an entry that opens
        // a file panel takes the next ones. The offscreen platform does deliver them, so the
        // test puts back the state X11 leaves.
        QTimer::singleShot(0, button->menu(), [&] {
            // The pointer moves to the lower middle of the window, well away from the button.
            QCursor::setPos(window().mapToGlobal(QPoint(window().width() / 2, window().height() - 20)));
            // Setting WA_UnderMouse by hand brings back what X11 leaves: the button still counted
            // under the pointer after the menu has gone.
            button->setAttribute(Qt::WA_UnderMouse, true);
            button->menu()->hide();
        });
        QTest::mousePress(button, Qt::LeftButton, {}, centre);
        // The window must then clear the button's under-mouse state itself within a second, and
        // that clearing removes the highlight.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !button->underMouse(); }, 1000));
        QTest::mouseRelease(&window(), Qt::LeftButton);  // the release the menu took
    }
}

TEST_F(WindowTest, AnnouncesItsFirstPaintOnce) {
    // A second window on the same app gives a fresh first paint to watch.
    MainWindow second(app());
    QSignalSpy painted(&second, &MainWindow::firstPainted);
    second.show();
    EXPECT_TRUE(painted.wait(3000));
    // A later repaint must not announce again, so the count stays at one.
    second.update();
    QTest::qWait(50);
    EXPECT_EQ(painted.count(), 1);
}

// The window may be shown while the catalogue's records are read (the program does so);
// what works on the whole catalogue starts only once it has been painted with them in.
class OpeningWindowTest : public AppTest {};

TEST_F(OpeningWindowTest, OpensOnceBothPaintedAndTheRecordsAreIn) {
    // Three songs are written before the app is reset, so the reopened store has records to load.
    for (int i = 0; i < 3; ++i) store().newSong(QStringLiteral("Song %1").arg(i));
    const QString folder = store().folder();
    resetApp();
    AppShell::Options options;
    options.services = std::make_unique<ScriptedServices>();
    options.audioOutput = std::make_shared<NullAudioOutputFactory>(audioClock());
    options.opened = std::make_unique<CatalogStore>(folder, QStringLiteral("Cadenzo.sqlite"), HealthCheck::rules(),
                                                    CatalogStore::Loading::onPool);
    options.openedFolder = folder;
    AppShell opening(std::move(options));
    // Built with Loading::onPool, the store is still loading when the window is made.
    ASSERT_TRUE(opening.store().isLoading());
    MainWindow window(opening);
    QSignalSpy painted(&window, &MainWindow::firstPainted);
    QSignalSpy loaded(&opening.store(), &CatalogStore::loaded);
    struct AtOpening {
        bool loading;
        std::size_t songs;
    };
    std::vector<AtOpening> seen;
    // Records, at the moment opened fires, whether the store is loading and how many songs it
    // holds.
    QObject::connect(&window, &MainWindow::opened, &window, [&] {
        seen.push_back({opening.store().isLoading(), opening.store().songs().size()});
    });
    const auto counts = [&] {
        window.figures().flush();
        QStringList all;
        for (const StatusBar::Item& item : window.detail()->statusBar()->leadingItems()) all << item.text;
        return all;
    };
    EXPECT_EQ(counts(), QStringList{"Opening your catalog…"});  // not "0 songs"
    window.show();
    // Showing the window brings the first paint; opened waits for both that paint and the loaded
    // signal, and fires with all three songs in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.empty(); }));
    EXPECT_EQ(counts(), (QStringList{"3 songs", "0 releases", "0 deals"}));
    EXPECT_FALSE(seen[0].loading);
    EXPECT_EQ(seen[0].songs, 3u);
    EXPECT_EQ(painted.count(), 1);
    EXPECT_EQ(loaded.count(), 1);
    // The health of the whole catalogue is counted from then on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.figures().healthKnown(); }));
    window.update();
    QTest::qWait(50);
    // After the health pass and a further paint, opened has still fired only once.
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(WindowTest, ClosingTheWindowWritesTheWaitingEdit) {
    const Song song = *store().newSong("Before");
    app().selection().setIds({song.id});
    // The edit goes into the draft without being saved, so one save is left waiting.
    app().draft().edit([](Song& s) { s.title = "Typed before closing"; });
    ASSERT_TRUE(app().draft().savePending());
    // Closing writes the waiting edit to the store, and no save remains pending.
    window().close();
    EXPECT_EQ(store().song(song.id)->title, "Typed before closing");
    EXPECT_FALSE(app().draft().savePending());
}

// Ctrl+N while another program holds the catalogue: the error says that no song was added,
// and why, and no song appears.
TEST_F(WindowTest, CtrlNUnderALockSaysNoSongWasAdded) {
    store().newSong("Already there");
    // The lock is taken on the catalogue's database file from outside the app; held() confirms it
    // before Ctrl+N is pressed.
    testsupport::WriteLock lock(store().dbPath());
    ASSERT_TRUE(lock.held());
    press(Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(toasts().toast());
    EXPECT_TRUE(toasts().toast()->isError);
    EXPECT_EQ(toasts().toast()->message, "No song was added. Another program is using the catalog.");
    // The count stays at one; once the lock is released, the same key adds a second song.
    EXPECT_EQ(store().songs().size(), 1u);
    lock.release();
    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(store().songs().size(), 2u);
}

// An edit the catalogue could not take shows an error that stays until it is closed; once
// the edit is saved after all, the error's cause has gone and so does the error. A newer
// toast shown meanwhile stays.
TEST_F(WindowTest, TheErrorOfAnUnsavedEditGoesOnceTheEditIsSaved) {
    // A 60 s notice time stops the newer toast below from going on a timer, so only the saved edit
    // can clear a toast here.
    services().mutableTiming().toast = 60s;
    const Song song = *store().newSong("Before");
    app().selection().setIds({song.id});
    // Takes the lock, makes the edit and flushes it, so the save is tried and fails; the lock is
    // handed back so the caller decides when the catalogue can be written again.
    const auto failToSave = [&](const QString& title) {
        auto lock = std::make_unique<testsupport::WriteLock>(store().dbPath());
        EXPECT_TRUE(lock->held());
        app().draft().edit([&](Song& s) { s.title = title; });
        app().draft().flush();
        EXPECT_TRUE(app().draft().hasUnsaved());
        return lock;
    };
    const QString failure =
        "Your change to “Typed under a lock” couldn't be saved. Another program is using the "
        "catalog. It is kept and saved as soon as the catalog can be written.";

    auto lock = failToSave("Typed under a lock");
    ASSERT_TRUE(toasts().toast());
    EXPECT_EQ(toasts().toast()->message, failure);
    ASSERT_TRUE(window().detail()->toasts()->view());
    // Dropping the lock lets the kept edit be written, with up to ten seconds allowed; the error
    // toast is then cleared and its view goes away.
    lock.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return store().song(song.id)->title == "Typed under a lock"; }, 10'000));
    EXPECT_FALSE(app().draft().hasUnsaved());
    EXPECT_FALSE(toasts().toast());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window().detail()->toasts()->view(); }, 3000));

    lock = failToSave("Typed under a lock again");
    ASSERT_TRUE(toasts().toast());
    // A newer notice replaces the error as the current toast, and once the edit is saved the newer
    // notice is kept: only the error the save answers is removed.
    toasts().notify("Something newer");
    lock.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app().draft().hasUnsaved(); }, 10'000));
    ASSERT_TRUE(toasts().toast());
    EXPECT_EQ(toasts().toast()->message, "Something newer");
}
