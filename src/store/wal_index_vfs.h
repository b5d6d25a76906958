#pragma once

// The file system the catalogue's connections open their databases with: SQLite's own,
// with two changes for the write-ahead journal (the "-wal" file) and its shared-memory
// index (the "-shm" file beside the database), which SQLite maps into memory, and one for
// the database file itself: a page read past the file's end is damage (SQLITE_CORRUPT).
// SQLite reads such a page as zeros, so a file that lost the end of its last page (a copy
// cut short) would read as whole, with zeros in its records, and pass its own checks.
//
// SQLite appends a transaction's frames to the journal, the frame that commits it last,
// and only then adds them to the index, growing it where they need a new part (32 KiB,
// for 4096 frames). Where the disk has no room for that part, the write fails after its
// commit frame is already in the journal: reported as failed, it is replayed by the next
// start. Here, before each frame is written, the part of the index it will need and the
// frame's own room in the journal are given their blocks (fallocate); where the disk has
// no room for them, the write fails there with SQLITE_FULL, "the disk is full", before the
// commit frame exists.
//
// When SQLite grows the index it writes one byte into each 4 KiB page of the new part
// and then works on it through the mapping. On a file system with smaller blocks (ext4
// made with 1 KiB blocks) the byte takes one block of the page and leaves the rest
// unallocated; touching the rest through the mapping needs blocks then, and on a full
// disk the process dies of SIGBUS instead of getting an error. And on a full disk with
// 4 KiB blocks the byte itself fails, as "disk I/O error". Here every part of the index
// SQLite maps is given all its blocks before SQLite grows or sees it. The reservations are
// a few system calls when the journal grows or the index needs a new part.
//
// A reservation is counted as made only once it is: one a signal interrupts is asked for
// again, and one that cannot be made fails what needed it, before SQLite writes: SQLITE_FULL
// where the disk has no room; SQLITE_IOERR where the file system failed otherwise, or SQLite's
// descriptor of the index is not found among the process's (fallocate needs it: no /proc, or
// no descriptor left to read it with); SQLITE_CANTOPEN where the journal cannot be opened a
// second time for its reservations. Only a file system that gives no blocks ahead at all (no
// fallocate) has its files written as SQLite writes them.
//
// Locking mode EXCLUSIVE would keep the index in the heap instead, but it shuts out
// every other connection, and the store reads, checkpoints, imports and backs up on
// connections of its own beside the main one.
#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <memory>

namespace WalIndexVfs {

// The system calls the reservations are made with: the system's own, or ones a test hands in.
struct Hooks {
    // A descriptor this process holds open on the file `wanted` describes (its device and
    // inode); -1 when none is found.
    std::function<int(const struct stat& wanted)> findDescriptor;
    // A descriptor of the journal at `path` opened for this file system's own use; -1 with
    // errno set when it cannot be opened.
    std::function<int(const char* path)> openJournal;
    // fallocate(2): 0, or the error number it failed with.
    std::function<int(int fd, int mode, off_t offset, off_t length)> allocate;
};

// The system's calls: the descriptors listed in /proc/self/fd, open(2) and fallocate(2).
Hooks systemHooks();

// The name to hand sqlite3_open_v2(); registered (not as the default) on first use, with
// systemHooks().
const char* name();

// The same file system with its reservations made through other hooks, registered under a
// name of its own while this lives (for tests). Every connection opened with it is closed
// before it goes.
class WithHooks {
public:
    explicit WithHooks(Hooks hooks);
    ~WithHooks();
    WithHooks(const WithHooks&) = delete;
    WithHooks& operator=(const WithHooks&) = delete;

    const char* name() const;

private:
    struct Registered;
    std::unique_ptr<Registered> registered_;
};

}  // namespace WalIndexVfs
