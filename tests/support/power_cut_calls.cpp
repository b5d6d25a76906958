// The C library's file calls, defined in the test program so that every library it loads (Qt,
// SQLite, FFmpeg, ours) reaches these first: each tells the live power cut layer what it did to
// a watched file or folder, and hands the call on to the next definition (the sanitizer's, then
// the C library's) found with dlsym(RTLD_NEXT). With no layer live, or on a thread already
// inside the layer, or in a child process between fork and exec, they only hand the call on.
// Compiled on its own (no unity build, no precompiled header), so that no header declares these
// calls differently first.
#undef _FORTIFY_SOURCE
#undef _FILE_OFFSET_BITS

#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>
#include <string>

#include "support/power_cut_disk.h"

using PowerCut::Disk;
using Kind = PowerCut::Event::Kind;

namespace {

// Read without a lock on every hooked call, so with no layer live a call costs one atomic load; it
// is written under watchedMutex together with watchedDisk.
constinit std::atomic<bool> watching{false};
constinit std::mutex watchedMutex;
// Shared, so a hooked call that copied it in live() keeps using that disk even if the layer is
// replaced or ends meanwhile.
std::shared_ptr<Disk> watchedDisk;
// The pid that set the disk; a child made by fork has another pid, which live() uses to tell it
// apart.
pid_t watchingProcess = 0;
// Depth of Inside guards on this thread; above 0, this thread's file calls belong to the layer
// itself and are not recorded. It counts rather than flags, so nested guards unwind correctly.
thread_local int insideLayer = 0;

// The layer to tell, if any.
std::shared_ptr<Disk> live() {
    // The atomic check comes first, so the common case with no layer takes no lock.
    if (!watching.load(std::memory_order_acquire) || insideLayer > 0) return nullptr;
    // A child between fork and exec may hold a copy of a lock another thread held: never take it.
    if (::getpid() != watchingProcess) return nullptr;
    // Taken together with watchWith's lock, so the pointer is never copied while it is being
    // replaced.
    std::lock_guard lock(watchedMutex);
    return watchedDisk;
}

// Finds the next definition of `name` after this one, so each hook reaches the sanitizer's or the
// C library's function instead of itself; every caller keeps the result in a function-local
// static, looked up once per hook.
template <class Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// The call's errno, kept across what the layer does after it.
class KeptErrno {
public:
    // Captures errno at construction, so even without take() the destructor leaves errno as it
    // was.
    KeptErrno() : error_(errno) {}
    ~KeptErrno() { errno = error_; }
    // Called right after the real call, so the destructor restores the call's errno, not whatever
    // the recording code (fstat, lseek, the disk's work) left behind.
    void take() { error_ = errno; }

private:
    int error_;
};

// Flattens the first `size` bytes of a scatter list, the amount a vectored write reports. For
// example, parts of 4 and 6 bytes with size 7 give all 4 bytes of the first part and 3 of the
// second, and the loop stops there.
std::string gathered(const iovec* parts, int count, size_t size) {
    std::string bytes;
    for (int i = 0; i < count && bytes.size() < size; ++i)
        bytes.append(static_cast<const char*>(parts[i].iov_base), std::min(parts[i].iov_len, size - bytes.size()));
    return bytes;
}

// Reads back bytes the kernel copied into `fd` itself (copy_file_range, sendfile), which no user
// buffer holds. It reopens the file read-only through /proc/self/fd, since `fd` may be write-only,
// and falls back to `fd` if that fails. pread leaves the caller's file position alone. A short
// read keeps only what was read, and a failed one gives an empty string.
std::string bytesAt(int fd, off_t offset, size_t size) {
    std::string bytes(size, '\0');
    const int own = ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC);
    const ssize_t got = ::pread(own >= 0 ? own : fd, bytes.data(), size, offset);
    if (own >= 0) ::close(own);
    bytes.resize(got > 0 ? size_t(got) : 0);
    return bytes;
}

