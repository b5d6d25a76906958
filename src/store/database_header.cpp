/*
 * Reads a database file's first bytes and its length through SQLite's own Unix file system instead
 * of a descriptor of this program, then works out from those bytes how long the header says the
 * file is. read() opens the file read-only through the file system's xOpen, asks for its size,
 * reads up to kBytes from offset 0 and closes it again. lengthIn() only parses bytes it is given,
 * so it works on any header read().
 */
#include "store/database_header.h"

#include <sqlite3.h>

#include <QFile>
#include <cstring>
#include <memory>

namespace DatabaseHeader {

namespace {

// SQLite's Unix file system: the one that tracks the process's locks per file, under the
// file system the catalogue's connections use.
sqlite3_vfs* unixFileSystem() {
    sqlite3_initialize();
    sqlite3_vfs* vfs = sqlite3_vfs_find("unix");
    // When no file system named "unix" is registered, the default one is used.
    return vfs ? vfs : sqlite3_vfs_find(nullptr);
}

}  // namespace

std::optional<Start> read(const QString& path) {
    sqlite3_vfs* vfs = unixFileSystem();
    if (!vfs) return std::nullopt;
    const QByteArray native = QFile::encodeName(path);
    // A name made as SQLite makes one: its file system may look for parameters after it.
    const std::unique_ptr<const char, decltype(&sqlite3_free_filename)> name(
        sqlite3_create_filename(native.constData(), "", "", 0, nullptr), &sqlite3_free_filename);
    if (!name) return std::nullopt;
    // The buffer is made of max_align_t elements, rounded up by one, so the file object gets
    // szOsFile bytes at the strictest alignment. For example, szOsFile 120 with a 16-byte
    // max_align_t gives 8 elements, which is 128 bytes.
    const auto space = std::make_unique<std::max_align_t[]>(std::size_t(vfs->szOsFile) / sizeof(std::max_align_t) + 1);
    auto* file = reinterpret_cast<sqlite3_file*>(space.get());
    // Zeroing leaves pMethods null unless xOpen set it, so a failed open calls xClose only on a
    // file xOpen actually set up.
    std::memset(file, 0, std::size_t(vfs->szOsFile));
    int opened = 0;
    const int rc = vfs->xOpen(vfs, name.get(), file, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &opened);
    if (rc != SQLITE_OK) {
        if (file->pMethods) file->pMethods->xClose(file);
        return std::nullopt;
    }
    Start start;
    sqlite3_int64 length = 0;
    bool read = file->pMethods->xFileSize(file, &length) == SQLITE_OK;
    if (read) {
        start.fileLength = length;
        // A file shorter than kBytes gets a header of its full length. An empty file gets an empty
        // header, and the read is skipped.
        start.header.resize(int(std::min<sqlite3_int64>(length, kBytes)));
        read = start.header.isEmpty() ||
               file->pMethods->xRead(file, start.header.data(), int(start.header.size()), 0) == SQLITE_OK;
    }
    file->pMethods->xClose(file);
    if (!read) return std::nullopt;
    return start;
}

std::optional<std::int64_t> lengthIn(const QByteArray& header) {
    // Comparing 16 bytes includes the terminating NUL of the 15-character magic string.
    if (header.size() < kBytes || std::memcmp(header.constData(), "SQLite format 3", 16) != 0) return std::nullopt;
    const auto bigEndian = [&](int at, int bytes) {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) value = (value << 8) | std::uint8_t(header[at + i]);
        return value;
    };
    const std::uint32_t pageSize = bigEndian(16, 2) == 1 ? 65536 : bigEndian(16, 2);
    const std::uint32_t pages = bigEndian(28, 4);
    // The header is rejected if the page size is below 512, the page count is zero, or the change
    // counter differs from the one stored with the page count. For example, a page size of 4096
    // with 250 pages gives 1,024,000.
    if (pageSize < 512 || pages == 0 || bigEndian(24, 4) != bigEndian(92, 4)) return std::nullopt;
    return std::int64_t(pageSize) * pages;
}

}  // namespace DatabaseHeader
