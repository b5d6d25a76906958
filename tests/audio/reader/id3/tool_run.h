#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace id3test {

// Runs a tool and returns its standard output; `ok` is false when it is missing or fails.
inline QByteArray runTool(const QString& program, const QStringList& args, bool* ok) {
    *ok = false;
    if (QStandardPaths::findExecutable(program).isEmpty() && !program.startsWith(u'/')) return {};
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000)) return {};
    *ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!*ok) qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    return process.readAllStandardOutput();
}

inline bool hasTool(const QString& program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

}  // namespace id3test