// A call that changes the file open as `fd`: `record(disk, file, result)` tells the layer what
// it did, and whether it changed anything.
template <class Call, class Record>
auto changing(int fd, Call call, Record record) -> decltype(call()) {
    // No layer, a failed fstat, another device, or a non-regular file (pipe, socket, terminal)
    // goes straight to the real call without taking the disk's lock.
    const std::shared_ptr<Disk> disk = live();
    struct stat status {};
    if (!disk || ::fstat(fd, &status) != 0 || status.st_dev != disk->device() || !S_ISREG(status.st_mode))
        return call();
    // The disk's lock spans the real call, so calls of several threads reach the model and the
    // event list in one order, and one thread's change cannot interleave with another's record.
    std::lock_guard lock(disk->mutex());
    PowerCut::Inside inside;
    // Zero means the disk does not track this file, and the call is only handed on.
    const std::uint64_t file = disk->watchedFile(fd, status);
    if (!file) return call();
    // Called before the real call, while the file still holds its old bytes.
    disk->keepBeforeChange(file, fd);
    KeptErrno kept;
    const auto result = call();
    kept.take();
    // Only a call that changed something adds a write event, so a failed or zero-byte write adds
    // nothing to events() or calls().
    if (record(*disk, file, result)) disk->note(Kind::write, disk->pathOf(fd));
    return result;
}

// A write of `bytes(done)` through `fd`, at `offset` or, when it is below 0, where the file's
// position was.
template <class Call, class Bytes>
ssize_t writing(int fd, off_t offset, Call call, Bytes bytes) {
    // `done` is what the real call returned; 0 or -1 records nothing.
    return changing(fd, call, [&](Disk& disk, std::uint64_t file, ssize_t done) {
        if (done <= 0) return false;
        // Without an explicit offset, the write began at the position now reached less what was
        // written. For example, 100 bytes leaving the position at 4196 began at 4096. The bytes
        // come from `done`, not the requested size, so a short write records only what landed.
        disk.wrote(file, std::uint64_t(offset >= 0 ? offset : ::lseek(fd, 0, SEEK_CUR) - done), bytes(done));
        return true;
    });
}

// Shared by fsync and fdatasync. A watched folder or file is flushed in the model and gets 0
// without the real call; anything else is handed on.
int flushing(int fd, int (*real)(int)) {
    const std::shared_ptr<Disk> disk = live();
    struct stat status {};
    if (!disk || ::fstat(fd, &status) != 0 || status.st_dev != disk->device()) return real(fd);
    {
        std::lock_guard lock(disk->mutex());
        PowerCut::Inside inside;
        // Folders are checked first; an untracked regular file, or any other type, falls through
        // to the real call.
        if (S_ISDIR(status.st_mode) && disk->watchesFolder(fd)) {
            disk->flushedFolder(fd, status);
            disk->note(Kind::flushFolder, disk->pathOf(fd));
            return 0;
        }
        if (const std::uint64_t file = S_ISREG(status.st_mode) ? disk->watchedFile(fd, status) : 0) {
            disk->flushed(file, fd);
            disk->note(Kind::flush, disk->pathOf(fd));
            return 0;
        }
    }
    return real(fd);
}

// O_TMPFILE includes the bit of O_DIRECTORY, so the test needs all of its bits; testing any bit
// would also match a plain O_DIRECTORY open.
bool isTemporaryFile(int flags) { return (flags & O_TMPFILE) == O_TMPFILE; }

// An open that may make or empty a file.
template <class Call>
int opening(int folder, const char* path, int flags, Call call) {
    // Only an open that can make or empty a file concerns the layer, so other opens skip the
    // lookup. under() gives the resolved path only when it lies under the root.
    const std::shared_ptr<Disk> disk =
        flags & (O_CREAT | O_TRUNC) || isTemporaryFile(flags) ? live() : std::shared_ptr<Disk>();
    const std::optional<std::string> at = disk ? disk->under(folder, path) : std::nullopt;
    if (!at) return call();
    std::lock_guard lock(disk->mutex());
    PowerCut::Inside inside;
    struct stat before {};
    // An O_TMPFILE open always makes a new file, so it never counts as existing; otherwise a stat
    // before the call tells a made file from an opened one.
    const bool existed = !isTemporaryFile(flags) && ::stat(at->c_str(), &before) == 0;
    // The old state is kept before the real open empties the file. The write event further down is
    // noted only when the file had bytes, since emptying an empty file changes nothing.
    if (existed && flags & O_TRUNC && S_ISREG(before.st_mode))
        if (const std::uint64_t file = disk->watchedAt(*at)) disk->keepBeforeChange(file, *at);
    KeptErrno kept;
    const int fd = call();
    kept.take();
    struct stat now {};
    // A failed open, or one that yields a folder or other non-regular file, returns with nothing
    // recorded.
    if (fd < 0 || ::fstat(fd, &now) != 0 || !S_ISREG(now.st_mode)) return fd;
    if (!existed) {
        // The new file's identity comes from fstat after the open; an O_CREAT open of an existing
        // file takes the other branch and is not a make.
        disk->madeFile(now);
        // A file made without a name gets one when it is linked.
        if (!isTemporaryFile(flags)) disk->note(Kind::make, disk->shown(*at));
    } else if (flags & O_TRUNC && before.st_size > 0) {
        if (const std::uint64_t file = disk->watchedFile(fd, now)) {
            disk->resized(file, 0);
            disk->note(Kind::write, disk->shown(*at));
        }
    }
    return fd;
}

