#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <random>
#include <string>
#include <utility>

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

// Overwrites `length` bytes of the closed database at `path` from `offset` on with random
// bytes (the same each time for the same `seed`), as a disk that lost them does.
inline bool noiseAt(const QString& path, std::int64_t offset, std::int64_t length, std::uint32_t seed = 67) {
    QFile file(path);
    if (length <= 0 || !file.open(QIODevice::ReadWrite) || !file.seek(offset)) return false;
    std::mt19937 random(seed);
    QByteArray noise(qsizetype(length), Qt::Uninitialized);
    for (char& byte : noise) byte = char(random());
    return file.write(noise) == noise.size();
}

// The page size and the number of pages of the database at `path`, every page in the file
// itself (the journal copied into it first).
inline std::pair<std::int64_t, std::int64_t> pagesOf(const QString& path) {
    SQLiteDB db(path);
    db.exec("PRAGMA wal_checkpoint(TRUNCATE);");
    return {db.scalarInt("PRAGMA page_size;"), db.scalarInt("PRAGMA page_count;")};
}

// Overwrites `pages` pages in the middle of the closed database at `path` with random
// bytes: the file still opens, but reading what those pages held fails, and so does
// SQLite's check. False when the file has too few pages.
inline bool noiseOverMiddlePages(const QString& path, int pages = 3) {
    const auto [pageSize, pageCount] = pagesOf(path);
    if (pageSize <= 0 || pageCount < 4 * pages) return false;
    return noiseAt(path, (pageCount / 2) * pageSize, pageSize * pages);
}

// Overwrites page `number` (the first is 1) of the closed database at `path` with random bytes.
inline bool noiseOverPage(const QString& path, std::int64_t number) {
    const auto [pageSize, pageCount] = pagesOf(path);
    return number <= pageCount && noiseAt(path, (number - 1) * pageSize, pageSize);
}

// Overwrites the first page of the index `index` (its root) in the closed database at
// `path` with random bytes: the tables still read, but SQLite's check fails, and so does
// every write the index takes part in.
inline bool noiseOverIndex(const QString& path, const std::string& index) {
    std::int64_t root = 0;
    {
        SQLiteDB db(path);
        root = db.scalarInt("SELECT rootpage FROM sqlite_master WHERE type = 'index' AND name = '" + index + "';");
    }
    return root > 1 && noiseOverPage(path, root);
}

}  // namespace testsupport
