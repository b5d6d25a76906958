#include "store/wal_index_vfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <type_traits>

namespace {

constexpr const char* kVfsName = "cadenzo-wal-index";

// What this file system keeps beside SQLite's own file, which comes first in the same
// memory: the methods of SQLite's own file are handed the file as it is.
struct Extra {
    const sqlite3_io_methods* real = nullptr;
    const WalIndexVfs::Hooks* hooks = nullptr;  // the file system's, which outlives its files
    bool database = false;                      // a main database, not its journal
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

// A registered file system: SQLite hands xOpen its sqlite3_vfs, which leads here.
struct ReservingVfs {
    sqlite3_vfs vfs;  // first, so that SQLite's pointer to it points to this
    const WalIndexVfs::Hooks* hooks;
};
static_assert(std::is_standard_layout_v<ReservingVfs>);

sqlite3_vfs* baseVfs = nullptr;
ReservingVfs reservingVfs{};
int extraOffset = 0;

Extra* extraOf(sqlite3_file* file) { return reinterpret_cast<Extra*>(reinterpret_cast<char*>(file) + extraOffset); }

// A descriptor this process holds open on the file `wanted` describes (its device and
// inode); -1 when none. SQLite keeps the index open for as long as any connection of the process uses it,
// and its own descriptor is the only one that may be used: closing any other descriptor
// of the file would let go of the locks SQLite holds on it.
int systemFindDescriptor(const struct stat& wanted) {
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
// same number may name any file. `atPath` describes the file at the index's path.
int indexDescriptor(Extra& extra, const struct stat& atPath) {
    struct stat held {};
    if (extra.shmFd >= 0 && (::fstat(extra.shmFd, &held) != 0 || held.st_dev != atPath.st_dev ||
                             held.st_ino != atPath.st_ino || !S_ISREG(held.st_mode)))
        extra.shmFd = -1;
    if (extra.shmFd < 0) extra.shmFd = extra.hooks->findDescriptor(atPath);
    return extra.shmFd;
}

// The bytes of the index that hold parts 0 to `part`, as SQLite maps them: in groups of as
// many parts as one memory page holds, where pages are larger than a part.
sqlite3_int64 indexBytesThrough(sqlite3_int64 part) {
    static const sqlite3_int64 partsPerMapping = std::max<sqlite3_int64>(1, ::sysconf(_SC_PAGESIZE) / kIndexPartBytes);
    return (part / partsPerMapping + 1) * partsPerMapping * kIndexPartBytes;
}

// Gives `length` bytes of `fd` from `offset` their blocks, asking again where a signal
// interrupted the call. SQLITE_OK once they have them, and where the file system gives no
// blocks ahead at all (it has no fallocate: the file is then written as SQLite writes it, no
// worse than without this file system); SQLITE_FULL where the disk has no room; `ioError`
// for any other failure, its error number left where SQLite reads it for its message.
int allocate(const WalIndexVfs::Hooks& hooks, int fd, int mode, sqlite3_int64 offset, sqlite3_int64 length,
             int ioError) {
    int error = 0;
    do {
        error = hooks.allocate(fd, mode, off_t(offset), off_t(length));
    } while (error == EINTR);
    switch (error) {
        case 0:
        case EOPNOTSUPP:
        case ENOSYS:
            return SQLITE_OK;
        case ENOSPC:
        case EDQUOT:
            return SQLITE_FULL;
        default:
            errno = error;
            return ioError;
    }
}

// Gives the first `bytes` of the index all their blocks. SQLITE_OK once they have them, or
// where SQLite holds the index for reading only (it then never writes into it); SQLITE_FULL
// where the disk has no room; SQLITE_IOERR_SHMSIZE where they cannot be given, SQLite's
// descriptor of the index not found among the process's (no /proc, no descriptor left to read
// it with) included: a part SQLite would grow or write into without its blocks is what this
// file system is there to prevent.
int reserveIndex(Extra& extra, sqlite3_int64 bytes) {
    struct stat atPath {};
    if (::stat(extra.shmPath, &atPath) != 0) return SQLITE_IOERR_SHMSIZE;
    if (atPath.st_size >= bytes && sqlite3_int64(atPath.st_blocks) * 512 >= bytes) return SQLITE_OK;
    const int fd = indexDescriptor(extra, atPath);
    if (fd < 0) return SQLITE_IOERR_SHMSIZE;
    const int access = ::fcntl(fd, F_GETFL);
    if (access >= 0 && (access & O_ACCMODE) == O_RDONLY) return SQLITE_OK;
    // fallocate(2) rather than posix_fallocate(3): where the file system cannot reserve,
    // the library would write zero bytes into the live index instead.
    return allocate(*extra.hooks, fd, 0, 0, bytes, SQLITE_IOERR_SHMSIZE);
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
// room, without changing its length. SQLITE_FULL when the disk has no room for them,
// SQLITE_IOERR_WRITE when they cannot be given otherwise.
int reserveJournal(Extra& extra, sqlite3_int64 end) {
    struct stat status {};
    if (::fstat(extra.journalFd, &status) != 0) return SQLITE_IOERR_FSTAT;
    // A journal is written from its start on, without holes: what lies within its length has its blocks.
    if (status.st_size >= end) {
        extra.journalReserved = status.st_size;
        return SQLITE_OK;
    }
    const sqlite3_int64 from = std::max<sqlite3_int64>(status.st_size, extra.journalReserved);
    const sqlite3_int64 ahead = end + kJournalFramesAhead * (extra.pageSize + kFrameHeaderBytes);
    // Frames ahead where there is room for them, else only those about to be written.
    for (const sqlite3_int64 to : {ahead, end}) {
        const int rc = from >= to ? SQLITE_OK
                                  : allocate(*extra.hooks, extra.journalFd, FALLOC_FL_KEEP_SIZE, from, to - from,
                                             SQLITE_IOERR_WRITE);
        if (rc == SQLITE_OK) extra.journalReserved = std::max(extra.journalReserved, to);
        if (rc != SQLITE_FULL) return rc;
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
        if (const int rc = extra.real->xRead(file, header, int(kJournalHeaderBytes), 0); rc != SQLITE_OK) return rc;
        extra.pageSize = pageSizeIn(header);
        // Not a header SQLite writes: how much its frames need is not known.
        if (extra.pageSize == 0) return SQLITE_IOERR_WRITE;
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

// A database file that lost its end reads short, and SQLite takes the missing bytes for
// zeros: records with zeros in them, which its own checks pass. Here such a read is damage.
// Only an empty file is read short as a matter of course: a new database, whose header is
// read before it has one, or whose every page is still in the write-ahead journal. Pages
// that live in the journal are read from there, never from beyond the file's end.
int readFile(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
    Extra& extra = *extraOf(file);
    const int rc = extra.real->xRead(file, data, amount, offset);
    if (rc != SQLITE_IOERR_SHORT_READ || !extra.database) return rc;
    sqlite3_int64 size = 0;
    if (extra.real->xFileSize(file, &size) == SQLITE_OK && size == 0) return rc;
    return SQLITE_CORRUPT;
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
        pair.ours.xRead = &readFile;
        pair.ours.xWrite = &writeFile;
        pair.ours.xTruncate = &truncateFile;
        return &pair.ours;
    }
    return nullptr;
}

int openFile(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    Extra& extra = *extraOf(file);
    extra = Extra{};
    const WalIndexVfs::Hooks& hooks = *reinterpret_cast<const ReservingVfs*>(vfs)->hooks;
    const int rc = baseVfs->xOpen(baseVfs, name, file, flags, outFlags);
    if (rc != SQLITE_OK || !file->pMethods) return rc;
    // Only a main database has an index (when its methods have shared memory), and only its
    // write-ahead journal grows it; other files stay as they are.
    const bool database = flags & SQLITE_OPEN_MAIN_DB;
    // A journal SQLite could open for reading only is never written.
    const bool journal = (flags & SQLITE_OPEN_WAL) && (flags & SQLITE_OPEN_READWRITE) &&
                         !(outFlags && (*outFlags & SQLITE_OPEN_READONLY));
    if (!(database || journal) || !name) return rc;
    if (database && (file->pMethods->iVersion < 2 || !file->pMethods->xShmMap)) return rc;
    const sqlite3_io_methods* ours = methodsOver(file->pMethods);
    if (!ours) return rc;
    const auto fail = [&](int error) {
        const int systemError = errno;  // the cause SQLite reads for its message
        file->pMethods->xClose(file);
        file->pMethods = nullptr;
        errno = systemError;
        return error;
    };
    // A journal's name leads to its database's (SQLite hands the same name object to both).
    extra.shmPath = sqlite3_mprintf("%s-shm", database ? name : sqlite3_filename_database(name));
    if (!extra.shmPath) return fail(SQLITE_NOMEM);
    if (journal) {
        // A descriptor of its own for fallocate(2): SQLite's is not reachable, and SQLite
        // holds no lock on the journal that closing another descriptor would let go.
        // Without it the journal would be written unreserved: not opened at all then.
        extra.journalFd = hooks.openJournal(name);
        if (extra.journalFd < 0) {
            const int systemError = errno;
            sqlite3_free(extra.shmPath);
            extra = Extra{};
            errno = systemError;
            return fail(SQLITE_CANTOPEN);
        }
    }
    extra.real = file->pMethods;
    extra.hooks = &hooks;
    extra.database = database;
    file->pMethods = ours;
    return rc;
}

}  // namespace

namespace WalIndexVfs {

Hooks systemHooks() {
    Hooks hooks;
    hooks.findDescriptor = &systemFindDescriptor;
    hooks.openJournal = [](const char* path) { return ::open(path, O_RDWR | O_CLOEXEC); };
    hooks.allocate = [](int fd, int mode, off_t offset, off_t length) {
        return ::fallocate(fd, mode, offset, length) == 0 ? 0 : errno;
    };
    return hooks;
}

const char* name() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        static const Hooks hooks = systemHooks();
        baseVfs = sqlite3_vfs_find("unix");
        if (!baseVfs) baseVfs = sqlite3_vfs_find(nullptr);
        sqlite3_vfs& vfs = reservingVfs.vfs;
        vfs = *baseVfs;
        extraOffset = (baseVfs->szOsFile + 7) / 8 * 8;
        vfs.szOsFile = extraOffset + int(sizeof(Extra));
        vfs.zName = kVfsName;
        vfs.xOpen = &openFile;
        vfs.pNext = nullptr;
        reservingVfs.hooks = &hooks;
        sqlite3_vfs_register(&vfs, 0);
    });
    return kVfsName;
}

struct WithHooks::Registered {
    Hooks hooks;
    std::string name;
    ReservingVfs vfs;
};

WithHooks::WithHooks(Hooks hooks) : registered_(std::make_unique<Registered>()) {
    static std::atomic<int> made{0};
    WalIndexVfs::name();  // the file system it copies
    registered_->hooks = std::move(hooks);
    registered_->name = std::string(kVfsName) + "-" + std::to_string(++made);
    registered_->vfs = reservingVfs;
    registered_->vfs.vfs.zName = registered_->name.c_str();
    registered_->vfs.hooks = &registered_->hooks;
    sqlite3_vfs_register(&registered_->vfs.vfs, 0);
}

WithHooks::~WithHooks() { sqlite3_vfs_unregister(&registered_->vfs.vfs); }

const char* WithHooks::name() const { return registered_->name.c_str(); }

}  // namespace WalIndexVfs
