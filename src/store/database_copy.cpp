// Database copies for backups: SQLite's backup interface into a file that takes its pages
// without a journal and in long writes, or VACUUM INTO for a file that is mostly free space.
#include "store/database_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

#include "platform/folder_sync.h"
#include "platform/work_stopped.h"
#include "store/database_header.h"
#include "store/db_error.h"
#include "store/store_checkpoints.h"
#include "store/store_error.h"

namespace {

const QString kCopyStatement = QStringLiteral("backup");
// A copy that may be asked to stop goes this many pages at a time (4 MB of 4 KB pages), looking
// at the stop between runs: SQLite's copy itself never asks.
constexpr int kPagesBetweenStops = 1024;
const QString kPartialMark = QStringLiteral(".partial-");

// ".Cadenzo_….sqlite.partial-<32 hex digits>", and the journal SQLite may put beside it.
const QRegularExpression& temporaryNamePattern() {
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.partial-[0-9a-f]{32}(-journal)?$"));
    return pattern;
}

// Renames `from` to `to` unless `to` exists: 0, or the error (EEXIST when it exists).
// Where the file system cannot rename without replacing, a hard link does the same
// (it fails on an existing name), and where it has no hard links either, the name is
// checked first (only another program writing the same name at that moment could
// slip in between).
int renameNoReplace(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return 0;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) return errno;
    struct stat existing {};
    if (::lstat(target.constData(), &existing) == 0) return EEXIST;
    return std::rename(source.constData(), target.constData()) == 0 ? 0 : errno;
}

// A file system underneath SQLite's own that gathers the writes to a database file into
// runs of kRunBytes before handing them on. The backup interface writes a copy one page
// at a time, and a system call per 4 KB page is most of the copy's time. Reads, syncs,
// size queries and file controls first hand on what is gathered, so SQLite never sees
// the file other than as written. Every other file (none, with the journal off) passes
// straight through.
class GatheringVfs {
public:
    static const char* name() {
        static std::once_flag registered;
        std::call_once(registered, [] {
            base_ = sqlite3_vfs_find(nullptr);
            vfs_ = *base_;
            vfs_.zName = kName;
            vfs_.szOsFile = int(sizeof(File)) + base_->szOsFile;
            vfs_.xOpen = &open;
            vfs_.pAppData = nullptr;
            vfs_.pNext = nullptr;
            sqlite3_vfs_register(&vfs_, 0);
        });
        return kName;
    }

private:
    static constexpr const char* kName = "cadenzo-gathered-writes";
    // The most SQLite's Unix file system writes in one call (it masks larger sizes).
    static constexpr int kRunBytes = 64 * 1024;
    static constexpr sqlite3_int64 kWritebackBytes = 8 * 1024 * 1024;

    struct alignas(8) File {
        sqlite3_file base;  // first: SQLite sees this part
        sqlite3_file* real;
        char* run;  // null: writes pass straight through
        sqlite3_int64 runAt;
        int runBytes;
        // A second descriptor of the file, to start the disk writing early; -1 for none.
        int writebackFd;
        sqlite3_int64 handedOnSinceWriteback;
    };

