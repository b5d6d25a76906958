#include "support/temp_env.h"

#include <QAtomicInt>
#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>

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
    const QString path = QStringLiteral("%1/%2-%3").arg(tempRoot(), hint).arg(counter.fetchAndAddRelaxed(1));
    QDir().mkpath(path);
    return path;
}

QString sourceDir() { return QStringLiteral(CADENZO_SOURCE_DIR); }

}  // namespace testsupport
