// Test entry point: redirects HOME, the XDG folders and the settings into a private
// temporary folder before anything reads them, then runs GoogleTest. Built a second time
// with CADENZO_TEST_GUI for tests that draw (fonts need a QGuiApplication).
#include <gtest/gtest.h>

#include <QCoreApplication>
#ifdef CADENZO_TEST_GUI
#include <QGuiApplication>
#endif

#include "platform/parallel.h"
#include "support/temp_env.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::isolateEnvironment();
#ifdef CADENZO_TEST_GUI
    // Also when CTest lists the tests, which it does without the tests' environment.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    // Declared after the application object, so work left on the pool ends before it goes.
    const Parallel::DrainAtEnd drained;
    testsupport::isolateSettings();
    return RUN_ALL_TESTS();
}