// The mode argument exists only with O_CREAT or O_TMPFILE; otherwise the caller passed none, and
// none is read.
mode_t modeOf(int flags, va_list arguments) {
    return flags & O_CREAT || isTemporaryFile(flags) ? mode_t(va_arg(arguments, int)) : 0;
}

// A call on the path `path` (relative to `folder`): when it lies under the root, `before(disk,
// at)` and `after(disk, at, result)` tell the layer what it does, `at` being the path resolved.
template <class Call, class Before, class After>
int onPath(int folder, const char* path, Call call, Before before, After after) {
    // Path calls run the real call alone unless both live() and under() succeed. `before` runs
    // while the path still names the old object, `after` sees the result, and errno is the real
    // call's once both are done.
    const std::shared_ptr<Disk> disk = live();
    const std::optional<std::string> at = disk ? disk->under(folder, path) : std::nullopt;
    if (!at) return call();
    std::lock_guard lock(disk->mutex());
    PowerCut::Inside inside;
    before(*disk, *at);
    KeptErrno kept;
    const int result = call();
    kept.take();
    after(*disk, *at, result);
    return result;
}

// A name removed: a file's, which keeps its bytes for the cut, or a folder's.
template <class Call>
int removing(int folder, const char* path, Call call) {
    // Filled in by the before step and read by the after step, because once the name is gone only
    // an lstat made beforehand can tell a folder from a file. lstat does not follow a final link,
    // so removing a link is recorded as a remove of the link itself.
    struct stat status {};
    bool found = false;
    return onPath(
        folder, path, call,
        [&](Disk& disk, const std::string& at) {
            found = ::lstat(at.c_str(), &status) == 0;
            if (found && S_ISREG(status.st_mode))
                if (const std::uint64_t file = disk.watchedAt(at)) disk.keepBeforeChange(file, at);
        },
        [&](Disk& disk, const std::string& at, int result) {
            // A failed removal records nothing. unlinkat with AT_REMOVEDIR and rmdir are told
            // apart from unlink by the lstat, not by their flags.
            if (result == 0)
                disk.note(found && S_ISDIR(status.st_mode) ? Kind::removeFolder : Kind::remove, disk.shown(at));
        });
}

// The name for an event: the layer's shown form for a path under the root, else the caller's own
// text, or empty for null.
std::string named(const std::shared_ptr<Disk>& disk, const std::optional<std::string>& at, const char* path) {
    return at ? disk->shown(*at) : std::string(path ? path : "");
}

