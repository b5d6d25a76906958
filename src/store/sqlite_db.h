#pragma once

#include <sqlite3.h>

#include <QSet>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/record.h"
#include "store/db_error.h"
#include "store/record_row.h"
#include "store/statement.h"

// The only code that talks to SQLite: one connection with generic operations for
// every record type. Tables are derived from the record's column list and widened
// with missing columns when created; rows are read over a default record, so old
// rows and unknown columns load. Every failure throws DBError.
struct StoreCheckpoints;

class SQLiteDB {
public:
    // How a connection is used. `shared`: any thread may call it (serialized mode);
    // opening it creates a missing file and sets the write-ahead journal and
    // synchronous NORMAL. `oneThread`: a connection that a single thread opens, uses
    // and closes, on a database the store has already opened: no connection lock on
    // each call, no journal settings. `sharedExisting`: as `shared`, for a file that must
    // be there already: a missing one (a link that came to lead nowhere) fails the open
    // instead of being made; its close leaves the journal as it is until told otherwise
    // (leaveJournalOnClose()). `inspect`: one thread reads the database file's own bytes and
    // nothing else: read-only, never made, its journal and index neither read nor made
    // (SQLite's "immutable"), so the file and its companions stay as they are, whatever
    // they hold; changes still in the journal are not seen. `readOnly`: as `oneThread`, for
    // reading only: it writes nothing, not even as it closes (a last connection to close
    // would copy the journal into the file), and sees what the journal holds.
    enum class Use { shared, sharedExisting, oneThread, inspect, readOnly };

    // How long a statement waits for a lock another connection holds before it fails with
    // SQLITE_BUSY, and who hears that it waits: `waiting` is called on the waiting thread
    // each time a statement begins to wait for a lock.
    struct LockWait {
        std::chrono::milliseconds limit;
        std::function<void()> waiting;
    };

    // Opens the file as `use` says. Throws DBError::open, or DBError::sql when a pragma fails.
    explicit SQLiteDB(const QString& path, Use use = Use::shared);
    // The same, waiting for locks (the journal settings' included) as `wait` says.
    SQLiteDB(const QString& path, Use use, LockWait wait);
    ~SQLiteDB();
    SQLiteDB(const SQLiteDB&) = delete;
    SQLiteDB& operator=(const SQLiteDB&) = delete;

    const QString& path() const { return path_; }
    bool isOpen() const { return handle_ != nullptr; }
    // How long a statement waits for a lock another connection holds before it fails
    // with SQLITE_BUSY; 5 s unless set.
    void setBusyTimeout(std::chrono::milliseconds wait);
    void setLockWait(LockWait wait);

    // Runs the program's own SQL text (no results).
    void exec(const std::string& sql);
    Statement prepare(const std::string& sql);
    // The same for a statement run again and again (a save, a delete, a transaction's
    // begin and end): prepared once and kept until the connection closes. One already
    // lent out (on another thread of a shared connection) is prepared anew.
    Statement prepareKept(const std::string& sql);
    // SQLite's last message, or "closed" without a connection.
    QString errorMessage() const;
    void close();
    // Whether the close leaves the write-ahead journal as it is (its pages neither copied into
    // the file nor the journal removed), or copies it in and removes it, as SQLite does. For
    // a file found not to be the catalogue it should be, whose journal may hold the only copy
    // of what it lost. A `sharedExisting` connection leaves it from its open on.
    void leaveJournalOnClose(bool leave);

    // Runs the block inside an immediate transaction; on any exception rolls back
    // and rethrows the block's (or COMMIT's) exception.
    void transaction(const std::function<void()>& block);

    // First column of the first row as an integer; 0 when there is no row.
    std::int64_t scalarInt(const std::string& sql);
    // Names of the existing columns of a table.
    QSet<QString> columnNames(const std::string& table);

