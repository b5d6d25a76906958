#include "store/wal_index_vfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

constexpr const char* kVfsName = "cadenzo-wal-index";

// What this file system keeps beside SQLite's own file, which comes first in the same
// memory: the methods of SQLite's own file are handed the file as it is.
struct Extra {
    const sqlite3_io_methods* real = nullptr;
    // "<database>-shm" for a main database and for its write-ahead journal, else null.
    char* shmPath = nullptr;
    // SQLite's own descriptor of the index, as last found; -1 before. Checked against the
    // path's identity before each use.
    int shmFd = -1;

    // A write-ahead journal only (journalFd >= 0).
    int journalFd = -1;  // this file system's own descriptor of the journal
    int pageSize = 0;    // of the journal's frames, from its header; 0 before it is known
    // Bytes of the index and of the journal known to have their blocks, since the journal
    // last started again from its first frame.
    sqlite3_int64 indexReserved = 0;
    sqlite3_int64 journalReserved = 0;
};

// The layout of the write-ahead journal and of its index (SQLite's wal.c). The journal is
// a 32-byte header and then frames of a 24-byte header and one page each, numbered from 1.
// The index is made of 32 KiB parts; each part indexes 4096 frames, but the first, whose
// start holds the index's own 136-byte header, indexes 34 fewer.
constexpr sqlite3_int64 kJournalHeaderBytes = 32;
constexpr sqlite3_int64 kFrameHeaderBytes = 24;
constexpr sqlite3_int64 kIndexPartBytes = 32768;
constexpr sqlite3_int64 kFramesPerIndexPart = 4096;
constexpr sqlite3_int64 kFramesInFirstIndexPart = kFramesPerIndexPart - 136 / 4;
// Frames of the journal reserved at once when it grows (one at a time when there is not
// room for these many).
constexpr sqlite3_int64 kJournalFramesAhead = 16;

sqlite3_vfs* baseVfs = nullptr;
sqlite3_vfs reservingVfs{};
int extraOffset = 0;

Extra* extraOf(sqlite3_file* file) { return reinterpret_cast<Extra*>(reinterpret_cast<char*>(file) + extraOffset); }

// A descriptor this process holds open on the file `wanted` describes (its device and
// inode); -1 when none. SQLite keeps the index open for as long as any connection of the process uses it,
// and its own descriptor is the only one that may be used: closing any other descriptor
// of the file would let go of the locks SQLite holds on it.
int openDescriptorOf(const struct stat& wanted) {
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder) return -1;
    int found = -1;
    while (const dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        const int fd = std::atoi(entry->d_name);
        if (fd == ::dirfd(folder)) continue;
        struct stat status {};
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_dev == wanted.st_dev &&
            status.st_ino == wanted.st_ino) {
            found = fd;
            break;
        }
    }
    ::closedir(folder);
    return found;
}

// SQLite's descriptor of the index, or -1 when it has none open. A number found earlier is
// used only while it still names the file at the index's path: once SQLite closes it, the
// same number may name any file.
int indexDescriptor(Extra& extra) {
    struct stat atPath {};
    if (::stat(extra.shmPath, &atPath) != 0) return extra.shmFd = -1;
    struct stat held {};
    if (extra.shmFd >= 0 && (::fstat(extra.shmFd, &held) != 0 || held.st_dev != atPath.st_dev ||
                             held.st_ino != atPath.st_ino || !S_ISREG(held.st_mode)))
        extra.shmFd = -1;
    if (extra.shmFd < 0) extra.shmFd = openDescriptorOf(atPath);
    return extra.shmFd;
}

// The bytes of the index that hold parts 0 to `part`, as SQLite maps them: in groups of as
// many parts as one memory page holds, where pages are larger than a part.
sqlite3_int64 indexBytesThrough(sqlite3_int64 part) {
    static const sqlite3_int64 partsPerMapping = std::max<sqlite3_int64>(1, ::sysconf(_SC_PAGESIZE) / kIndexPartBytes);
    return (part / partsPerMapping + 1) * partsPerMapping * kIndexPartBytes;
}

// SQLITE_FULL for the errors of a disk without room; SQLITE_OK for the others, where the
// file system cannot reserve space (no worse than SQLite's own way then).
int reservingResult(int error) { return error == ENOSPC || error == EDQUOT ? SQLITE_FULL : SQLITE_OK; }

// Gives the first `bytes` of the index all their blocks. SQLITE_FULL when the disk has no
// room for them; SQLITE_OK otherwise.
int reserveIndex(Extra& extra, sqlite3_int64 bytes) {
    const int fd = indexDescriptor(extra);
    if (fd < 0) return SQLITE_OK;
    struct stat status {};
    if (::fstat(fd, &status) != 0) return SQLITE_OK;
    if (status.st_size >= bytes && sqlite3_int64(status.st_blocks) * 512 >= bytes) return SQLITE_OK;
    // fallocate(2) rather than posix_fallocate(3): where the file system cannot reserve,
    // the library would write zero bytes into the live index instead.
    if (::fallocate(fd, 0, 0, bytes) == 0) return SQLITE_OK;
    return reservingResult(errno);
}