    static File* of(sqlite3_file* file) { return reinterpret_cast<File*>(file); }
    static const sqlite3_io_methods& real(File* file) { return *file->real->pMethods; }

    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* handle, int flags, int* outFlags) {
        File* file = of(handle);
        std::memset(file, 0, sizeof(File));
        file->writebackFd = -1;
        file->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + sizeof(File));
        const int rc = base_->xOpen(base_, name, file->real, flags, outFlags);
        if (rc != SQLITE_OK) return rc;  // `pMethods` stays null: SQLite will not close it
        if (flags & SQLITE_OPEN_MAIN_DB) {
            file->run = static_cast<char*>(std::malloc(kRunBytes));
            if (!file->run) {
                file->real->pMethods->xClose(file->real);
                return SQLITE_NOMEM;
            }
            if (name) file->writebackFd = ::open(name, O_RDONLY | O_CLOEXEC);
        }
        handle->pMethods = &kMethods;
        return SQLITE_OK;
    }

    static int handOn(File* file) {
        if (file->runBytes == 0) return SQLITE_OK;
        const int rc = real(file).xWrite(file->real, file->run, file->runBytes, file->runAt);
        file->handedOnSinceWriteback += file->runBytes;
        file->runBytes = 0;
        // The system writes what it was handed to disk now, beside the copying, rather
        // than all of it at the sync at the end: the sync then waits for the last part
        // only. Only a start: the sync is what makes the file durable.
        if (file->writebackFd >= 0 && file->handedOnSinceWriteback >= kWritebackBytes) {
            ::sync_file_range(file->writebackFd, 0, 0, SYNC_FILE_RANGE_WRITE);
            file->handedOnSinceWriteback = 0;
        }
        return rc;
    }

    static int close(sqlite3_file* handle) {
        File* file = of(handle);
        const int written = handOn(file);
        const int closed = real(file).xClose(file->real);
        std::free(file->run);
        file->run = nullptr;
        if (file->writebackFd >= 0) ::close(file->writebackFd);
        file->writebackFd = -1;
        return written != SQLITE_OK ? written : closed;
    }

    static int read(sqlite3_file* handle, void* into, int bytes, sqlite3_int64 at) {
        File* file = of(handle);
        if (const int rc = handOn(file); rc != SQLITE_OK) return rc;
        return real(file).xRead(file->real, into, bytes, at);
    }

    static int write(sqlite3_file* handle, const void* bytes, int count, sqlite3_int64 at) {
        File* file = of(handle);
        if (!file->run || count > kRunBytes) {
            if (const int rc = handOn(file); rc != SQLITE_OK) return rc;
            return real(file).xWrite(file->real, bytes, count, at);
        }
        if (file->runBytes > 0 && (at != file->runAt + file->runBytes || file->runBytes + count > kRunBytes))
            if (const int rc = handOn(file); rc != SQLITE_OK) return rc;
        if (file->runBytes == 0) file->runAt = at;
        char* into = file->run + file->runBytes;
        std::memcpy(into, bytes, size_t(count));
        // The pages come from a database that may use the write-ahead journal, and say so
        // in the header (bytes 18 and 19 are 2). The copy is a file of its own without
        // one: marked for the rollback journal, as a new database is, it opens anywhere,
        // read-only folders included.
        if (at == 0 && count >= 20 && into[18] == 2 && into[19] == 2) into[18] = into[19] = 1;
        file->runBytes += count;
        return SQLITE_OK;
    }

    static int truncate(sqlite3_file* handle, sqlite3_int64 size) {
        File* file = of(handle);
        if (const int rc = handOn(file); rc != SQLITE_OK) return rc;
        return real(file).xTruncate(file->real, size);
    }

    static int sync(sqlite3_file* handle, int flags) {
        File* file = of(handle);
        if (const int rc = handOn(file); rc != SQLITE_OK) return rc;
        return real(file).xSync(file->real, flags);
    }

    static int fileSize(sqlite3_file* handle, sqlite3_int64* size) {
        File* file = of(handle);
        if (const int rc = handOn(file); rc != SQLITE_OK) return rc;
        return real(file).xFileSize(file->real, size);
    }

    static int lock(sqlite3_file* handle, int level) { return real(of(handle)).xLock(of(handle)->real, level); }
    static int unlock(sqlite3_file* handle, int level) { return real(of(handle)).xUnlock(of(handle)->real, level); }
    static int checkReservedLock(sqlite3_file* handle, int* out) {
        return real(of(handle)).xCheckReservedLock(of(handle)->real, out);
    }

    static int fileControl(sqlite3_file* handle, int op, void* argument) {
        File* file = of(handle);
        if (const int rc = handOn(file); rc != SQLITE_OK) return rc;
        return real(file).xFileControl(file->real, op, argument);
    }

    static int sectorSize(sqlite3_file* handle) { return real(of(handle)).xSectorSize(of(handle)->real); }
    static int deviceCharacteristics(sqlite3_file* handle) {
        return real(of(handle)).xDeviceCharacteristics(of(handle)->real);
    }

    // Version 1: no shared memory, so SQLite never puts a write-ahead journal on these files.
    // clang-format off
    static constexpr sqlite3_io_methods kMethods = {
        1, &close, &read, &write, &truncate, &sync, &fileSize, &lock, &unlock, &checkReservedLock,
        &fileControl, &sectorSize, &deviceCharacteristics,
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    // clang-format on

    static inline sqlite3_vfs* base_ = nullptr;
    static inline sqlite3_vfs vfs_{};
};

