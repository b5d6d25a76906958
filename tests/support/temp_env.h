#pragma once

#include <QString>

namespace testsupport {

// The private temporary folder the test process runs in; HOME, the XDG folders and
// the settings all point inside it, so no test can touch the real home folder.
QString tempRoot();

// A fresh empty folder inside tempRoot(), unique per call.
QString makeTempDir(const QString& hint = QStringLiteral("t"));

// Points HOME and the XDG folders into tempRoot(); call before the application object.
void isolateEnvironment();
// Keeps the application's settings inside tempRoot(); call after the application
// object exists.
void isolateSettings();

// Folder of the checked-in sources (for fixtures).
QString sourceDir();

}  // namespace testsupport