// A name given to a file or folder: by a rename (`exchange` swaps the two), or with `link` a
// second name.
template <class Call>
int naming(int fromFolder, const char* from, int toFolder, const char* to, bool link, bool exchange, int statusFlags,
           Call call) {
    const std::shared_ptr<Disk> disk = live();
    const std::optional<std::string> source = disk ? disk->under(fromFolder, from) : std::nullopt;
    const std::optional<std::string> target = disk ? disk->under(toFolder, to) : std::nullopt;
    // Handed on when neither end concerns the disk: a link matters only if its new name lands
    // under the root, a rename if either end does. With no layer, both are empty and this returns.
    if (!target && (link || !source)) return call();
    std::lock_guard lock(disk->mutex());
    PowerCut::Inside inside;
    const auto keepBefore = [&](const std::string& path) {
        if (const std::uint64_t file = disk->watchedAt(path)) disk->keepBeforeChange(file, path);
    };
    // The file a rename replaces, and one that leaves the root, keep their bytes for the cut.
    if (target && !link) keepBefore(*target);
    // The source's bytes are kept when it leaves the root, or in an exchange, where another file
    // takes its name.
    if (source && (exchange || !target)) keepBefore(*source);
    struct stat moving {};
    // The moving object's status, taken while `from` still names it. statusFlags decide whether a
    // final symbolic link itself, or with AT_EMPTY_PATH the descriptor, is looked at.
    const bool found = ::fstatat(fromFolder, from, &moving, statusFlags) == 0;
    KeptErrno kept;
    const int result = call();
    kept.take();
    if (result != 0) return result;
    // cameIn is given the status only when the new name lies under the root; a rename out of the
    // root gives none.
    if (found && target) disk->cameIn(moving);
    // Noted even when only one end is under the root; the other end appears as the caller wrote
    // it.
    disk->note(link ? Kind::link : Kind::rename, named(disk, source, from), named(disk, target, to));
    return result;
}

// A symbolic link made: only its folder's entries change.
template <class Call>
int linkingSymbolically(const char* target, int folder, const char* path, Call call) {
    // No before step, since nothing existing changes. The event's `path` is the link's target text
    // as given, which may point anywhere.
    return onPath(
        folder, path, call, [](Disk&, const std::string&) {},
        [&](Disk& disk, const std::string& at, int result) {
            if (result == 0) disk.note(Kind::link, target, disk.shown(at));
        });
}

template <class Call>
int makingFolder(int folder, const char* path, Call call) {
    return onPath(
        folder, path, call, [](Disk&, const std::string&) {},
        [](Disk& disk, const std::string& at, int result) {
            struct stat status {};
            // A failed call, or a folder no longer there, records nothing; lstat gives the new
            // folder's identity.
            if (result != 0 || ::lstat(at.c_str(), &status) != 0) return;
            disk.madeFolder(status);
            disk.note(Kind::makeFolder, disk.shown(at));
        });
}

template <class Call>
int truncating(const char* path, off_t size, Call call) {
    // Carried from the before step to the after step; zero when the path is not a tracked file, so
    // even a successful call then records nothing.
    std::uint64_t file = 0;
    return onPath(
        AT_FDCWD, path, call,
        [&](Disk& disk, const std::string& at) {
            // The assignment inside the test keeps the tracked identity for the after step.
            if ((file = disk.watchedAt(at))) disk.keepBeforeChange(file, at);
        },
        [&](Disk& disk, const std::string& at, int result) {
            if (result != 0 || !file) return;
            disk.resized(file, std::uint64_t(size));
            disk.note(Kind::write, disk.shown(at));
        });
}

// A negative fd counts as the whole system without fstat; otherwise the descriptor must lie on the
// disk's device.
bool wholeSystem(const std::shared_ptr<Disk>& disk, int fd) {
    struct stat status {};
    return disk && (fd < 0 || (::fstat(fd, &status) == 0 && status.st_dev == disk->device()));
}

// Mode 0 gives grew the end of the range (offset 4096, length 8192 gives 12288). KEEP_SIZE alone
// changes nothing read back. Any other mode is passed to rewrote with the descriptor and counts as
// a write.
bool allocated(Disk& disk, std::uint64_t file, int fd, int mode, off_t offset, off_t length) {
    if (mode == 0) {
        disk.grew(file, std::uint64_t(offset + length));
        return true;
    }
    if (mode == FALLOC_FL_KEEP_SIZE) return false;  // blocks given, nothing read back changes
    disk.rewrote(file, fd);
    return true;
}

}  // namespace

namespace PowerCut {

// Counting rather than flagging lets guards nest: a guarded method calling another keeps the mark
// until the outer one ends.
Inside::Inside() { ++insideLayer; }
Inside::~Inside() { --insideLayer; }
bool Inside::now() { return insideLayer > 0; }

// Records this pid as the watching process, so a child forked later is recognised by live(). The
// release store pairs with live()'s acquire load, and nullptr turns watching off.
void watchWith(std::shared_ptr<Disk> disk) {
    std::lock_guard lock(watchedMutex);
    watchingProcess = ::getpid();
    watchedDisk = std::move(disk);
    watching.store(watchedDisk != nullptr, std::memory_order_release);
}

}  // namespace PowerCut