    // Bounds the work of every later statement on this connection together: once SQLite
    // has run more than `steps` virtual-machine steps (counted in its progress handler)
    // the running statement stops and fails. For files from outside, whose schema
    // could make a read endless. 0 lifts the bound.
    void limitWork(std::int64_t steps);
    // Whether the bound stopped a statement.
    bool workLimitReached() const { return workLimitReached_; }
    // Ends this connection's statements once `stop` is asked to stop: the running one as soon as
    // it is asked (SQLite's interrupt, which reaches into the page walk of its checks), and every
    // later one before it starts; each fails with DBError (SQLITE_INTERRUPT). For work the
    // program's end must not wait for, a full check of a large file say. The request may come on
    // any thread; the connection stays on its own. A token that cannot stop lifts it.
    void stopWhen(std::stop_token stop);

    // Writes a copy of the database as committed to `destination`, durable once this
    // returns (DatabaseCopy::write: the pages, or compacted when the file is mostly free
    // space). The copy goes to a temporary name beside it and replaces an existing file
    // only once complete. `seal`, when given, runs on the whole copy before it is named, and
    // may write into it or refuse it by throwing (DatabaseCopy::write). Throws DBError, also
    // inside a transaction; WorkStopped or DBError once `stop` is asked to stop (with
    // stopWhen() on this connection for a compacted copy), the copy removed.
    void backup(const QString& destination, const StoreCheckpoints* checkpoints = nullptr,
                const std::function<void(const QString& copy)>& seal = {}, std::stop_token stop = {});
    // Replaces everything this database holds with what `source` holds, page by page, in
    // one transaction: nothing of this file's tables is read, so it works where they are
    // damaged. Throws DBError, leaving this database as it was.
    void replaceContents(SQLiteDB& source);

    template <Record R>
    void createTable();
    // Whether createTable<R>() would find the table, its every column and index there already
    // (it then writes nothing): reads only.
    template <Record R>
    bool tableCurrent();

    // Insert-or-replace of the record's row by id. A record with an infinite or NaN
    // number or date is refused (SQLite would store NULL) with DBError::sql.
    template <Record R>
    void save(const R& record);

    // The same for many records, with one prepared statement; stops at the first failure.
    template <Record R>
    void saveAll(const std::vector<R>& records);

    template <Record R>
    void deleteById(const QString& id);

    // Deletes every row whose column (one of the record's columns, or "id") equals the value.
    template <Record R>
    void deleteWhere(const QString& column, const QString& value);

    template <Record R>
    void deleteAll();

    template <Record R>
    std::int64_t count();

    // Every row that makes a record, in the table's natural order; others are skipped.
    // Texts repeated down a column are shared by the records (one block each).
    template <Record R>
    std::vector<R> all();
    // The same, handing each record to `take(row, R&&)` as it is read, in the table's
    // natural order; `row` counts every row read, those that made no record included.
    // Rows are read over `defaults`.
    template <Record R, class Take>
    void eachRow(const R& defaults, Take&& take);

    // The values of one number column (a record column) of every row, read as the
    // record's field is (K is double or std::int64_t), in the table's natural order,
    // the rows that make no record included; `none` stands for NULL. With `rowids`,
    // the rowid of each row beside it (the natural order is rowid order).
    template <Record R, class K>
    std::vector<K> columnValues(const QString& column, K none, std::vector<std::int64_t>* rowids = nullptr);
    // The smallest and largest rowid of the table; {1, 0} when it is empty.
    template <Record R>
    std::pair<std::int64_t, std::int64_t> rowidSpan();
    // eachRow() over the rows whose rowid lies in [first, last]; `row` counts from 0
    // there. Returns the number of rows read.
    template <Record R, class Take>
    std::size_t eachRowBetween(const R& defaults, std::int64_t first, std::int64_t last, Take&& take);

    // The rows whose column (one of the record's columns, or "id") equals the value.
    template <Record R>
    std::vector<R> allWhere(const QString& column, const QString& value);

private:
    struct TableSql {
        std::string table;
        std::string create;
        std::vector<std::string> addColumn;  // per column, the ALTER statement
        std::vector<QString> columnNames;
        std::vector<std::string> createIndex;
        std::vector<std::string> indexNames;  // per index, its name
        std::string insert;
        std::string select;
    };
    static TableSql buildSql(const char* table, const std::vector<Column>& columns, const QStringList& indexed);

