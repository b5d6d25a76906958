#pragma once

// The file system the catalogue's connections open their databases with: SQLite's own,
// with one change for the shared-memory index of the write-ahead journal (the "-shm"
// file beside the database), which SQLite maps into memory.
//
// When SQLite grows that index it writes one byte into each 4 KiB page of the new part
// and then works on it through the mapping. On a file system with smaller blocks (ext4
// made with 1 KiB blocks) the byte takes one block of the page and leaves the rest
// unallocated; touching the rest through the mapping needs blocks then, and on a full
// disk the process dies of SIGBUS instead of getting an error. Here every part of the
// index SQLite maps is given all its blocks at once (fallocate) before SQLite sees it,
// and where the disk has no room for them the mapping fails with SQLITE_FULL, a plain
// "the disk is full" for the statement that needed it. The reservation is a few system
// calls the first time a connection maps a part (each part, 32 KiB, indexes 4096 pages
// of the journal); the index is rarely more than 32 KiB.
//
// Locking mode EXCLUSIVE would keep the index in the heap instead, but it shuts out
// every other connection, and the store reads, checkpoints, imports and backs up on
// connections of its own beside the main one.
namespace WalIndexVfs {

// The name to hand sqlite3_open_v2(); registered (not as the default) on first use.
const char* name();

}  // namespace WalIndexVfs
