// Entry point of the interface tests: the offscreen platform on a 1920 × 1080 screen,
// a private home and settings folder, US English, UTC, no animations and the bundled
// fonts, then GoogleTest.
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

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::isolateEnvironment();
    qputenv("QT_QPA_PLATFORM",
            ("offscreen:configfile=" + testsupport::sourceDir() + "/tests/screen-1920x1080.json").toUtf8());
    qputenv("TZ", "UTC");
    tzset();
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
