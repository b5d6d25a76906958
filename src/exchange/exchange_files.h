#pragma once

#include <QByteArray>
#include <QString>

// Reading the files that imports take and writing the files that exports make.
namespace ExchangeFiles {

// The whole file. Throws AppError (file) naming the file when it cannot be read.
QByteArray read(const QString& path);
// The whole file as UTF-8 text (a byte-order mark stays for the reader to drop). Throws
// AppError (file) when it cannot be read or is not UTF-8.
QString readText(const QString& path);
// Replaces the file as a whole or not at all. Throws AppError (file) when it cannot.
void write(const QString& path, const QByteArray& bytes);

// A file name made from a title: one path component without separators, NUL or control
// characters, never "." or "..", at most 255 bytes of UTF-8 with the extension, cut on a
// character boundary. "Untitled" stands in for a title with nothing left.
QString safeFileName(const QString& title, const QString& extension);

}  // namespace ExchangeFiles