    template <Record R>
    static const TableSql& sqlFor() {
        static const TableSql sql = buildSql(R::table, RecordFields::columns<R>(), R::indexed());
        return sql;
    }

    void createTable(const TableSql& sql);
    bool tableCurrent(const TableSql& sql);
    // The quoted name of a record column, or throws when the name is not one of them.
    static std::string quotedColumn(const TableSql& sql, const QString& column);
    void deleteWhere(const TableSql& sql, const QString& column, const QString& value);
    void stepSave(Statement& st, const std::string& table);
    [[noreturn]] void fail(const std::string& statement) const;
    // Runs one kept statement that returns no rows.
    void runKept(const std::string& sql);
    // The error of the statement that just failed, with SQLite's code and the system's.
    DBError failure(const QString& message, const std::string& statement) const;
    template <Record R>
    static void requireFinite(const R& record);
    template <Record R, class Take>
    std::size_t load(Statement& st, const std::string& statement, const R& defaults, Take&& take);

    // SQLite's progress handler: the bound on work, and the stop.
    static int countWork(void* db);
    void setProgressHandler();
    // Throws DBError (SQLITE_INTERRUPT) once the stop was asked for.
    void requireNotStopped(const std::string& statement) const;
    struct Interrupt {
        sqlite3* handle;
        void operator()() const { sqlite3_interrupt(handle); }
    };
    // SQLite's busy handler for a LockWait: sleeps a little longer each try, as SQLite's own
    // timeout does, until the limit has passed.
    static int waitForLock(void* wait, int tries);
    struct LockWaiting;

    struct Kept {
        sqlite3_stmt* stmt = nullptr;
        std::atomic_flag lent;
    };
    std::mutex keptMutex_;
    std::unordered_map<std::string, std::unique_ptr<Kept>> kept_;

    sqlite3* handle_ = nullptr;
    QString path_;
    std::unique_ptr<LockWaiting> lockWaiting_;  // while a LockWait is set
    bool workBounded_ = false;
    std::int64_t workLeft_ = 0;
    bool workLimitReached_ = false;
    std::stop_token stop_;
    // Interrupts the running statement from the thread that asks for the stop; gone before the
    // connection closes.
    std::unique_ptr<std::stop_callback<Interrupt>> interrupt_;
};

template <Record R>
void SQLiteDB::createTable() {
    createTable(sqlFor<R>());
}

template <Record R>
bool SQLiteDB::tableCurrent() {
    return tableCurrent(sqlFor<R>());
}

template <Record R>
void SQLiteDB::requireFinite(const R& record) {
    if (const auto field = RecordFields::firstNonFiniteField(record))
        throw DBError::sql(QStringLiteral("The value of “%1” is not a finite number.").arg(*field),
                           QStringLiteral("save ") + QString::fromLatin1(R::table));
}

template <Record R>
void SQLiteDB::save(const R& record) {
    requireFinite(record);
    const TableSql& sql = sqlFor<R>();
    Statement st = prepareKept(sql.insert);
    RecordRow::RowText text;
    ConnectionLock lock(handle_);
    RecordRow::bind(st, record, text);
    stepSave(st, sql.table);
    st.reset();  // the bindings point into `text`
}

template <Record R>
void SQLiteDB::saveAll(const std::vector<R>& records) {
    const TableSql& sql = sqlFor<R>();
    Statement st = prepareKept(sql.insert);
    RecordRow::RowText text;
    ConnectionLock lock(handle_);
    // Every row binds every parameter, so the bindings are replaced, not cleared.
    struct Unbind {
        Statement& st;
        ~Unbind() { st.reset(); }  // the bindings point into `text`
    } unbind{st};
    for (const R& record : records) {
        requireFinite(record);
        RecordRow::bind(st, record, text);
        stepSave(st, sql.table);
        st.rewind();
    }
}

template <Record R>
void SQLiteDB::deleteById(const QString& id) {
    deleteWhere(sqlFor<R>(), QStringLiteral("id"), id);
}

