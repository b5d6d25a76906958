/*
 * Runs external tools for the writer's tests under fixed time limits, tells whether a tool is
 * installed, and lists the temporary files a write left in a folder.
 */
#include "audio/writer/writer_test_files.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include "audio/writer/file_rewrite.h"

namespace writertest {

QStringList leftoverTemporaryFiles(const QString& folder) {
    QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Keeps only the names that the writer's own rule marks as temporary.
    left.removeIf([](const QString& name) { return !NewFile::isTemporaryName(name); });
    return left;
}

int run(const QString& program, const QStringList& args, QByteArray* out) {
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(program, args);
    if (!p.waitForStarted(10000)) return -1;
    p.closeWriteChannel();
    // A process gets ten seconds to start and two minutes to finish. Past that, it is killed and
    // waited for, and the call returns -1.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (out) *out = p.readAllStandardOutput();
    // A crashed process counts as -1, even when its exit code reads zero.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool haveTool(const QString& program) {
    return program.startsWith(QLatin1Char('/')) ? QFile::exists(program)
                                                : !QStandardPaths::findExecutable(program).isEmpty();
}

}  // namespace writertest
