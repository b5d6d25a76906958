#pragma once

#include <QString>
#include <stop_token>

// Waiting, off the main thread, for another program to let go of the catalogue's write lock.
namespace WriteLockWait {

// Blocks until the database at `path` could take its write lock (taken and let go at once,
// on a connection of its own), or until `stop` is asked. True when the lock was free; false
// on a stop. Any other failure ends the wait as well (true): the write that waited says
// what is wrong. Any thread; never the one that holds a transaction on the database.
bool untilFree(const QString& path, std::stop_token stop);

}  // namespace WriteLockWait