int shmMap(sqlite3_file* file, int region, int regionBytes, int extend, void volatile** mapped) {
    Extra& extra = *extraOf(file);
    if (!extra.shmPath) return extra.real->xShmMap(file, region, regionBytes, extend, mapped);
    // A part SQLite would make: first without making it (which opens the index), so that its
    // blocks are there before SQLite grows the file by writing into it (a write that fails
    // on a full disk as "disk I/O error", and leaves most blocks of a part missing where
    // blocks are smaller than its pages).
    int rc = extra.real->xShmMap(file, region, regionBytes, 0, mapped);
    if (rc == SQLITE_OK && !*mapped && extend) {
        rc = regionBytes == kIndexPartBytes ? reserveIndex(extra, indexBytesThrough(region))
                                            : reserveIndex(extra, sqlite3_int64(region + 1) * regionBytes);
        if (rc != SQLITE_OK) return rc;
        rc = extra.real->xShmMap(file, region, regionBytes, extend, mapped);
    }
    if (rc != SQLITE_OK || !*mapped) return rc;
    // Also a part mapped without `extend`: readers and checkpoints write into the index too.
    rc = reserveIndex(extra, sqlite3_int64(region + 1) * regionBytes);
    if (rc != SQLITE_OK) *mapped = nullptr;  // SQLite keeps no pointer to a part it may not touch
    return rc;
}

// Gives the journal's bytes up to `end` their blocks, and some frames beyond when there is
// room, without changing its length. SQLITE_FULL when the disk has no room for them.
int reserveJournal(Extra& extra, sqlite3_int64 end) {
    struct stat status {};
    if (::fstat(extra.journalFd, &status) != 0) return SQLITE_OK;
    // A journal is written from its start on, without holes: what lies within its length has its blocks.
    if (status.st_size >= end) {
        extra.journalReserved = status.st_size;
        return SQLITE_OK;
    }
    const sqlite3_int64 from = std::max<sqlite3_int64>(status.st_size, extra.journalReserved);
    const sqlite3_int64 ahead = end + kJournalFramesAhead * (extra.pageSize + kFrameHeaderBytes);
    for (const sqlite3_int64 to : {ahead, end}) {
        // Where the file system cannot reserve, the frames up to there are written as SQLite writes them.
        if (from >= to || ::fallocate(extra.journalFd, FALLOC_FL_KEEP_SIZE, from, to - from) == 0 ||
            reservingResult(errno) == SQLITE_OK) {
            extra.journalReserved = std::max(extra.journalReserved, to);
            return SQLITE_OK;
        }
    }
    return SQLITE_FULL;
}

// The page size the journal's header gives; 0 when it gives none SQLite would use.
int pageSizeIn(const unsigned char* header) {
    const std::uint32_t size = std::uint32_t(header[8]) << 24 | std::uint32_t(header[9]) << 16 |
                               std::uint32_t(header[10]) << 8 | std::uint32_t(header[11]);
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0 ? int(size) : 0;
}

// Before SQLite writes into a frame of the write-ahead journal: the part of the index that
// will hold the frame, and the frame's own room in the journal, are reserved first. SQLite
// writes a transaction's frames in order, the one that commits it last, and adds them to
// the index only after that last one; a failure here comes before the commit frame exists,
// so a write SQLite reports as failed is never found in the journal by the next start.
int reserveForJournalWrite(sqlite3_file* file, Extra& extra, const void* data, int amount, sqlite3_int64 offset) {
    if (offset < kJournalHeaderBytes) {
        // The header: the journal starts again from its first frame.
        if (offset == 0 && amount >= kJournalHeaderBytes) {
            extra.pageSize = pageSizeIn(static_cast<const unsigned char*>(data));
            extra.indexReserved = 0;
            extra.journalReserved = 0;
        }
        return SQLITE_OK;
    }
    if (extra.pageSize == 0) {
        // Frames added to a journal an earlier connection started.
        unsigned char header[kJournalHeaderBytes];
        if (extra.real->xRead(file, header, int(kJournalHeaderBytes), 0) != SQLITE_OK) return SQLITE_OK;
        extra.pageSize = pageSizeIn(header);
        if (extra.pageSize == 0) return SQLITE_OK;
    }
    const sqlite3_int64 frameBytes = extra.pageSize + kFrameHeaderBytes;
    const sqlite3_int64 lastFrame = (offset + amount - 1 - kJournalHeaderBytes) / frameBytes + 1;
    const sqlite3_int64 indexBytes =
        indexBytesThrough((lastFrame + kFramesPerIndexPart - kFramesInFirstIndexPart - 1) / kFramesPerIndexPart);
    if (indexBytes > extra.indexReserved) {
        if (const int rc = reserveIndex(extra, indexBytes); rc != SQLITE_OK) return rc;
        extra.indexReserved = indexBytes;
    }
    const sqlite3_int64 end = kJournalHeaderBytes + lastFrame * frameBytes;
    if (end > extra.journalReserved) return reserveJournal(extra, end);
    return SQLITE_OK;
}

