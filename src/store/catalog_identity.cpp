// The catalogue's identity and its note of a start beside other backups, in a table of its own.
#include "store/catalog_identity.h"

#include <sqlite3.h>

#include <QUuid>
#include <string>

#include "store/sqlite_db.h"

namespace {

const char* const kStartedBesideKey = "started_beside_backups";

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
    if (st.step() != SQLITE_DONE) throw DBError::sql(db.errorMessage(), QString::fromLatin1(table));
}

QString of(SQLiteDB& db) { return value(db, identityKey).value_or(QString()); }

QString made() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

void ensure(SQLiteDB& db) {
    if (of(db).isEmpty()) set(db, made());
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
