/*
 * Gives the test process one temporary root, made on the first call and removed by its static
 * QTemporaryDir at exit. It points HOME, the XDG folders and both QSettings formats into that
 * root. makeTempDir() hands out numbered subfolders of it. isolateEnvironment() only sets
 * environment variables and makes folders, while isolateSettings() sets the application's names
 * and paths, so they run on either side of creating the application object.
 */
#include "support/temp_env.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtGlobal>

#include "platform/settings_file.h"

namespace testsupport {

namespace {
QTemporaryDir& rootDir() {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/cadenzo-test-XXXXXX"));
    return dir;
}
}  // namespace

QString tempRoot() { return rootDir().path(); }

QString makeTempDir(const QString& hint) {
    static QAtomicInt counter;
    // The atomic counter gives concurrent callers distinct numbers: the default hint "t" yields
    // <root>/t-0, then <root>/t-1, and so on.
    const QString path = QStringLiteral("%1/%2-%3").arg(tempRoot(), hint).arg(counter.fetchAndAddRelaxed(1));
    QDir().mkpath(path);
    return path;
}

void isolateEnvironment() {
    const QString root = tempRoot();
    for (const char* sub : {"home", "data", "config", "cache", "runtime"}) QDir(root).mkpath(QString::fromLatin1(sub));
    // Qt insists that the runtime folder is private to its owner.
    QFile::setPermissions(root + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", (root + "/home").toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
    qputenv("XDG_CACHE_HOME", (root + "/cache").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + "/runtime").toUtf8());
}

void isolateSettings() {
    QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
    QCoreApplication::setApplicationName(QStringLiteral("Cadenzo"));
    // Both the native and the INI format are redirected, so settings written in either form land
    // in the private config folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, tempRoot() + "/config");
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, tempRoot() + "/config");
    SettingsFile::useByDefault();
}

QString sourceDir() { return QStringLiteral(CADENZO_SOURCE_DIR); }

}  // namespace testsupport