int writeFile(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    Extra& extra = *extraOf(file);
    if (extra.journalFd >= 0)
        if (const int rc = reserveForJournalWrite(file, extra, data, amount, offset); rc != SQLITE_OK) return rc;
    return extra.real->xWrite(file, data, amount, offset);
}

int truncateFile(sqlite3_file* file, sqlite3_int64 bytes) {
    Extra& extra = *extraOf(file);
    // Blocks reserved past the new end go with it.
    extra.journalReserved = std::min(extra.journalReserved, bytes);
    return extra.real->xTruncate(file, bytes);
}

int shmUnmap(sqlite3_file* file, int deleteFlag) {
    Extra& extra = *extraOf(file);
    extra.shmFd = -1;  // SQLite may close its descriptor now
    return extra.real->xShmUnmap(file, deleteFlag);
}

int closeFile(sqlite3_file* file) {
    Extra& extra = *extraOf(file);
    const sqlite3_io_methods* real = extra.real;
    char* shmPath = extra.shmPath;
    if (extra.journalFd >= 0) ::close(extra.journalFd);
    extra = Extra{};
    const int rc = real->xClose(file);
    sqlite3_free(shmPath);
    return rc;
}

// SQLite's methods with the ones above in place of its own: one table per table of
// SQLite's (its Unix file system uses one or two). They tell a database from a journal by
// the file's Extra.
const sqlite3_io_methods* methodsOver(const sqlite3_io_methods* real) {
    struct Pair {
        const sqlite3_io_methods* real;
        sqlite3_io_methods ours;
    };
    static std::array<Pair, 4> tables{};
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    for (Pair& pair : tables) {
        if (pair.real == real) return &pair.ours;
        if (pair.real) continue;
        pair.real = real;
        pair.ours = *real;
        pair.ours.xClose = &closeFile;
        // A journal's methods have no shared memory (SQLite locks no file but the database).
        if (real->iVersion >= 2 && real->xShmMap) {
            pair.ours.xShmMap = &shmMap;
            pair.ours.xShmUnmap = &shmUnmap;
        }
        pair.ours.xWrite = &writeFile;
        pair.ours.xTruncate = &truncateFile;
        return &pair.ours;
    }
    return nullptr;
}

int openFile(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    Extra& extra = *extraOf(file);
    extra = Extra{};
    const int rc = baseVfs->xOpen(baseVfs, name, file, flags, outFlags);
    if (rc != SQLITE_OK || !file->pMethods) return rc;
    // Only a main database has an index (when its methods have shared memory), and only its
    // write-ahead journal grows it; other files stay as they are.
    const bool database = flags & SQLITE_OPEN_MAIN_DB;
    const bool journal = (flags & SQLITE_OPEN_WAL) && (flags & SQLITE_OPEN_READWRITE);
    if (!(database || journal) || !name) return rc;
    if (database && (file->pMethods->iVersion < 2 || !file->pMethods->xShmMap)) return rc;
    const sqlite3_io_methods* ours = methodsOver(file->pMethods);
    if (!ours) return rc;
    const auto fail = [&](int error) {
        file->pMethods->xClose(file);
        file->pMethods = nullptr;
        return error;
    };
    // A journal's name leads to its database's (SQLite hands the same name object to both).
    extra.shmPath = sqlite3_mprintf("%s-shm", database ? name : sqlite3_filename_database(name));
    if (!extra.shmPath) return fail(SQLITE_NOMEM);
    if (journal) {
        // A descriptor of its own for fallocate(2): SQLite's is not reachable, and SQLite
        // holds no lock on the journal that closing another descriptor would let go.
        extra.journalFd = ::open(name, O_RDWR | O_CLOEXEC);
        if (extra.journalFd < 0) {
            sqlite3_free(extra.shmPath);
            extra = Extra{};
            return rc;  // written as SQLite writes it
        }
    }
    extra.real = file->pMethods;
    file->pMethods = ours;
    return rc;
}

}  // namespace

namespace WalIndexVfs {

const char* name() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        baseVfs = sqlite3_vfs_find("unix");
        if (!baseVfs) baseVfs = sqlite3_vfs_find(nullptr);
        reservingVfs = *baseVfs;
        extraOffset = (baseVfs->szOsFile + 7) / 8 * 8;
        reservingVfs.szOsFile = extraOffset + int(sizeof(Extra));
        reservingVfs.zName = kVfsName;
        reservingVfs.xOpen = &openFile;
        reservingVfs.pNext = nullptr;
        sqlite3_vfs_register(&reservingVfs, 0);
    });
    return kVfsName;
}

}  // namespace WalIndexVfs