// A connection opened here, closed on every way out.
struct CopyConnection {
    sqlite3* handle = nullptr;
    ~CopyConnection() { sqlite3_close(handle); }
};

[[noreturn]] void failCopy(sqlite3* db, const char* statement) {
    throw DBError::sql(QString::fromUtf8(sqlite3_errmsg(db)), QString::fromUtf8(statement),
                       sqlite3_extended_errcode(db), sqlite3_system_errno(db));
}

// A failed system call on the copy's files, as the database layer reports its own.
[[noreturn]] void failSystemCall(const QString& what, int error) {
    throw DBError::sql(what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)), kCopyStatement,
                       SQLITE_IOERR, error);
}

void execOnCopy(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) failCopy(db, sql);
}

std::int64_t pragmaNumber(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    std::int64_t value = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

// A read transaction held on `source` while it lives, when asked for: a copy made in several
// steps is then still of one moment, never begun again for another connection's commit.
struct HeldRead {
    sqlite3* source = nullptr;
    HeldRead(sqlite3* db, bool hold) {
        if (!hold) return;
        execOnCopy(db, "BEGIN;");
        try {
            execOnCopy(db, "SELECT count(*) FROM sqlite_master;");  // the transaction begins with a read
        } catch (...) {
            end(db);
            throw;
        }
        source = db;
    }
    ~HeldRead() {
        if (source) end(source);
    }
    static void end(sqlite3* db) {
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
    }
    HeldRead(const HeldRead&) = delete;
    HeldRead& operator=(const HeldRead&) = delete;
};

// The pages of `source` into a new file at `path`: in one read transaction (in one step,
// unless `stop` may stop it); the new file without a journal (it is not a database anyone
// uses until it is complete and renamed) and synced once, when its last page is written.
void copyPages(sqlite3* source, const QString& path, const StoreCheckpoints* checkpoints, const std::stop_token& stop) {
    CopyConnection copy;
    const QByteArray file = path.toUtf8();
    if (sqlite3_open_v2(file.constData(), &copy.handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        GatheringVfs::name()) != SQLITE_OK) {
        if (!copy.handle) throw DBError::sql(QStringLiteral("out of memory"), kCopyStatement, SQLITE_NOMEM);
        failCopy(copy.handle, "backup");
    }
    execOnCopy(copy.handle, "PRAGMA journal_mode=OFF;");
    execOnCopy(copy.handle, "PRAGMA synchronous=FULL;");
    if (checkpoints && !checkpoints->onOpen.empty()) execOnCopy(copy.handle, checkpoints->onOpen.c_str());
    const int pagesPerStep = stop.stop_possible() ? kPagesBetweenStops : -1;
    const HeldRead held(source, pagesPerStep > 0);
    sqlite3_backup* backup = sqlite3_backup_init(copy.handle, "main", source, "main");
    if (!backup) failCopy(copy.handle, "backup");
    // A test that steps in while the copy is written has it begun with one page first.
    int stepped = sqlite3_backup_step(backup, checkpoints && checkpoints->copying ? 1 : pagesPerStep);
    if (stepped == SQLITE_OK) StoreCheckpoints::reachCopying(checkpoints, path);
    while (stepped == SQLITE_OK && !stop.stop_requested()) stepped = sqlite3_backup_step(backup, pagesPerStep);
    const int finished = sqlite3_backup_finish(backup);
    if (stepped == SQLITE_OK) throw WorkStopped();
    if (stepped != SQLITE_DONE) {
        // The failure is on the source's side when the copy's own has none.
        const bool copySide = finished != SQLITE_OK;
        if (copySide) failCopy(copy.handle, "backup");
        throw DBError::sql(QString::fromUtf8(sqlite3_errstr(stepped)), kCopyStatement, stepped,
                           sqlite3_system_errno(source));
    }
    if (finished != SQLITE_OK) failCopy(copy.handle, "backup");
    if (sqlite3_close(copy.handle) != SQLITE_OK) failCopy(copy.handle, "backup");
    copy.handle = nullptr;
}

// Flushes the finished copy to disk and checks that it is whole: as long as its header
// says. SQLite reports every write it makes, but a copy that came out short all the same
// must never be named a backup; the only likely cause is a disk that filled.
void checkWholeAndSync(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    const bool synced = fd >= 0 && ::fsync(fd) == 0 && ::fstat(fd, &status) == 0;
    const int error = errno;
    QByteArray header(DatabaseHeader::kBytes, '\0');
    const bool headerRead = synced && ::pread(fd, header.data(), header.size(), 0) == header.size();
    const std::optional<std::int64_t> length = headerRead ? DatabaseHeader::lengthIn(header) : std::nullopt;
    if (fd >= 0) ::close(fd);
    if (!synced) failSystemCall(QStringLiteral("Could not write “%1” to disk").arg(name), error);
    if (!length || std::int64_t(status.st_size) < *length)
        failSystemCall(QStringLiteral("The copy “%1” is shorter than its pages").arg(name), ENOSPC);
}

void compactInto(sqlite3* source, const QString& path) {
    const char* sql = "VACUUM INTO ?;";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(source, sql, -1, &statement, nullptr) != SQLITE_OK) failCopy(source, sql);
    const QByteArray file = path.toUtf8();
    sqlite3_bind_text(statement, 1, file.constData(), int(file.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) failCopy(source, sql);
}

}  // namespace

