#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <random>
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

// Overwrites `pages` pages in the middle of the closed database at `path` with random
// bytes (the same each time), as a disk that lost them does: the file still opens, but
// reading what those pages held fails, and so does SQLite's check. False when the file
// has too few pages.
inline bool noiseOverMiddlePages(const QString& path, int pages = 3) {
    std::int64_t pageSize = 0, pageCount = 0;
    {
        SQLiteDB db(path);
        db.exec("PRAGMA wal_checkpoint(TRUNCATE);");  // every page in the file itself
        pageSize = db.scalarInt("PRAGMA page_size;");
        pageCount = db.scalarInt("PRAGMA page_count;");
    }
    QFile file(path);
    if (pageSize <= 0 || pageCount < 4 * pages || !file.open(QIODevice::ReadWrite) ||
        !file.seek((pageCount / 2) * pageSize))
        return false;
    std::mt19937 random(67);
    QByteArray noise(qsizetype(pageSize * pages), Qt::Uninitialized);
    for (char& byte : noise) byte = char(random());
    return file.write(noise) == noise.size();
}

}  // namespace testsupport
