// The catalogue's identity and its note of a start beside other backups, in a table of its own.
#include "store/catalog_identity.h"

#include <sqlite3.h>

#include <QUuid>
#include <string>

#include "store/sqlite_db.h"

namespace {

const char* const kStartedBesideKey = "started_beside_backups";

// The error of the statement that just failed, with SQLite's code: a damaged catalogue says so.
DBError failureOf(SQLiteDB& db, Statement& st) {
    return DBError::sql(db.errorMessage(), QString::fromLatin1(CatalogIdentity::table),
                        sqlite3_extended_errcode(sqlite3_db_handle(st.get())));
}

// Whether the catalogue holds an identity, read from the table's rows themselves (not through
// its index, which damage could make miss the row). Throws DBError when they cannot be read.
bool holdsIdentity(SQLiteDB& db) {
    if (db.scalarInt(std::string("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '") +
                     CatalogIdentity::table + "';") == 0)
        return false;
    Statement st =
        db.prepare(std::string("SELECT value FROM ") + CatalogIdentity::table + " NOT INDEXED WHERE key = ?;");
    st.bindText(1, QString::fromLatin1(CatalogIdentity::identityKey));
    const int rc = st.step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw failureOf(db, st);
    return rc == SQLITE_ROW && !st.columnText(0).isEmpty();
}

}  // namespace

namespace CatalogIdentity {

std::optional<QString> value(SQLiteDB& db, const char* key) {
    try {
        Statement st = db.prepare(std::string("SELECT value FROM ") + table + " WHERE key = ?;");
        st.bindText(1, QString::fromLatin1(key));
        if (st.step() == SQLITE_ROW) return st.columnText(0);
    } catch (const DBError&) {
        // A catalogue without the table (or one that cannot be read) says nothing.
    }
    return std::nullopt;
}

void setValue(SQLiteDB& db, const char* key, const QString& value) {
    db.exec(std::string("CREATE TABLE IF NOT EXISTS ") + table + " (key TEXT PRIMARY KEY, value TEXT);");
    Statement st = db.prepare(std::string("INSERT OR REPLACE INTO ") + table + " (key, value) VALUES (?, ?);");
    st.bindText(1, QString::fromLatin1(key));
    st.bindText(2, value);
    if (st.step() != SQLITE_DONE) throw failureOf(db, st);
}

QString of(SQLiteDB& db) { return value(db, identityKey).value_or(QString()); }

QString made() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

void ensure(SQLiteDB& db) {
    // An identity that cannot be read is not a missing one: a damaged catalogue is not written to.
    if (!holdsIdentity(db)) set(db, made());
}

void set(SQLiteDB& db, const QString& identity) { setValue(db, identityKey, identity); }

void noteStartedBesideBackups(SQLiteDB& db) { setValue(db, kStartedBesideKey, QStringLiteral("1")); }

void forgetStartedBesideBackups(SQLiteDB& db) {
    try {
        Statement st = db.prepare(std::string("DELETE FROM ") + table + " WHERE key = ?;");
        st.bindText(1, QString::fromLatin1(kStartedBesideKey));
        st.step();
    } catch (const DBError&) {
    }
}

bool startedBesideBackups(SQLiteDB& db) { return value(db, kStartedBesideKey) == QStringLiteral("1"); }

}  // namespace CatalogIdentity