// The functions of the C library, as its headers declare them (`noexcept` where they do).
extern "C" {

// Fortified callers reach open through these checked entry points, so they are hooked as well.
int __open_2(const char* path, int flags);
int __open64_2(const char* path, int flags);
int __openat_2(int folder, const char* path, int flags);
int __openat64_2(int folder, const char* path, int flags);

// Where off_t has 64 bits, each call's "64" name is the C library's same function under a second
// name: here too.
static_assert(sizeof(off_t) == sizeof(off64_t));
// Each 64 name is an alias of the hook above it, so callers built with 64-bit offsets go through
// the same code and are recorded once.
#define CADENZO_SAME_AS(plain) __attribute__((alias(#plain)))
int open64(const char* path, int flags, ...) CADENZO_SAME_AS(open);
int openat64(int folder, const char* path, int flags, ...) CADENZO_SAME_AS(openat);
int __open64_2(const char* path, int flags) CADENZO_SAME_AS(__open_2);
int __openat64_2(int folder, const char* path, int flags) CADENZO_SAME_AS(__openat_2);
int creat64(const char* path, mode_t mode) CADENZO_SAME_AS(creat);
ssize_t pwrite64(int fd, const void* bytes, size_t size, off64_t offset) CADENZO_SAME_AS(pwrite);
ssize_t pwritev64(int fd, const iovec* parts, int count, off64_t offset) CADENZO_SAME_AS(pwritev);
ssize_t pwritev64v2(int fd, const iovec* parts, int count, off64_t offset, int flags) CADENZO_SAME_AS(pwritev2);
ssize_t sendfile64(int to, int from, off64_t* offset, size_t size) noexcept CADENZO_SAME_AS(sendfile);
int ftruncate64(int fd, off64_t size) noexcept CADENZO_SAME_AS(ftruncate);
int truncate64(const char* path, off64_t size) noexcept CADENZO_SAME_AS(truncate);
int fallocate64(int fd, int mode, off64_t offset, off64_t length) CADENZO_SAME_AS(fallocate);
int posix_fallocate64(int fd, off64_t offset, off64_t length) CADENZO_SAME_AS(posix_fallocate);
#undef CADENZO_SAME_AS

int open(const char* path, int flags, ...) {
    // The mode is read only when present and always passed on; the real open uses it only when a
    // file is made.
    static const auto real = next<int (*)(const char*, int, ...)>("open");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return opening(AT_FDCWD, path, flags, [&] { return real(path, flags, mode); });
}
int openat(int folder, const char* path, int flags, ...) {
    static const auto real = next<int (*)(int, const char*, int, ...)>("openat");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return opening(folder, path, flags, [&] { return real(folder, path, flags, mode); });
}
int __open_2(const char* path, int flags) {
    static const auto real = next<int (*)(const char*, int)>("__open_2");
    return opening(AT_FDCWD, path, flags, [&] { return real(path, flags); });
}
int __openat_2(int folder, const char* path, int flags) {
    static const auto real = next<int (*)(int, const char*, int)>("__openat_2");
    return opening(folder, path, flags, [&] { return real(folder, path, flags); });
}
int creat(const char* path, mode_t mode) {
    static const auto real = next<int (*)(const char*, mode_t)>("creat");
    // creat is given to opening as the open it equals, while the real creat is still the call
    // made.
    return opening(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, [&] { return real(path, mode); });
}

ssize_t write(int fd, const void* bytes, size_t size) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    // -1 lets writing find the start from the position after the call.
    return writing(
        fd, -1, [&] { return real(fd, bytes, size); },
        [&](ssize_t done) { return std::string(static_cast<const char*>(bytes), size_t(done)); });
}
ssize_t pwrite(int fd, const void* bytes, size_t size, off_t offset) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return writing(
        fd, offset, [&] { return real(fd, bytes, size, offset); },
        [&](ssize_t done) { return std::string(static_cast<const char*>(bytes), size_t(done)); });
}
ssize_t writev(int fd, const iovec* parts, int count) {
    static const auto real = next<ssize_t (*)(int, const iovec*, int)>("writev");
    return writing(
        fd, -1, [&] { return real(fd, parts, count); }, [&](ssize_t done) { return gathered(parts, count, done); });
}
ssize_t pwritev(int fd, const iovec* parts, int count, off_t offset) {
    static const auto real = next<ssize_t (*)(int, const iovec*, int, off_t)>("pwritev");
    return writing(
        fd, offset, [&] { return real(fd, parts, count, offset); },
        [&](ssize_t done) { return gathered(parts, count, done); });
}
ssize_t pwritev2(int fd, const iovec* parts, int count, off_t offset, int flags) {
    static const auto real = next<ssize_t (*)(int, const iovec*, int, off_t, int)>("pwritev2");
    return writing(
        fd, offset, [&] { return real(fd, parts, count, offset, flags); },
        [&](ssize_t done) { return gathered(parts, count, done); });
}