template <Record R>
void SQLiteDB::deleteWhere(const QString& column, const QString& value) {
    deleteWhere(sqlFor<R>(), column, value);
}

template <Record R>
void SQLiteDB::deleteAll() {
    exec("DELETE FROM " + sqlFor<R>().table + ";");
}

template <Record R>
std::int64_t SQLiteDB::count() {
    return scalarInt("SELECT COUNT(*) FROM " + sqlFor<R>().table + ";");
}

template <Record R, class Take>
std::size_t SQLiteDB::load(Statement& st, const std::string& statement, const R& defaults, Take&& take) {
    auto memory = RecordRow::columnMemory(defaults);
    ConnectionLock lock(handle_);
    int rc;
    std::size_t row = 0;
    while ((rc = st.step()) == SQLITE_ROW) {
        R record = defaults;
        if (RecordRow::read(st, record, memory)) take(row, std::move(record));
        ++row;
    }
    if (rc != SQLITE_DONE) fail(statement);
    return row;
}

template <Record R>
std::vector<R> SQLiteDB::all() {
    const TableSql& sql = sqlFor<R>();
    Statement st = prepare(sql.select + ";");
    // One default record per call: defaults that depend on the moment are shared by its rows.
    const R defaults;
    std::vector<R> out;
    load<R>(st, sql.select, defaults, [&](std::size_t, R&& record) { out.push_back(std::move(record)); });
    return out;
}

template <Record R, class Take>
void SQLiteDB::eachRow(const R& defaults, Take&& take) {
    const TableSql& sql = sqlFor<R>();
    Statement st = prepare(sql.select + ";");
    load<R>(st, sql.select, defaults, std::forward<Take>(take));
}

template <Record R, class K>
std::vector<K> SQLiteDB::columnValues(const QString& column, K none, std::vector<std::int64_t>* rowids) {
    const TableSql& sql = sqlFor<R>();
    // An index holds the column's values too, but in its own order.
    const std::string statement =
        "SELECT " + quotedColumn(sql, column) + (rowids ? ", rowid" : "") + " FROM " + sql.table + " NOT INDEXED;";
    Statement st = prepare(statement);
    std::vector<K> out;
    ConnectionLock lock(handle_);
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        sqlite3_stmt* s = st.get();
        if (sqlite3_column_type(s, 0) == SQLITE_NULL)
            out.push_back(none);
        else if constexpr (std::is_same_v<K, double>)
            out.push_back(sqlite3_column_double(s, 0));
        else
            out.push_back(sqlite3_column_int64(s, 0));
        if (rowids) rowids->push_back(sqlite3_column_int64(s, 1));
    }
    if (rc != SQLITE_DONE) fail(statement);
    return out;
}

template <Record R>
std::pair<std::int64_t, std::int64_t> SQLiteDB::rowidSpan() {
    const std::string table = sqlFor<R>().table;
    if (scalarInt("SELECT EXISTS (SELECT 1 FROM " + table + ");") == 0) return {1, 0};
    return {scalarInt("SELECT min(rowid) FROM " + table + ";"), scalarInt("SELECT max(rowid) FROM " + table + ";")};
}

template <Record R, class Take>
std::size_t SQLiteDB::eachRowBetween(const R& defaults, std::int64_t first, std::int64_t last, Take&& take) {
    const TableSql& sql = sqlFor<R>();
    const std::string statement = sql.select + " WHERE rowid BETWEEN ? AND ?;";
    Statement st = prepare(statement);
    st.bindInt64(1, first);
    st.bindInt64(2, last);
    return load<R>(st, statement, defaults, std::forward<Take>(take));
}

template <Record R>
std::vector<R> SQLiteDB::allWhere(const QString& column, const QString& value) {
    const TableSql& sql = sqlFor<R>();
    const std::string statement = sql.select + " WHERE " + quotedColumn(sql, column) + " = ?;";
    Statement st = prepare(statement);
    st.bindText(1, value);
    const R defaults;
    std::vector<R> out;
    load<R>(st, statement, defaults, [&](std::size_t, R&& record) { out.push_back(std::move(record)); });
    return out;
}
