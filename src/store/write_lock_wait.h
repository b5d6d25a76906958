#pragma once

#include <QString>
#include <functional>
#include <stop_token>

class SQLiteDB;

// Waiting, off the main thread, for another program to let go of the catalogue's write lock.
namespace WriteLockWait {

// Blocks until the database at `path` could take its write lock (taken and let go at once,
// on a connection of its own), or until `stop` is asked. True when the lock was free; false
// on a stop. Any other failure ends the wait as well (true): the write that waited says
// what is wrong. Any thread; never the one that holds a transaction on the database.
bool untilFree(const QString& path, std::stop_token stop);

// How a write on a connection of its own meets another program's lock: it waits for the
// lock to go for as long as `stop` is not asked, telling `waiting` on the writing thread when
// the wait begins (true) and when it ends (false).
struct Wait {
    std::stop_token stop;
    std::function<void(bool waiting)> waiting;
};

// Runs `transaction` (one transaction on `db`, a connection of the calling thread's own) and,
// as often as another program's lock fails it, waits for the lock to go (untilFree) and runs it
// again. Without `wait`, the transaction fails as SQLite fails it. Throws what the transaction
// throws, and StoreError (stopped()'s text) when the wait was stopped: nothing written.
void write(SQLiteDB& db, const Wait* wait, const std::function<void()>& transaction);

// Why a write stopped while it waited wrote nothing, as a sentence.
QString stopped();

}  // namespace WriteLockWait
