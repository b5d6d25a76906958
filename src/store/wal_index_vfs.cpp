#include "store/wal_index_vfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

constexpr const char* kVfsName = "cadenzo-wal-index";

// What this file system keeps beside SQLite's own file, which comes first in the same
// memory: the methods of SQLite's own file are handed the file as it is.
struct Extra {
    const sqlite3_io_methods* real = nullptr;
    char* shmPath = nullptr;  // "<database>-shm" for a main database, else null
    // SQLite's own descriptor of the index while this connection has it mapped; -1 before.
    int shmFd = -1;
};

sqlite3_vfs* baseVfs = nullptr;
sqlite3_vfs reservingVfs{};
int extraOffset = 0;

Extra* extraOf(sqlite3_file* file) { return reinterpret_cast<Extra*>(reinterpret_cast<char*>(file) + extraOffset); }

// The descriptor this process holds open on `path`, found by the file's identity; -1 when
// none. SQLite keeps the index open for as long as any connection of the process uses it,
// and its own descriptor is the only one that may be used: closing any other descriptor
// of the file would let go of the locks SQLite holds on it.
int openDescriptorOf(const char* path) {
    struct stat wanted {};
    if (::stat(path, &wanted) != 0) return -1;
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

// Gives the first `bytes` of the index all their blocks. SQLITE_FULL when the disk has no
// room for them; SQLITE_OK otherwise, also where the file system cannot reserve space (no
// worse than SQLite's own way then).
int reserve(Extra& extra, sqlite3_int64 bytes) {
    if (extra.shmFd < 0) extra.shmFd = openDescriptorOf(extra.shmPath);
    if (extra.shmFd < 0) return SQLITE_OK;
    struct stat status {};
    if (::fstat(extra.shmFd, &status) != 0) return SQLITE_OK;
    if (status.st_size >= bytes && sqlite3_int64(status.st_blocks) * 512 >= bytes) return SQLITE_OK;
    // fallocate(2) rather than posix_fallocate(3): where the file system cannot reserve,
    // the library would write zero bytes into the live index instead.
    if (::fallocate(extra.shmFd, 0, 0, bytes) == 0) return SQLITE_OK;
    return errno == ENOSPC || errno == EDQUOT ? SQLITE_FULL : SQLITE_OK;
}

int shmMap(sqlite3_file* file, int region, int regionBytes, int extend, void volatile** mapped) {
    Extra& extra = *extraOf(file);
    int rc = extra.real->xShmMap(file, region, regionBytes, extend, mapped);
    if (rc != SQLITE_OK || !*mapped || !extra.shmPath) return rc;
    // Also a part mapped without `extend`: readers and checkpoints write into the index too.
    rc = reserve(extra, sqlite3_int64(region + 1) * regionBytes);
    if (rc != SQLITE_OK) *mapped = nullptr;  // SQLite keeps no pointer to a part it may not touch
    return rc;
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
    extra = Extra{};
    const int rc = real->xClose(file);
    sqlite3_free(shmPath);
    return rc;
}

// SQLite's methods with the three above in place of its own: one table per table of
// SQLite's (its Unix file system uses one or two).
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
        pair.ours.xShmMap = &shmMap;
        pair.ours.xShmUnmap = &shmUnmap;
        return &pair.ours;
    }
    return nullptr;
}

int openFile(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    Extra& extra = *extraOf(file);
    extra = Extra{};
    const int rc = baseVfs->xOpen(baseVfs, name, file, flags, outFlags);
    if (rc != SQLITE_OK || !file->pMethods) return rc;
    // Only a main database has an index; SQLite's methods without shared memory stay as they are.
    if (!(flags & SQLITE_OPEN_MAIN_DB) || !name || file->pMethods->iVersion < 2 || !file->pMethods->xShmMap) return rc;
    const sqlite3_io_methods* ours = methodsOver(file->pMethods);
    if (!ours) return rc;
    extra.shmPath = sqlite3_mprintf("%s-shm", name);
    if (!extra.shmPath) {
        file->pMethods->xClose(file);
        file->pMethods = nullptr;
        return SQLITE_NOMEM;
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
