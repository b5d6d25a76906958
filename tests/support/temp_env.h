#pragma once

#include <QString>

namespace testsupport {

// The private temporary folder the test process runs in; HOME, the XDG folders and
// the settings all point inside it, so no test can touch the real home folder.
QString tempRoot();

// A fresh empty folder inside tempRoot(), unique per call.
QString makeTempDir(const QString& hint = QStringLiteral("t"));

// Folder of the checked-in sources (for fixtures).
QString sourceDir();

}  // namespace testsupport
