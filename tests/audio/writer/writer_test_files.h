#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

// Small file helpers shared by the writer's tests.
namespace writertest {

inline QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Hidden temporary files a write leaves in the file's folder (none after any write).
QStringList leftoverTemporaryFiles(const QString& folder);

// Runs a program, returns its exit code (-1 when it could not start); output in `out`.
int run(const QString& program, const QStringList& args, QByteArray* out = nullptr);
bool haveTool(const QString& program);

}  // namespace writertest
