#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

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

// A big-endian number of `size` bytes at `at` of `bytes`, as SQLite writes the numbers of its
// headers.
inline std::int64_t bigEndian(const QByteArray& bytes, qsizetype at, int size) {
    std::int64_t value = 0;
    for (int i = 0; i < size; ++i) value = (value << 8) | std::uint8_t(bytes[at + i]);
    return value;
}

// The length of the SQLite varint at `at` of `bytes`.
inline int varintLength(const QByteArray& bytes, qsizetype at) {
    int length = 1;
    while (length < 9 && at + length - 1 < bytes.size() && (std::uint8_t(bytes[at + length - 1]) & 0x80)) ++length;
    return length;
}

// The page size the header of the database at `path` gives, read from the file's own bytes
// (nothing is opened with SQLite, so a catalogue a program has open is left to it); 0 when
// the file has no header.
inline std::int64_t pageSizeInHeader(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray header = file.read(100);
    if (header.size() < 100) return 0;
    const std::int64_t size = bigEndian(header, 16, 2);
    return size == 1 ? 65536 : size;
}

// The page size and the number of pages of the database at `path`, every page in the file
// itself (the journal copied into it first).
inline std::pair<std::int64_t, std::int64_t> pagesOf(const QString& path) {
    SQLiteDB db(path);
    db.exec("PRAGMA wal_checkpoint(TRUNCATE);");
    return {db.scalarInt("PRAGMA page_size;"), db.scalarInt("PRAGMA page_count;")};
}

// Overwrites `pages` pages in the middle of the database at `path` with random bytes, as the
// file holds them: the pages are counted by its length and its header's page size, and
// nothing opens it with SQLite, so a catalogue a program has open is damaged under it as a
// disk would (what that program's journal holds of those pages still reads). False when the
// file has too few pages.
inline bool noiseOverMiddlePagesInPlace(const QString& path, int pages = 3) {
    const std::int64_t pageSize = pageSizeInHeader(path);
    const std::int64_t pageCount = pageSize > 0 ? QFileInfo(path).size() / pageSize : 0;
    if (pageCount < 4 * pages) return false;
    return noiseAt(path, (pageCount / 2) * pageSize, pageSize * pages);
}

// The same over the closed database at `path`, its journal copied into it first: the file
// still opens, but reading what those pages held fails, and so does SQLite's check.
inline bool noiseOverMiddlePages(const QString& path, int pages = 3) {
    pagesOf(path);
    return noiseOverMiddlePagesInPlace(path, pages);
}

// Overwrites page `number` (the first is 1) of the closed database at `path` with random bytes.
inline bool noiseOverPage(const QString& path, std::int64_t number) {
    const auto [pageSize, pageCount] = pagesOf(path);
    return number <= pageCount && noiseAt(path, (number - 1) * pageSize, pageSize);
}

// The b-tree (a table's or an index's name) page `number` of the closed database at `path`
// belongs to, and its type ("leaf", "internal", "overflow"), as SQLite's own account of its
// pages (the dbstat table) gives them; both empty for a page no b-tree holds.
inline std::pair<QString, QString> treeOfPage(const QString& path, std::int64_t number) {
    pagesOf(path);  // the journal's pages copied into the file first
    SQLiteDB db(path, SQLiteDB::Use::inspect);
    Statement page = db.prepare("SELECT name, pagetype FROM dbstat WHERE pageno = ?1;");
    page.bindInt64(1, number);
    if (page.step() != SQLITE_ROW) return {};
    return {page.columnText(0), page.columnText(1)};
}

// The pages of type `type` ("leaf", "internal") of the b-tree `tree` of the closed database at
// `path`, by their numbers, as dbstat gives them.
inline std::vector<std::int64_t> pagesOfTree(const QString& path, const std::string& tree, const std::string& type) {
    pagesOf(path);
    SQLiteDB db(path, SQLiteDB::Use::inspect);
    Statement pages = db.prepare("SELECT pageno FROM dbstat WHERE name = ?1 AND pagetype = ?2 ORDER BY pageno;");
    pages.bindUtf8(1, tree);
    pages.bindUtf8(2, type);
    std::vector<std::int64_t> numbers;
    while (pages.step() == SQLITE_ROW) numbers.push_back(sqlite3_column_int64(pages.get(), 0));
    return numbers;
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

// Overwrites `count` leaf pages of the index `index` of the closed database at `path` with
// random bytes, spread over its leaves: what the index leads to can no longer be found, and
// SQLite's quick check fails. False when the index has fewer leaves.
inline bool noiseOverIndexLeaves(const QString& path, const std::string& index, int count) {
    const std::vector<std::int64_t> leaves = pagesOfTree(path, index, "leaf");
    if (count <= 0 || std::int64_t(leaves.size()) < count) return false;
    for (int i = 0; i < count; ++i)
        if (!noiseOverPage(path, leaves[std::size_t(i) * leaves.size() / std::size_t(count)])) return false;
    return true;
}

// Inverts eight bytes inside the cells of a leaf page of the index `index` (its rightmost) in
// the closed database at `path`: every page still reads, and SQLite's quick check passes, but
// the index no longer matches its table, which only the full check sees.
inline bool flipIndexCells(const QString& path, const std::string& index) {
    const std::int64_t pageSize = pagesOf(path).first;
    std::int64_t page = 0;
    {
        SQLiteDB db(path, SQLiteDB::Use::inspect);
        page = db.scalarInt("SELECT rootpage FROM sqlite_master WHERE name = '" + index + "';");
    }
    QFile file(path);
    if (page < 2 || pageSize <= 0 || !file.open(QIODevice::ReadWrite)) return false;
    // Down the rightmost children to a leaf (page type 10); an interior index page (2) keeps
    // its rightmost child's number at bytes 8 to 11 of its header.
    QByteArray bytes;
    for (int depth = 0; depth < 8; ++depth) {
        if (!file.seek((page - 1) * pageSize)) return false;
        bytes = file.read(pageSize);
        if (bytes.size() != pageSize) return false;
        if (bytes[0] == 10) break;
        if (bytes[0] != 2) return false;
        page = bigEndian(bytes, 8, 4);
    }
    // Inside the cell content (from the offset at bytes 5 and 6 to the page's end): the key of
    // the cell stored last in the page.
    const std::int64_t content = bigEndian(bytes, 5, 2);
    if (bytes[0] != 10 || content == 0 || content > pageSize - 12) return false;
    QByteArray flipped = bytes.mid(pageSize - 12, 8);
    for (char& byte : flipped) byte = char(~byte);
    return file.seek((page - 1) * pageSize + pageSize - 12) && file.write(flipped) == flipped.size();
}

}  // namespace testsupport
