#pragma once

// What the tests of saves look at in the files they save.
#include <sys/xattr.h>

#include <QByteArray>
#include <QFile>
#include <QString>

namespace saved_files {

inline QByteArray native(const QString& path) { return QFile::encodeName(path); }

// The whole file, or "<missing>" when it cannot be read.
inline QByteArray bytesOrMissing(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// An extended attribute given to an earlier file to see that the file saved in its place
// keeps it: false where the file system keeps none.
inline const char* const kKeptAttribute = "user.cadenzo.test";
inline bool giveKeptAttribute(const QString& path) {
    return ::setxattr(native(path).constData(), kKeptAttribute, "kept", 4, 0) == 0;
}
// Its value; empty when the file has none.
inline QByteArray keptAttributeOf(const QString& path) {
    QByteArray value(64, '\0');
    const ssize_t size = ::getxattr(native(path).constData(), kKeptAttribute, value.data(), size_t(value.size()));
    return size < 0 ? QByteArray() : value.left(size);
}

}  // namespace saved_files
