#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <string>

#include "store/sqlite_db.h"

namespace testsupport {

// Overwrites the first page of `table`'s rows in the closed database at `path` with bytes
// no page holds: the database still opens (its schema is whole), but reading the table
// fails as a damaged disk image does.
inline bool breakTable(const QString& path, const std::string& table) {
    std::int64_t root = 0, pageSize = 0;
    {
        SQLiteDB db(path);
        root = db.scalarInt("SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = '" + table + "';");
        pageSize = db.scalarInt("PRAGMA page_size;");
    }
    QFile file(path);
    if (root < 2 || pageSize <= 0 || !file.open(QIODevice::ReadWrite) || !file.seek((root - 1) * pageSize))
        return false;
    return file.write(QByteArray(qsizetype(pageSize), '\xff')) == pageSize;
}

}  // namespace testsupport
