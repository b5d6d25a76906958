// The program's command keys in its other windows (settings, help, about), pressed on the
// widget that has the focus there: they act as in the main window, a text field keeps
// its own keys, Escape closes the settings, and a modal sheet over the main window holds
// them all.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <utility>

#include "app/about_dialog.h"
#include "app/catalog_pane.h"
#include "app/core/app_state.h"
#include "app/core/toast_board.h"
#include "app/help_window.h"
#include "app/settings_dialog.h"
#include "app/settings_parts.h"
#include "store/catalog_backups.h"
#include "store/catalog_store.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/theme.h"
#include "ui/kit/ui_state.h"
#include "window_fixture.h"

namespace {

class OtherWindowKeysTest : public WindowTest {
public:
    void SetUp() override {
        WindowTest::SetUp();
        // Each overlay message as it is set: a backup the key started may have ended by the
        // time the key's events are processed.
        QObject::connect(&app().state(), &AppState::busyChanged, &window(), [this] {
            if (const std::optional<QString>& busy = app().state().busy()) busyShown_.append(*busy);
        });
    }
    // The settings window, open and active, with the focus in the Catalog pane's artist
    // field (clicked there, as a user would).
    QWidget* openSettingsInAField() {
        app().openSettings();
        SettingsDialog* settings = app().settingsWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(settings));
        QTest::mouseClick(settings->tabButtons()[1], Qt::LeftButton);
        auto* pane = qobject_cast<CatalogPane*>(settings->pane());
        EXPECT_TRUE(pane);
        if (!pane) return settings;
        QTest::mouseClick(pane->artistField(), Qt::LeftButton);
        EXPECT_EQ(QApplication::focusWidget(), pane->artistField());
        return settings;
    }
    QWidget* openHelp() {
        app().openHelp();
        EXPECT_TRUE(QTest::qWaitForWindowActive(app().helpWindow()));
        return app().helpWindow();
    }
    QWidget* openAbout() {
        app().openAbout();
        EXPECT_TRUE(QTest::qWaitForWindowActive(app().aboutWindow()));
        return app().aboutWindow();
    }
    // A key pressed where the keyboard is: the focused widget of the active window.
    void pressInActiveWindow(int key, Qt::KeyboardModifiers modifiers) {
        QWidget* target = QApplication::focusWidget();
        if (!target) target = QApplication::activeWindow();
        ASSERT_TRUE(target);
        QTest::keyClick(target, Qt::Key(key), modifiers);
        QCoreApplication::processEvents();
    }
    // Whether a backup started since the last call.
    bool backupStarted() { return std::exchange(busyShown_, {}).contains(QStringLiteral("Backing up the catalog…")); }

private:
    QStringList busyShown_;
};

TEST_F(OtherWindowKeysTest, TheCommandKeysActFromEveryOtherWindow) {
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const struct Window {
        const char* name;
        std::function<QWidget*(OtherWindowKeysTest&)> open;
    } windows[] = {
        {"settings", [](OtherWindowKeysTest& t) { return t.openSettingsInAField(); }},
        {"help", [](OtherWindowKeysTest& t) { return t.openHelp(); }},
        {"about", [](OtherWindowKeysTest& t) { return t.openAbout(); }},
    };
    UIState& ui = app().ui();
    for (const Window& window : windows) {
        SCOPED_TRACE(window.name);
        QWidget* shown = window.open(*this);
        ASSERT_TRUE(shown);

        const struct Zoom {
            double from;
            int key;
            Qt::KeyboardModifiers modifiers;
            double to;
        } zooms[] = {
            {1.0, Qt::Key_Equal, ctrl, 1.1},
            {1.0, Qt::Key_Minus, ctrl, 0.9},
            {1.5, Qt::Key_0, ctrl, 1.0},
            {1.0, Qt::Key_Plus, ctrl | Qt::KeypadModifier, 1.1},
        };
        for (const Zoom& zoom : zooms) {
            ui.setZoom(zoom.from);
            pressInActiveWindow(zoom.key, zoom.modifiers);
            EXPECT_DOUBLE_EQ(ui.zoom(), zoom.to) << "key " << zoom.key;
        }
        ui.setZoom(1.0);

        pressInActiveWindow(Qt::Key_4, ctrl);
        EXPECT_EQ(app().state().section(), kAllAppSections[3]);
        pressInActiveWindow(Qt::Key_1, ctrl);
        EXPECT_EQ(app().state().section(), kAllAppSections[0]);
        pressInActiveWindow(Qt::Key_3, ctrl | Qt::AltModifier);
        EXPECT_EQ(ui.themeID(), Theme::all()[2].id);
        ui.setThemeID(Theme::all()[0].id);

        pressInActiveWindow(Qt::Key_B, ctrl | Qt::AltModifier);
        EXPECT_TRUE(backupStarted());
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return toasts().toast() && toasts().toast()->message.startsWith(QStringLiteral("Backup saved: "));
        }));
        toasts().clear();
        EXPECT_TRUE(shown->isVisible());
        shown->close();
    }
    EXPECT_EQ(store().backups().backupList().size(), 3);
}

TEST_F(OtherWindowKeysTest, ATextFieldInTheSettingsKeepsItsOwnKeys) {
    openSettingsInAField();
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(field);
    QTest::keyClicks(field, QStringLiteral("Night Drive"));
    // Word deletion, select all and undo are the field's, not the program's.
    pressInActiveWindow(Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("Night "));
    pressInActiveWindow(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(field->selectedText(), QStringLiteral("Night "));
    pressInActiveWindow(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("Night Drive"));
    EXPECT_TRUE(field->hasFocus());
    // The zoom key beside them is the program's.
    pressInActiveWindow(Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(app().ui().zoom(), 1.1);
    EXPECT_EQ(field->text(), QStringLiteral("Night Drive"));
}

TEST_F(OtherWindowKeysTest, EscapeClosesTheSettingsWindow) {
    QWidget* settings = openSettingsInAField();
    pressInActiveWindow(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(settings->isVisible());
    // Opened again, it answers Escape as well from wherever the focus is.
    app().openSettings();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app().settingsWindow()));
    pressInActiveWindow(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(app().settingsWindow()->isVisible());
}

TEST_F(OtherWindowKeysTest, AModalSheetOverTheMainWindowHoldsTheKeysInTheOtherWindows) {
    app().sheets().set(Sheets::batchEdit, [](AppContext&, QWidget* parent) { return new QDialog(parent); });
    ASSERT_EQ(app().state().section(), kAllAppSections[0]);
    QWidget* settings = openSettingsInAField();
    app().state().openBatchEdit();
    QDialog* sheet = window().batchSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));

    // Back in the settings, beside the open sheet: nothing acts.
    settings->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(settings));
    pressInActiveWindow(Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(app().ui().zoom(), 1.0);
    pressInActiveWindow(Qt::Key_B, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(backupStarted());
    pressInActiveWindow(Qt::Key_4, Qt::ControlModifier);
    EXPECT_EQ(app().state().section(), kAllAppSections[0]);
    EXPECT_TRUE(sheet->isVisible());

    // Once the sheet is gone the keys act again.
    sheet->reject();
    QCoreApplication::processEvents();
    settings->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(settings));
    pressInActiveWindow(Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(app().ui().zoom(), 1.1);
}

}  // namespace
