#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace exchangetest {

struct ToolResult {
    bool ok = false;  // started, finished and exited with status 0
    QByteArray out;
    QByteArray err;
};

// Runs an independent tool (python3, jq, qpdf, poppler) with `input` on its standard input.
inline ToolResult runTool(const QString& program, const QStringList& args, const QByteArray& input = {}) {
    ToolResult result;
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted(10000)) {
        result.err = "could not start " + program.toUtf8();
        return result;
    }
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) return result;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    result.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return result;
}

// Debian's interpreter, which has the standard library modules the oracles use.
inline QString python() { return QStringLiteral("/usr/bin/python3"); }

}  // namespace exchangetest
