// The checks of a backup before it is read: a catalogue this version can read, whole.
#include <sqlite3.h>

#include <QFileInfo>
#include <optional>

#include "store/catalog_backups.h"
#include "store/catalog_file.h"
#include "store/schema_version.h"
#include "store/sqlite_db.h"
#include "store/store_error.h"

namespace {

// The work a backup may take to be checked and read, in SQLite virtual-machine steps:
// a hundred times what a catalogue of its size needs (checking and reading one takes
// about 0.2 steps per byte of its file), yet finite for a file whose schema would make
// the reading endless.
constexpr std::int64_t kWorkPerByte = 20;
constexpr std::int64_t kWorkBase = 50'000'000;

// Whether the database holds an object of this type and name (names of SQL objects
// compare without regard to ASCII case).
QStringList schemaObjects(SQLiteDB& db, const char* type, const QString& name = {}) {
    Statement st =
        db.prepare(name.isEmpty() ? "SELECT name FROM sqlite_master WHERE type = ?;"
                                  : "SELECT name FROM sqlite_master WHERE type = ? AND name = ? COLLATE NOCASE;");
    st.bindText(1, QString::fromLatin1(type));
    if (!name.isEmpty()) st.bindText(2, name);
    QStringList names;
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) names << st.columnText(0);
    if (rc != SQLITE_DONE) throw DBError::sql(db.errorMessage(), QStringLiteral("sqlite_master"));
    return names;
}

QString objectType(SQLiteDB& db, const QString& name) {
    Statement st = db.prepare("SELECT type FROM sqlite_master WHERE name = ? COLLATE NOCASE;");
    st.bindText(1, name);
    const int rc = st.step();
    if (rc == SQLITE_ROW) return st.columnText(0);
    if (rc != SQLITE_DONE) throw DBError::sql(db.errorMessage(), QStringLiteral("sqlite_master"));
    return {};
}

// The text of the meta table's "schema_version", when it has one (older catalogues may not).
std::optional<QString> schemaVersion(SQLiteDB& db) {
    Statement st = db.prepare("SELECT value FROM meta WHERE key = 'schema_version';");
    const int rc = st.step();
    if (rc == SQLITE_ROW) return st.columnText(0);
    if (rc != SQLITE_DONE) throw DBError::sql(db.errorMessage(), QStringLiteral("meta"));
    return std::nullopt;
}

// A version text is shown cut to this many characters.
constexpr int kShownVersionLength = 20;

}  // namespace

void CatalogBackups::requireUntrustedLength(const QString& path, const QString& name) {
    try {
        CatalogFile::requireLengthAsHeaderSays(path);
    } catch (const DBError& error) {
        throw StoreError(QStringLiteral("The backup “%1” is damaged: %2 Nothing was changed.")
                             .arg(name, DBError::sentence(error.message())));
    }
}

void CatalogBackups::guardUntrusted(SQLiteDB& db, const QString& fileName) {
    const QString path = db.path();
    db.limitWork(kWorkBase + kWorkPerByte * std::int64_t(QFileInfo(path).size()));
    {
        Statement probe = db.prepare("SELECT 1;");
        sqlite3* handle = sqlite3_db_handle(probe.get());
        sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    }
    db.exec("PRAGMA trusted_schema=OFF;");

    // A catalogue backup: a meta table and real tables under the catalogue's names. An
    // empty file or another program's database opens as well, and would restore as an
    // empty catalogue once the missing tables were made; a view or trigger could run
    // any query while the copy is read.
    const auto refuse = [&](const QString& why) {
        throw StoreError(QStringLiteral("“%1” is not a catalog backup: %2.").arg(fileName, why));
    };
    if (!schemaObjects(db, "trigger").isEmpty()) refuse(QStringLiteral("it contains triggers"));
    bool anyTable = false;
    forEachRecordType([&]<class R>() {
        const QString type = objectType(db, QString::fromLatin1(R::table));
        if (!type.isEmpty() && type != QLatin1String("table"))
            refuse(QStringLiteral("“%1” is not a table").arg(QString::fromLatin1(R::table)));
        anyTable = anyTable || !type.isEmpty();
    });
    const QString meta = objectType(db, QStringLiteral("meta"));
    if (!meta.isEmpty() && meta != QLatin1String("table")) refuse(QStringLiteral("“meta” is not a table"));
    if (!anyTable) refuse(QStringLiteral("it holds none of the catalog's tables"));
    if (meta.isEmpty()) refuse(QStringLiteral("it has no meta table"));

    // A newer version's catalogue holds tables and columns this one does not know: read
    // here, they would be left out without a word.
    const std::optional<QString> version = schemaVersion(db);
    if (version) {
        bool isNumber = false;
        const qint64 number = version->trimmed().toLongLong(&isNumber);
        if (!isNumber)
            refuse(QStringLiteral("its catalog version “%1” is not a number").arg(version->left(kShownVersionLength)));
        if (number > kCatalogSchemaVersion)
            throw StoreError(QStringLiteral("“%1” was made by a newer version of Cadenzo, and this version would "
                                            "leave out what it doesn't know. Nothing was changed. Update Cadenzo "
                                            "to restore it.")
                                 .arg(fileName));
    }

    // The full check: the quick one reads the pages but not whether the records and
    // their indexes agree, so a changed byte inside a record would restore unseen.
    if (!CatalogFile::passesCheck(db, CatalogFile::Check::full))
        throw StoreError(QStringLiteral("The backup “%1” is damaged: its contents fail the database's own check. "
                                        "Nothing was changed.")
                             .arg(fileName));
}
