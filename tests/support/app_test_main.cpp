// Entry point of the application's interface tests: the offscreen platform on a
// 1920 × 1080 screen, a private home and settings folder, US English, UTC, no
// animations and the bundled fonts and style, then GoogleTest.
//
// Built with CADENZO_TEST_SCREENS naming another screen file of tests/, the screens it
// describes instead (a laptop's 1280 × 800 beside the desk's 1920 × 1080).
//
// Built with CADENZO_TEST_DRAGS, the minimal platform instead: the offscreen one ends
// every drag the moment it starts, dropping nothing, while the minimal one carries a drag
// out on the mouse events a test sends, as a desktop does.
#include <gtest/gtest.h>
#include <time.h>

#include <QApplication>
#include <QLocale>
#include <QStandardPaths>

#include "platform/parallel.h"
#include "support/temp_env.h"
#include "ui/kit/application_look.h"
#include "ui/kit/themed.h"
#include "ui/kit/ui_state.h"

#ifndef CADENZO_TEST_SCREENS
#define CADENZO_TEST_SCREENS "screen-1920x1080.json"
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::isolateEnvironment();
#ifdef CADENZO_TEST_DRAGS
    qputenv("QT_QPA_PLATFORM", "minimal:enable_fonts");
#else
    qputenv("QT_QPA_PLATFORM",
            ("offscreen:configfile=" + testsupport::sourceDir() + "/tests/" CADENZO_TEST_SCREENS).toUtf8());
#endif
    qputenv("LANG", "C.UTF-8");
    qputenv("TZ", "UTC");
    tzset();
    // No desktop bus: the file manager is never asked and never opens a window.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    QApplication app(argc, argv);
    // Declared after the application object, so work left on the pool ends before it goes.
    const Parallel::DrainAtEnd drained;
    testsupport::isolateSettings();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QStandardPaths::setTestModeEnabled(true);
    kit::setAnimationsEnabled(false);
    kit::installApplicationLook(app, UIState::shared());
    return RUN_ALL_TESTS();
}
