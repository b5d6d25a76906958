/*
 * Reads, compares and damages the catalogue's files on disk for the history test. treeOf snapshots
 * a folder into a path-sorted map, and differences and describe compare two snapshots for failure
 * messages. read and putBack save and restore the catalogue with its -wal and -shm companions, so
 * what a close wrote can be undone. The other functions damage a closed file in place, taking the
 * page size from its header; flipIndexCell also lists index roots through SQLiteDB opened with
 * Use::inspect.
 */
#include "catalogue_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <vector>

#include "store/sqlite_db.h"
#include "support/broken_catalogue.h"

namespace catalogue_files {

namespace {

QByteArray catalogueFileBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives empty bytes, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool replaceBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Truncated first, so a longer old content leaves no tail; false on a failed open or a short
    // write.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

}  // namespace

Tree treeOf(const QString& folder) {
    Tree tree;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // Keys are relative: folder "/r" and path "/r/catalog/x.db" give "catalog/x.db".
        const QString relative = QDir(folder).relativeFilePath(path);
        // Checked before isDir, which follows the link: a link to a folder would otherwise be
        // recorded as a folder.
        if (info.isSymLink())
            tree[relative] = "-> " + QFile::encodeName(info.symLinkTarget());
        else if (info.isDir())
            tree[relative + '/'] = {};
        else
            tree[relative] = catalogueFileBytes(path);
    }
    return tree;
}

QStringList differences(const Tree& before, const Tree& after) {
    QStringList changed;
    for (const auto& [path, bytes] : before) {
        const auto found = after.find(path);
        // A path in both trees with other bytes is listed here once; the second loop adds only
        // paths new in `after`, so nothing is listed twice.
        if (found == after.end() || found->second != bytes) changed << path;
    }
    for (const auto& [path, bytes] : after)
        if (!before.contains(path)) changed << path;
    changed.sort();
    return changed;
}

QString describe(const QStringList& paths, const Tree& before, const Tree& after) {
    const auto sizeIn = [](const Tree& tree, const QString& path) {
        const auto found = tree.find(path);
        // Gives entries such as "catalog/x.db (4096 bytes, then none)".
        return found == tree.end() ? QStringLiteral("none") : QStringLiteral("%1 bytes").arg(found->second.size());
    };
    QStringList described;
    for (const QString& path : paths)
        described << QStringLiteral("%1 (%2, then %3)").arg(path, sizeIn(before, path), sizeIn(after, path));
    return described.join(QStringLiteral(", "));
}

QStringList withCompanions(const QString& database) {
    return {database, database + QStringLiteral("-wal"), database + QStringLiteral("-shm")};
}

std::map<QString, QByteArray> read(const QString& database) {
    std::map<QString, QByteArray> files;
    for (const QString& path : withCompanions(database))
        if (QFileInfo(path).isFile()) files[path] = catalogueFileBytes(path);
    return files;
}

bool putBack(const QString& database, const std::map<QString, QByteArray>& files) {
    bool done = true;
    for (const QString& path : withCompanions(database)) {
        const auto found = files.find(path);
        if (found == files.end())
            QFile::remove(path);
        else
            done = replaceBytes(path, found->second) && done;
    }
    return done;
}

bool noiseOverPage(const QString& database, std::int64_t number, std::mt19937& random) {
    const std::int64_t size = testsupport::pageSizeInHeader(database);
    // Pages count from 1: page 3 of 4096-byte pages starts at byte 8192.
    return size > 0 && number >= 1 && testsupport::noiseAt(database, (number - 1) * size, size, random());
}

bool cutEnd(const QString& database, std::int64_t bytes) {
    const std::int64_t size = QFileInfo(database).size();
    // At least one byte must stay: a 10000-byte file cut by 100 keeps 9900.
    return bytes > 0 && bytes < size && QFile::resize(database, size - bytes);
}

bool noiseOverMiddlePage(const QString& database, std::mt19937& random, bool versionKept) {
    const std::int64_t size = testsupport::pageSizeInHeader(database);
    const std::int64_t pages = size > 0 ? QFileInfo(database).size() / size : 0;
    // With three or more pages, pages / 2 is never the first page (the header's) nor the last: 5
    // pages give page index 2, the third.
    if (pages < 3) return false;
    struct stat before {};
    const QByteArray path = QFile::encodeName(database);
    // Times read before the write, so they can be restored after it.
    if (::stat(path.constData(), &before) != 0) return false;
    if (!testsupport::noiseAt(database, (pages / 2) * size, size, random())) return false;
    if (!versionKept) return true;
    const timespec times[2] = {before.st_atim, before.st_mtim};
    // Puts back access and modification times; the inode and length never change.
    return ::utimensat(AT_FDCWD, path.constData(), times, 0) == 0;
}

bool noiseOverJournal(const QString& database, std::mt19937& random) {
    const QString journal = database + QStringLiteral("-wal");
    const qint64 size = QFileInfo(journal).size();
    // For 1001 bytes the noise starts at byte 500 and covers the last 501.
    return size > 2 && testsupport::noiseAt(journal, size / 2, size - size / 2, random());
}

bool flipIndexCell(const QString& database, std::mt19937& random) {
    const std::int64_t size = testsupport::pageSizeInHeader(database);
    if (size <= 0) return false;
    std::vector<std::int64_t> roots;
    try {
        SQLiteDB file(database, SQLiteDB::Use::inspect);
        // rootpage > 1 leaves out page 1, which holds the schema, and indexes with no root page.
        Statement listed = file.prepare("SELECT rootpage FROM sqlite_master WHERE type = 'index' AND rootpage > 1;");
        while (listed.step() == SQLITE_ROW) roots.push_back(sqlite3_column_int64(listed.get(), 0));
    } catch (const DBError&) {
        return false;  // its schema cannot be read: no index is found
    }
    QFile file(database);
    if (!file.open(QIODevice::ReadWrite)) return false;
    // The indexes whose root page is a leaf holding keys, in a random order.
    std::shuffle(roots.begin(), roots.end(), random);
    for (const std::int64_t root : roots) {
        if (!file.seek((root - 1) * size)) continue;
        QByteArray page = file.read(size);
        constexpr char kIndexLeaf = 0x0a;
        // 0x0a is SQLite's type byte for a leaf page of an index b-tree; interior pages hold no
        // whole keys to flip.
        if (page.size() != size || page[0] != kIndexLeaf) continue;
        // A leaf's header is 8 bytes, its cell count a 2-byte value at offset 3, and its cell
        // pointers follow at 8, two bytes each.
        const std::int64_t cells = testsupport::bigEndian(page, 3, 2);
        if (cells == 0) continue;
        const std::int64_t cell = testsupport::bigEndian(page, 8 + 2 * qsizetype(random() % cells), 2);
        // The cell: the payload's size, then the record: its header's size, the header, the key.
        const qsizetype record = cell + testsupport::varintLength(page, cell);
        if (record >= size) continue;
        // The record header's first byte is taken as its own size, so this points at the first
        // byte of the key.
        const qsizetype key = record + qsizetype(std::uint8_t(page[record]));
        if (key >= size) continue;
        page[key] = char(page[key] ^ 0x01);
        // The whole page is written back at its own offset.
        return file.seek((root - 1) * size) && file.write(page) == size;
    }
    return false;
}

}  // namespace catalogue_files
