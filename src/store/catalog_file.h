#pragma once

#include <QString>
#include <stop_token>

#include "store/store_error.h"

class SQLiteDB;

// The catalogue's database file as the store finds it: a file that is there but holds no
// catalogue (emptied to nothing by a crash or a sync tool, say) is a catalogue that could
// not be opened, never a new one; a catalogue is whole only when SQLite's check finds every
// page of it readable. Any thread.
namespace CatalogFile {

// The catalogue file was found emptied; the text says how, in plain words ("The catalog
// file is empty."). A restore of one of its backups mends it.
class Emptied : public StoreError {
public:
    using StoreError::StoreError;
};

// The catalogue file is a link that leads to nothing (a drive not mounted, a synced folder
// still downloading); the text names where it leads. Nothing is made there: a new catalogue
// at the link's target would hide the user's when it comes back.
class Unreachable : public StoreError {
public:
    using StoreError::StoreError;
};

// Whether nothing at all is at `database` (not even a link that leads nowhere).
bool isMissing(const QString& database);

// Throws Unreachable when `database` is a link that leads to nothing, StoreError when a
// folder stands in the file's place: what no open or copy of it can get past.
void requireFileInPlace(const QString& database);

// Whether the write-ahead journal beside `database` holds any byte: pages not yet copied
// into the file, the only copy of them.
bool journalHoldsPages(const QString& database);

// Whether the file at `database` and its journal hold no byte between them: a copy of it
// would keep nothing.
bool holdsNothing(const QString& database);

// Throws Emptied when the file at `database` is there and holds no byte, whatever the
// journal beside it holds (its text then says the journal still holds pages of it). Read
// before the file is opened: SQLite takes such a file for a new database, deletes its
// journal and writes a new database into it.
void requireNotEmpty(const QString& database);

// Throws DBError (the file damaged) when the file at `database` is not as long as its header
// says (its page size times its page count, where the header's count is valid) while no
// journal beside it holds pages: a file that lost its end reads the missing bytes as zeros,
// and SQLite's own checks pass it. With pages in the journal the file alone may be caught
// half-way through their copying into it; a page missing from both is then damage when it is
// read (WalIndexVfs). Reads the header only.
void requireLengthAsHeaderSays(const QString& database);

// Whether the header of the database at `database` says it keeps a rollback journal (a backup
// copied back by hand, a file made elsewhere): opening it in write-ahead mode rewrites its header.
// False when the header cannot be read. Reads the header only.
bool keepsRollbackJournal(const QString& database);

// What a start checks before it opens the catalogue at `database` for writing: a file in
// its place (requireFileInPlace()), not emptied (requireNotEmpty()), as long as its header says
// (requireLengthAsHeaderSays()), a database with the catalogue's tables (requireCatalogue()) by
// its file's own bytes. Throws what those throw, or DBError
// when the file is not a database; a file that reads as damaged beside a journal holding
// pages is left to the open, which replays them. Writes nothing: not the file, not its
// journal or index (SQLiteDB::Use::inspect), not a link's target.
void requireOpenable(const QString& database);

// Throws Emptied when the database open on `db` holds none of the catalogue's tables: a
// catalogue file is made whole before it is named (see CatalogStore), so one without them
// was emptied, or is another program's.
void requireCatalogue(SQLiteDB& db);

// How thoroughly passesCheck() looks.
enum class Check {
    // Every page read and every tree walked: what lost or overwritten pages break.
    quick,
    // That, and every index matched against its table: a changed byte inside a record.
    full,
};
// Whether SQLite's check finds nothing wrong in the database open on `db`. Throws DBError
// when the check itself stops at damage, and WorkStopped when `stop` ended it.
bool passesCheck(SQLiteDB& db, Check check, std::stop_token stop = {});

// Throws DBError (the file damaged) when a page of an index of the catalogue at `database`
// cannot be read: what a reading of every record does not read, and what saves write to.
// Walks every index once, on a connection of its own that writes nothing: a catalogue of
// 100,000 songs takes a third of SQLite's quick check. Once `stop` is asked to stop, the walk
// ends at once and throws DBError (SQLITE_INTERRUPT), which says nothing of the file.
void requireIndexesReadable(const QString& database, std::stop_token stop = {});

// The one judgment of a catalogue file, made at every door: the start (before anything is
// written into it), every backup (of the copy, before it is named), a restore (of the backup,
// and of the catalogue it replaces) and a prune (of the backups kept, through their seals).
// Throws DBError (the file damaged) unless the catalogue at `database` is whole: not emptied
// (requireNotEmpty(), requireCatalogue()), as long as its header says
// (requireLengthAsHeaderSays()) and passing `check`. Opens a connection of its own that
// writes nothing. A catalogue of 100,000 songs takes about half a second with the quick
// check; the full one takes some seconds for a catalogue of 200 MB.
// Once `stop` is requested the check ends within moments (SQLite's interrupt reaches into its
// page walk) and throws WorkStopped, which says nothing of the file.
void requireWhole(const QString& database, Check check = Check::quick, std::stop_token stop = {});

}  // namespace CatalogFile