ssize_t copy_file_range(int from, off64_t* fromOffset, int to, off64_t* toOffset, size_t size, unsigned int flags) {
    static const auto real = next<ssize_t (*)(int, off64_t*, int, off64_t*, size_t, unsigned int)>("copy_file_range");
    // The start is read before the call, since copy_file_range advances either *toOffset or the
    // file's position; the copied bytes are then read back from the target.
    const off_t at = toOffset ? *toOffset : ::lseek(to, 0, SEEK_CUR);
    return writing(
        to, at, [&] { return real(from, fromOffset, to, toOffset, size, flags); },
        [&](ssize_t done) { return bytesAt(to, at, size_t(done)); });
}
ssize_t sendfile(int to, int from, off_t* offset, size_t size) noexcept {
    static const auto real = next<ssize_t (*)(int, int, off_t*, size_t)>("sendfile");
    // The target's position after the call, less what was sent, is where the bytes went; they are
    // read back from the file.
    return writing(
        to, -1, [&] { return real(to, from, offset, size); },
        [&](ssize_t done) { return bytesAt(to, ::lseek(to, 0, SEEK_CUR) - done, size_t(done)); });
}

int ftruncate(int fd, off_t size) noexcept {
    static const auto real = next<int (*)(int, off_t)>("ftruncate");
    return changing(
        fd, [&] { return real(fd, size); },
        [&](Disk& disk, std::uint64_t file, int result) {
            // Any successful resize counts as a write, even to the same length.
            if (result == 0) disk.resized(file, std::uint64_t(size));
            return result == 0;
        });
}
int truncate(const char* path, off_t size) noexcept {
    static const auto real = next<int (*)(const char*, off_t)>("truncate");
    // By path, so it goes through onPath; there is no descriptor to fstat.
    return truncating(path, size, [&] { return real(path, size); });
}
int fallocate(int fd, int mode, off_t offset, off_t length) {
    static const auto real = next<int (*)(int, int, off_t, off_t)>("fallocate");
    return changing(
        fd, [&] { return real(fd, mode, offset, length); },
        [&](Disk& disk, std::uint64_t file, int result) {
            // A successful KEEP_SIZE call adds no event.
            return result == 0 && allocated(disk, file, fd, mode, offset, length);
        });
}
int posix_fallocate(int fd, off_t offset, off_t length) {
    static const auto real = next<int (*)(int, off_t, off_t)>("posix_fallocate");
    return changing(
        fd, [&] { return real(fd, offset, length); },
        [&](Disk& disk, std::uint64_t file, int result) {
            // Recorded as fallocate mode 0, growing the file to the end of the range.
            return result == 0 && allocated(disk, file, fd, 0, offset, length);
        });
}

int fsync(int fd) {
    static const auto real = next<int (*)(int)>("fsync");
    return flushing(fd, real);
}
int fdatasync(int fd) {
    static const auto real = next<int (*)(int)>("fdatasync");
    // fdatasync is the same as fsync to the model.
    return flushing(fd, real);
}
int syncfs(int fd) noexcept {
    static const auto real = next<int (*)(int)>("syncfs");
    const std::shared_ptr<Disk> disk = live();
    // A syncfs on another device is handed on; on the disk's device only the model is flushed.
    if (!wholeSystem(disk, fd)) return real(fd);
    std::lock_guard lock(disk->mutex());
    PowerCut::Inside inside;
    disk->flushedAll();
    disk->note(Kind::flushAll, disk->shown(std::string()));
    return 0;
}
void sync() noexcept {
    static const auto real = next<void (*)()>("sync");
    const std::shared_ptr<Disk> disk = live();
    // With a layer live, sync always flushes the model, and the real sync is not made.
    if (!disk) return real();
    std::lock_guard lock(disk->mutex());
    PowerCut::Inside inside;
    disk->flushedAll();
    disk->note(Kind::flushAll, disk->shown(std::string()));
}

