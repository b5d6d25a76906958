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

// Flips the bits of `mask` in the byte at `at` of the file, in place; false when it cannot.
inline bool flipBits(const QString& path, qint64 at, char mask) {
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(at)) return false;
    const QByteArray byte = f.peek(1);
    if (byte.size() != 1) return false;
    const char changed = static_cast<char>(byte.at(0) ^ mask);
    return f.write(&changed, 1) == 1;
}

// Hidden temporary files a write leaves in the file's folder (none after any write).
QStringList leftoverTemporaryFiles(const QString& folder);

// Runs a program, returns its exit code (-1 when it could not start); output in `out`.
int run(const QString& program, const QStringList& args, QByteArray* out = nullptr);
bool haveTool(const QString& program);

}  // namespace writertest
