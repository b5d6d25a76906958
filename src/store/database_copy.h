#pragma once

#include <sqlite3.h>

#include <QString>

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
// a hidden temporary name beside `destination`, flushed to disk, renamed over it and
// the folder flushed: once this returns, the copy survives a power cut; on a failure
// an earlier file of that name is untouched and no temporary file is left. The copy
// uses the rollback journal, like any new database, whatever journal `source` uses.
// Throws DBError, also when `source` is inside a transaction (its uncommitted changes
// would be copied). `source` must not be used on another thread meanwhile.
void write(sqlite3* source, const QString& destination);
void write(sqlite3* source, const QString& destination, Method method);

}  // namespace DatabaseCopy
