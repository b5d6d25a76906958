// Test entry point: redirects HOME, the XDG folders and the settings into a private
// temporary folder before anything reads them, then runs GoogleTest. Built a second time
// with CADENZO_TEST_GUI for tests that draw (fonts need a QGuiApplication).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#ifdef CADENZO_TEST_GUI
#include <QGuiApplication>
#endif

#include "support/temp_env.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const QString root = testsupport::tempRoot();
    for (const char* sub : {"home", "data", "config", "cache", "runtime"}) QDir(root).mkpath(QString::fromLatin1(sub));
    qputenv("HOME", (root + "/home").toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
    qputenv("XDG_CACHE_HOME", (root + "/cache").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + "/runtime").toUtf8());
#ifdef CADENZO_TEST_GUI
    // Also when CTest lists the tests, which it does without the tests' environment.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
    QCoreApplication::setApplicationName(QStringLiteral("Cadenzo"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root + "/config");
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root + "/config");
    return RUN_ALL_TESTS();
}
