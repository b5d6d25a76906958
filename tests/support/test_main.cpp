// Test entry point: redirects HOME, the XDG folders and the settings into a private
// temporary folder before anything reads them, then runs GoogleTest.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "support/temp_env.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::isolateEnvironment();
    QCoreApplication app(argc, argv);
    testsupport::isolateSettings();
    return RUN_ALL_TESTS();
}
