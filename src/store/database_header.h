#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

// The header of a database file and the file's length, read through SQLite's own file system
// rather than a descriptor of our own. Record locks belong to a process and a file, not to a
// descriptor: closing any descriptor of the file drops every lock the process holds on it,
// SQLite's included. The catalogue's connection keeps a shared lock on its file while it is
// open, by which other programs see it in use; without it another program's connection,
// closing, copies the journal into the file and deletes it from under the store, and another
// program's lock goes unseen, so the store writes under it. SQLite's file system keeps a
// descriptor it would close open for as long as the process holds locks on the file. Any thread.
namespace DatabaseHeader {

// The size of a database file's header.
constexpr int kBytes = 100;

struct Start {
    QByteArray header;             // its first kBytes bytes, or all of it when it is shorter
    std::int64_t fileLength = 0;   // in bytes
};

// The start of the file at `path`; none when it cannot be opened or read.
std::optional<Start> read(const QString& path);

// The file's length by its header: the page size (bytes 16–17, 1 standing for 65,536) times
// the page count (bytes 28–31), which is valid when the change counter (bytes 24–27) equals
// the one it was written with (bytes 92–95), as it is in any file SQLite 3.7 or later wrote.
// None when the header holds no such length.
std::optional<std::int64_t> lengthIn(const QByteArray& header);

}  // namespace DatabaseHeader
