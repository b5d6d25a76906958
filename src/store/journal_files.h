#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The two files SQLite keeps beside a database in write-ahead mode: the journal
// ("-wal") and its index ("-shm"). SQLite makes them with the database file's mode, and
// an open that is refused (the file read-only, say) may leave them behind. Any thread.
namespace JournalFiles {

// The journal's and the index's paths beside the database at `database`: beside the file
// it leads to, when it is a link.
QStringList of(const QString& database);

// An open refused while the database file was read-only leaves the two read-only as
// well; once the user has made the file writable again they would still keep it shut,
// and nothing on the screen would say why. Gives each of the two that this process's
// user owns the database file's mode, where this process may write the database file
// but not it. What cannot be changed is left for the open to report.
void followDatabaseMode(const QString& database);
// Whether followDatabaseMode() would change either of them: a mode changed before the
// database is judged whole is a change the start makes to a file it may not touch yet.
bool followingNeeded(const QString& database);

// The file name of the first of the two that exists and that this process may not
// write; none when both can be written or are missing.
std::optional<QString> notWritable(const QString& database);

// Flushes the journal of the database at `database` to disk, so that every transaction
// committed so far outlives a power cut: with synchronous=NORMAL a commit leaves that to the
// next copy of the journal into the database file, which flushes the journal first. For work
// that then records, or reports, that its changes are made. Failures are ignored, as SQLite's
// own flushes of the journal are: a disk that fails one fails the next commit too.
void flush(const QString& database);

}  // namespace JournalFiles
