#pragma once

#include <sqlite3.h>

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>

struct StoreCheckpoints;

// A copy of a database file, as backups need it: complete, consistent with what was
// committed, and on disk before it is named.
namespace DatabaseCopy {

// How a copy is made.
enum class Method {
    // SQLite's page-by-page backup of the file as it stands: the fastest, keeps the
    // file's free pages.
    pages,
    // VACUUM INTO: rebuilds every table and index, without free space; slower, by how
    // much the file holds.
    compacted,
};

// A file with more than this share of free pages is compacted: a backup after a large
// deletion should not keep its empty space.
constexpr double kMostFreeShareCopied = 0.25;

// The method for the database open on `source`, by its share of free pages.
Method methodFor(sqlite3* source);

// Writes a copy of the main database open on `source` to `destination`: the database as
// committed when the copy began, read in one read transaction, so a transaction another
// connection commits meanwhile is wholly in it or not at all. The copy is written under
// a hidden temporary name beside `destination` (temporaryName()), flushed to disk,
// given its name and the folder flushed: once this returns, the copy survives a power
// cut. It never replaces a file: when `destination` exists, that file stays and this
// throws StoreError. On a failure no temporary file is left, unless the process is
// killed meanwhile (isTemporaryName() tells such leftovers). The copy uses the
// rollback journal, like any new database, whatever journal `source` uses. Throws
// DBError, also when `source` is inside a transaction (its uncommitted changes would
// be copied). `source` must not be used on another thread meanwhile.
//
// `seal`, when given, runs on this thread once the copy is whole and on disk, before it is
// named, with the copy's temporary path: it may check the copy and write into it (durably),
// or refuse it by throwing: the copy is then removed, never named, and what it threw is
// thrown here.
//
// Once `stop` is asked to stop, a copy of the pages ends within a few megabytes and throws
// WorkStopped, the copy removed (the pages then go a run at a time, still in the one read
// transaction). A compacted copy, and `seal`, end by their connections' own stop
// (SQLiteDB::stopWhen()); no copy is flushed or sealed once the stop was asked for.
using Seal = std::function<void(const QString& copy)>;
void write(sqlite3* source, const QString& destination, const StoreCheckpoints* checkpoints = nullptr,
           const Seal& seal = {}, std::stop_token stop = {});
void write(sqlite3* source, const QString& destination, Method method, const StoreCheckpoints* checkpoints = nullptr,
           const Seal& seal = {}, std::stop_token stop = {});

// The hidden name a copy to `fileName` is written under: "." + the name + ".partial-" + a
// fresh UUID's 32 hex digits.
QString temporaryName(const QString& fileName);
// Whether a file name is one temporaryName() makes, or the journal SQLite keeps beside one.
bool isTemporaryName(const QString& fileName);

}  // namespace DatabaseCopy