namespace DatabaseCopy {

Method methodFor(sqlite3* source) {
    const std::int64_t pages = pragmaNumber(source, "PRAGMA page_count;");
    const std::int64_t freePages = pragmaNumber(source, "PRAGMA freelist_count;");
    if (pages <= 0 || freePages < 0) return Method::pages;
    return double(freePages) > kMostFreeShareCopied * double(pages) ? Method::compacted : Method::pages;
}

void write(sqlite3* source, const QString& destination, const StoreCheckpoints* checkpoints, const Seal& seal,
           std::stop_token stop) {
    write(source, destination, methodFor(source), checkpoints, seal, std::move(stop));
}

void write(sqlite3* source, const QString& destination, Method method, const StoreCheckpoints* checkpoints,
           const Seal& seal, std::stop_token stop) {
    if (!sqlite3_get_autocommit(source))
        throw DBError::sql(QStringLiteral("A backup cannot be made inside a transaction."), kCopyStatement);
    const QFileInfo target(destination);
    const QString temporary = target.absolutePath() + QLatin1Char('/') + temporaryName(target.fileName());
    const auto removeTemporary = [&] {
        QFile::remove(temporary);
        QFile::remove(temporary + QStringLiteral("-journal"));
    };
    try {
        if (method == Method::pages)
            copyPages(source, temporary, checkpoints, stop);
        else
            compactInto(source, temporary);
        // A copy no one will keep is not worth its flush.
        if (stop.stop_requested()) throw WorkStopped();
        // SQLite does not promise that a file VACUUM INTO made is on disk.
        checkWholeAndSync(temporary);
        if (seal) seal(temporary);
    } catch (...) {
        removeTemporary();
        throw;
    }
    const int renamed = renameNoReplace(temporary, target.absoluteFilePath());
    if (renamed != 0) {
        removeTemporary();
        if (renamed == EEXIST)
            throw StoreError(
                QStringLiteral("A file named “%1” is there already, and was kept.").arg(target.fileName()));
        failSystemCall(QStringLiteral("Could not name the copy “%1”").arg(target.fileName()), renamed);
    }
    syncFolder(target.absolutePath());
}

QString temporaryName(const QString& fileName) {
    return QLatin1Char('.') + fileName + kPartialMark + QUuid::createUuid().toString(QUuid::Id128);
}

bool isTemporaryName(const QString& fileName) { return temporaryNamePattern().match(fileName).hasMatch(); }

}  // namespace DatabaseCopy
