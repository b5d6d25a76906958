// The catalogue's database file: found emptied, or whole by SQLite's check.
#include "store/catalog_file.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/fmt.h"
#include "model/record_set.h"
#include "platform/link_target.h"
#include "platform/work_stopped.h"
#include "store/database_header.h"
#include "store/db_error.h"
#include "store/journal_files.h"
#include "store/sqlite_db.h"

namespace {

// The names of the catalogue's tables, the meta table's among them, for SQL.
std::string catalogueTableNames() {
    std::string names = "'meta'";
    forEachRecordType([&]<class R>() { names += std::string(", '") + R::table + "'"; });
    return names;
}

}  // namespace

namespace CatalogFile {

bool isMissing(const QString& database) {
    const QFileInfo file(database);
    return !file.exists() && !file.isSymLink();
}

void requireFileInPlace(const QString& database) {
    if (const std::optional<QString> target = LinkTarget::leadingNowhere(database))
        throw Unreachable(
            QStringLiteral("The catalog can't be reached: its file is a link to “%1”, and there is nothing there.")
                .arg(QDir::toNativeSeparators(*target)));
    if (QFileInfo(database).isDir())
        throw StoreError(QStringLiteral("A folder stands where the catalog file should be."));
}

bool journalHoldsPages(const QString& database) { return QFileInfo(JournalFiles::of(database).first()).size() > 0; }

bool holdsNothing(const QString& database) {
    const QFileInfo file(database);
    return file.isFile() && file.size() == 0 && !journalHoldsPages(database);
}

void requireNotEmpty(const QString& database) {
    const QFileInfo file(database);
    if (!file.isFile() || file.size() > 0) return;
    // The journal's pages are the only copy of what it holds: SQLite would delete it.
    if (journalHoldsPages(database))
        throw Emptied(QStringLiteral("The catalog file is empty, and the journal beside it, “%1”, still holds "
                                     "pages of it.")
                          .arg(QFileInfo(JournalFiles::of(database).first()).fileName()));
    throw Emptied(QStringLiteral("The catalog file is empty."));
}

void requireLengthAsHeaderSays(const QString& database) {
    if (journalHoldsPages(database)) return;
    const std::optional<DatabaseHeader::Start> start = DatabaseHeader::read(database);
    if (!start) return;  // what cannot be read is the open's to say
    const std::optional<std::int64_t> length = DatabaseHeader::lengthIn(start->header);
    if (!length || start->fileLength == *length) return;
    const std::int64_t gap = *length - start->fileLength;
    const QString bytes = Fmt::count(std::abs(gap), QStringLiteral("byte"), QStringLiteral("bytes"));
    throw DBError::damaged((gap > 0 ? QStringLiteral("it is %1 shorter than its header says, so its end is missing")
                                    : QStringLiteral("it is %1 longer than its header says"))
                               .arg(bytes),
                           QStringLiteral("length"));
}

bool keepsRollbackJournal(const QString& database) {
    const std::optional<DatabaseHeader::Start> start = DatabaseHeader::read(database);
    // Bytes 18 and 19: the versions that write and read it, 1 for a rollback journal, 2 for
    // write-ahead.
    return start && start->header.size() >= 20 && (start->header[18] == 1 || start->header[19] == 1);
}

void requireOpenable(const QString& database) {
    requireFileInPlace(database);
    requireNotEmpty(database);
    requireLengthAsHeaderSays(database);
    try {
        SQLiteDB file(database, SQLiteDB::Use::inspect);
        requireCatalogue(file);
    } catch (const DBError& error) {
        // With pages in the journal, the file alone may be caught half-way through their
        // copying into it (a checkpoint cut short by a full disk): the open replays them.
        if (!error.isDamage() || !journalHoldsPages(database)) throw;
    }
}

void requireCatalogue(SQLiteDB& db) {
    static const std::string tables = catalogueTableNames();
    if (db.scalarInt("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN (" + tables + ");") > 0)
        return;
    if (db.scalarInt("SELECT count(*) FROM sqlite_master;") == 0)
        throw Emptied(QStringLiteral("The catalog file is empty."));
    throw Emptied(QStringLiteral("The catalog file holds another program's data, not a catalog."));
}

bool passesCheck(SQLiteDB& db, Check check, std::stop_token stop) {
    const char* name = check == Check::quick ? "quick_check" : "integrity_check";
    db.stopWhen(stop);
    Statement statement = db.prepare(std::string("PRAGMA ") + name + "(1);");
    QStringList problems;
    int rc;
    while ((rc = statement.step()) == SQLITE_ROW) problems << statement.columnText(0);
    if (stop.stop_requested()) throw WorkStopped();
    if (rc != SQLITE_DONE)  // a check that stops at damage says so by its code
        throw DBError::sql(db.errorMessage(), QString::fromLatin1(name),
                           sqlite3_extended_errcode(sqlite3_db_handle(statement.get())));
    return problems == QStringList{QStringLiteral("ok")};
}

void requireIndexesReadable(const QString& database, std::stop_token stop) {
    SQLiteDB db(database, SQLiteDB::Use::readOnly);
    db.stopWhen(std::move(stop));
    std::vector<std::pair<QString, QString>> indexes;  // table, index
    {
        Statement listed = db.prepare("SELECT tbl_name, name FROM sqlite_master WHERE type = 'index';");
        int rc;
        while ((rc = listed.step()) == SQLITE_ROW) indexes.emplace_back(listed.columnText(0), listed.columnText(1));
        if (rc != SQLITE_DONE) throw DBError::sql(db.errorMessage(), QStringLiteral("sqlite_master"), rc);
    }
    const auto quoted = [](QString name) {
        return '"' + name.replace('"', QStringLiteral("\"\"")).toStdString() + '"';
    };
    // Counting the rows through an index reads every page of it, and nothing else.
    for (const auto& [table, index] : indexes)
        db.scalarInt("SELECT count(*) FROM " + quoted(table) + " INDEXED BY " + quoted(index) + ";");
}

void requireWhole(const QString& database, Check check, std::stop_token stop) {
    try {
        requireNotEmpty(database);
        requireLengthAsHeaderSays(database);
        SQLiteDB db(database, SQLiteDB::Use::readOnly);
        db.stopWhen(stop);
        // The full check looks every index's entry up in its table: with the pages of a large
        // catalogue's upper levels kept (64 MiB for the check's while), a third less time.
        if (check == Check::full) db.exec("PRAGMA cache_size=-65536;");
        requireCatalogue(db);
        if (!passesCheck(db, check, stop))
            throw DBError::sql(QStringLiteral("SQLite's check found the database damaged."),
                               QStringLiteral("integrity_check"), SQLITE_CORRUPT);
    } catch (const Emptied& emptied) {
        throw DBError::sql(emptied.message(), QStringLiteral("integrity_check"), SQLITE_CORRUPT);
    } catch (const DBError&) {
        if (stop.stop_requested()) throw WorkStopped();  // an interrupted statement says nothing of the file
        throw;
    }
}

}  // namespace CatalogFile
