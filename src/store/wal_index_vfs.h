#pragma once

// The file system the catalogue's connections open their databases with: SQLite's own,
// with two changes for the write-ahead journal (the "-wal" file) and its shared-memory
// index (the "-shm" file beside the database), which SQLite maps into memory.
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
// Locking mode EXCLUSIVE would keep the index in the heap instead, but it shuts out
// every other connection, and the store reads, checkpoints, imports and backs up on
// connections of its own beside the main one.
namespace WalIndexVfs {

// The name to hand sqlite3_open_v2(); registered (not as the default) on first use.
const char* name();

}  // namespace WalIndexVfs
