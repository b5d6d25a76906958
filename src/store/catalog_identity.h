#pragma once

#include <QString>
#include <optional>

class SQLiteDB;

// What a catalogue says of itself, beside its records, in a table of its own: which catalogue
// it is, and whether it was started beside another catalogue's backups. A backup is a copy of
// the whole file, so it carries its catalogue's identity too: the backups of one catalogue
// are told from another's by it (CatalogBackups prunes and counts only its own). A restore
// copies records, never this table. Any thread, on a connection the caller holds.
namespace CatalogIdentity {

// The table ("key", "value"), and the key of the identity in it.
inline constexpr const char* table = "catalog_identity";
inline constexpr const char* identityKey = "catalog_id";

// The value under `key`; none when there is none, or the table cannot be read.
std::optional<QString> value(SQLiteDB& db, const char* key);
// Sets the value under `key`, making the table when missing. Throws DBError.
void setValue(SQLiteDB& db, const char* key, const QString& value);

// The catalogue's identity (a random UUID, made once), or "" for a catalogue that has none
// yet (one this version never opened) or whose identity cannot be read.
QString of(SQLiteDB& db);

// Gives the catalogue an identity of its own when it has none; reads it from the table's rows,
// and writes nothing where they cannot be read. Throws DBError (damage said as damage).
void ensure(SQLiteDB& db);

// Gives the catalogue this identity (a restore makes the catalogue the one its backup was
// taken of). Throws DBError.
void set(SQLiteDB& db, const QString& identity);

// A new identity, as ensure() makes them.
QString made();

// The note that the catalogue was started new, empty, where its file was missing while the
// Backups folder held backups: kept in the catalogue so that the notice saying so stays
// across starts until the user dismisses it or restores a backup. noteStartedBesideBackups()
// throws DBError; forgetStartedBesideBackups() ignores failures (the notice comes back at
// the next start); startedBesideBackups() reads a note that cannot be read as none.
void noteStartedBesideBackups(SQLiteDB& db);
void forgetStartedBesideBackups(SQLiteDB& db);
bool startedBesideBackups(SQLiteDB& db);

}  // namespace CatalogIdentity