int rename(const char* from, const char* to) noexcept {
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    // A plain rename moves a final symbolic link itself, so its status is taken without following
    // it.
    return naming(AT_FDCWD, from, AT_FDCWD, to, false, false, AT_SYMLINK_NOFOLLOW, [&] { return real(from, to); });
}
int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept {
    static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
    return naming(fromFolder, from, toFolder, to, false, false, AT_SYMLINK_NOFOLLOW,
                  [&] { return real(fromFolder, from, toFolder, to); });
}
int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) noexcept {
    static const auto real = next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    // With RENAME_EXCHANGE both names change files, so both old files are kept; any other flag
    // only reaches the real call.
    return naming(fromFolder, from, toFolder, to, false, flags & RENAME_EXCHANGE, AT_SYMLINK_NOFOLLOW,
                  [&] { return real(fromFolder, from, toFolder, to, flags); });
}
int link(const char* from, const char* to) noexcept {
    static const auto real = next<int (*)(const char*, const char*)>("link");
    return naming(AT_FDCWD, from, AT_FDCWD, to, true, false, AT_SYMLINK_NOFOLLOW, [&] { return real(from, to); });
}
int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) noexcept {
    static const auto real = next<int (*)(int, const char*, int, const char*, int)>("linkat");
    // linkat links a final symbolic link itself unless AT_SYMLINK_FOLLOW is set. AT_EMPTY_PATH is
    // passed on so fstatat looks at the same object the call links.
    const int statusFlags = (flags & AT_SYMLINK_FOLLOW ? 0 : AT_SYMLINK_NOFOLLOW) | (flags & AT_EMPTY_PATH);
    return naming(fromFolder, from, toFolder, to, true, false, statusFlags,
                  [&] { return real(fromFolder, from, toFolder, to, flags); });
}
int symlink(const char* target, const char* path) noexcept {
    static const auto real = next<int (*)(const char*, const char*)>("symlink");
    return linkingSymbolically(target, AT_FDCWD, path, [&] { return real(target, path); });
}
int symlinkat(const char* target, int folder, const char* path) noexcept {
    static const auto real = next<int (*)(const char*, int, const char*)>("symlinkat");
    return linkingSymbolically(target, folder, path, [&] { return real(target, folder, path); });
}

int unlink(const char* path) noexcept {
    static const auto real = next<int (*)(const char*)>("unlink");
    return removing(AT_FDCWD, path, [&] { return real(path); });
}
int unlinkat(int folder, const char* path, int flags) noexcept {
    static const auto real = next<int (*)(int, const char*, int)>("unlinkat");
    // The flags go only to the real call; removing tells a folder from a file by its lstat.
    return removing(folder, path, [&] { return real(folder, path, flags); });
}
int rmdir(const char* path) noexcept {
    static const auto real = next<int (*)(const char*)>("rmdir");
    return removing(AT_FDCWD, path, [&] { return real(path); });
}
int remove(const char* path) noexcept {
    static const auto real = next<int (*)(const char*)>("remove");
    // Inside is set during the real call, so an unlink or rmdir that remove makes would only be
    // handed on, not recorded twice.
    return removing(AT_FDCWD, path, [&] { return real(path); });
}
int mkdir(const char* path, mode_t mode) noexcept {
    static const auto real = next<int (*)(const char*, mode_t)>("mkdir");
    // Both mkdir forms share makingFolder, which notes the folder only after it exists.
    return makingFolder(AT_FDCWD, path, [&] { return real(path, mode); });
}
int mkdirat(int folder, const char* path, mode_t mode) noexcept {
    static const auto real = next<int (*)(int, const char*, mode_t)>("mkdirat");
    return makingFolder(folder, path, [&] { return real(folder, path, mode); });
}

}  // extern "C"
