#pragma once

#include <QString>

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

// Whether nothing at all is at `database` (not even a link that leads nowhere).
bool isMissing(const QString& database);

// Throws Emptied when the file at `database` is there and holds no byte, with no journal
// beside it holding pages of it. Read before the file is opened: SQLite takes such a file
// for a new database and writes one into it.
void requireNotEmpty(const QString& database);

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
// when the check itself stops at damage.
bool passesCheck(SQLiteDB& db, Check check);

// Throws DBError (the file damaged) when a page of an index of the catalogue at `database`
// cannot be read: what a reading of every record does not read, and what saves write to.
// Walks every index once, on a connection of its own that writes nothing: a catalogue of
// 100,000 songs takes a third of SQLite's quick check.
void requireIndexesReadable(const QString& database);

// Throws DBError (the file damaged) unless the catalogue at `database` is whole: not
// emptied (requireNotEmpty(), requireCatalogue()) and passing `check`. Opens a connection
// of its own that writes nothing. A catalogue of 100,000 songs takes about half a second
// with the quick check; the full one takes some seconds for a catalogue of 200 MB.
void requireWhole(const QString& database, Check check = Check::quick);

}  // namespace CatalogFile
