// Edit ▸ Undo, Redo, Cut, Copy, Paste and Select All in the whole program's window: they act
// on the widget with the focus where it can take them (a text field; Select All in the song
// table), are disabled where it cannot, and never leave a warning behind.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "app/commands.h"
#include "app/core/app_state.h"
#include "app/core/song_selection.h"
#include "program_window_fixture.h"
#include "store/catalog_store.h"
#include "ui/kit/form_fields.h"
#include "ui/library/song_table_view.h"
#include "ui/releases/releases_editor.h"

namespace {

using Id = Commands::Id;

// The warnings Qt writes while a test runs.
QStringList* caughtWarnings = nullptr;

void catchWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (caughtWarnings && type >= QtWarningMsg) *caughtWarnings << message;
}

class EditCommandsTest : public ProgramWindowTest {
protected:
    void SetUp() override {
        ProgramWindowTest::SetUp();
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        caughtWarnings = &warnings;
        previousHandler = qInstallMessageHandler(catchWarnings);
    }
    void TearDown() override {
        qInstallMessageHandler(previousHandler);
        caughtWarnings = nullptr;
        ProgramWindowTest::TearDown();
    }

    QAction* command(Id id) { return window().commands().action(id); }
    QMenu* editMenu() {
        QMenu* edit = window().commands().menu("Edit");
        edit->popup(window().mapToGlobal(QPoint(40, 10)));
        return edit;
    }
    // Closes the menu; the window is active again, as on a desktop (the offscreen
    // platform leaves the closed menu active).
    void closeMenu(QMenu* edit) {
        edit->close();
        window().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window()));
    }
    // The six commands' enabled states, in menu order, as the open Edit menu shows them.
    QList<bool> enabled() {
        QMenu* edit = editMenu();
        QList<bool> out;
        for (Id id : {Id::undo, Id::redo, Id::cut, Id::copy, Id::paste, Id::selectAll}) out << command(id)->isEnabled();
        edit->close();
        return out;
    }
    // An item chosen in the open Edit menu (a disabled one does nothing).
    void choose(Id id) {
        QMenu* edit = editMenu();
        if (command(id)->isEnabled()) command(id)->trigger();
        closeMenu(edit);
        QCoreApplication::processEvents();
    }
    void focus(QWidget* widget) {
        widget->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == widget; }, 5000));
    }
    void settle() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }

    QStringList warnings;
    QtMessageHandler previousHandler = nullptr;
};

TEST_F(EditCommandsTest, ATextFieldTakesEachCommandWhenItCan) {
    store().newRelease();
    app().state().setSection(AppSection::releases);
    settle();
    auto* editor = window().findChild<ReleaseEditor*>();
    ASSERT_NE(editor, nullptr);
    QLineEdit* title = editor->titleField();
    focus(title);
    title->setText({});
    QGuiApplication::clipboard()->clear();
    // Empty, nothing typed, nothing to paste: nothing to do.
    EXPECT_EQ(enabled(), (QList<bool>(6, false)));

    QTest::keyClicks(title, "Night Drive");
    EXPECT_EQ(enabled(), (QList<bool>{true, false, false, false, false, true}));
    choose(Id::selectAll);
    EXPECT_EQ(title->selectedText(), "Night Drive");
    EXPECT_EQ(enabled(), (QList<bool>{true, false, true, true, false, true}));
    choose(Id::copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Night Drive");
    choose(Id::cut);
    EXPECT_EQ(title->text(), "");
    EXPECT_TRUE(enabled()[4]);  // the clipboard holds text to paste
    choose(Id::paste);
    choose(Id::paste);
    EXPECT_EQ(title->text(), "Night DriveNight Drive");
    choose(Id::undo);
    EXPECT_EQ(title->text(), "Night Drive");
    EXPECT_TRUE(enabled()[1]);
    choose(Id::redo);
    EXPECT_EQ(title->text(), "Night DriveNight Drive");

    // Read-only, the field still copies and selects, and changes nothing.
    title->setReadOnly(true);
    choose(Id::selectAll);
    EXPECT_EQ(enabled(), (QList<bool>{false, false, false, true, false, true}));
    choose(Id::paste);
    EXPECT_EQ(title->text(), "Night DriveNight Drive");
    EXPECT_TRUE(warnings.filter("No such method").isEmpty()) << warnings.join(u'\n').toStdString();
}

TEST_F(EditCommandsTest, SelectAllInTheSongTableSelectsEverySongAndNothingElseActs) {
    for (const char* title : {"A", "B", "C"}) store().newSong(title);
    app().state().setSection(AppSection::library);
    settle();
    auto* table = window().findChild<SongTableView*>();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->model()->rowCount(), 3);
    focus(table);
    EXPECT_EQ(enabled(), (QList<bool>{false, false, false, false, false, true}));
    choose(Id::selectAll);
    EXPECT_EQ(app().selection().ids().size(), 3);
    for (Id id : {Id::undo, Id::redo, Id::cut, Id::copy, Id::paste}) choose(id);
    app().selection().setIds({});
    // The key does the same.
    QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(app().selection().ids().size(), 3);
    EXPECT_EQ(store().songs().size(), 3u);
    EXPECT_TRUE(warnings.filter("No such method").isEmpty()) << warnings.join(u'\n').toStdString();
}

TEST_F(EditCommandsTest, TheReleaseEditorItselfTakesNoneAndTheFieldsFollowTheFocus) {
    Release release = *store().newRelease();
    release.title = "Blue Hour";
    store().save(release);
    app().state().setSection(AppSection::releases);
    settle();
    auto* editor = window().findChild<ReleaseEditor*>();
    ASSERT_NE(editor, nullptr);
    focus(editor->titleField());
    EXPECT_TRUE(enabled()[5]);
    // The editor's own area (a click on its background) has the focus: nothing to act on.
    focus(editor);
    EXPECT_EQ(enabled(), (QList<bool>(6, false)));
    for (Id id : {Id::undo, Id::redo, Id::cut, Id::copy, Id::paste, Id::selectAll}) choose(id);
    for (Qt::Key key : {Qt::Key_Z, Qt::Key_C, Qt::Key_V, Qt::Key_A}) QTest::keyClick(editor, key, Qt::ControlModifier);
    EXPECT_EQ(editor->titleField()->text(), "Blue Hour");
    EXPECT_TRUE(warnings.filter("No such method").isEmpty()) << warnings.join(u'\n').toStdString();
    // Opening the menu from the keyboard lends the menu bar the focus: the field stays the target.
    focus(editor->titleField());
    window().menuBar()->setFocus(Qt::MenuBarFocusReason);
    EXPECT_TRUE(enabled()[5]);
}

}  // namespace
