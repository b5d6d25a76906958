/*
 * Wraps one SQLite connection. The constructor opens it through WalIndexVfs with flags chosen by
 * Use, sets up lock waiting and, for the shared uses, switches the file to WAL. Statements are
 * either prepared fresh or kept in a mutex-guarded cache, where each kept statement is lent to one
 * caller at a time. A stop token and a step budget share one progress handler that aborts a
 * running statement. transaction() rolls back and rethrows the block's own error. Table SQL is
 * built from a column list, and createTable() and tableCurrent() bring a table up to it or check
 * it.
 */
#include "store/sqlite_db.h"

#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <array>
#include <exception>
#include <thread>

#include "store/database_copy.h"
#include "store/wal_index_vfs.h"

namespace {

// Wraps a name in double quotes so SQL reads it as an identifier: title becomes "title".
std::string quoted(const QString& name) {
    std::string out(1, '"');
    out += name.toStdString();
    out += '"';
    return out;
}

QString fromUtf8(const std::string& s) { return QString::fromStdString(s); }

// Only the two shared uses are serialized for use across threads, and only `shared` creates a
// missing file. `inspect` needs URI parsing for immutableUri().
int openFlags(SQLiteDB::Use use) {
    switch (use) {
        case SQLiteDB::Use::shared:
            return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
        case SQLiteDB::Use::sharedExisting:
            return SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
        case SQLiteDB::Use::oneThread:
            return SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
        case SQLiteDB::Use::inspect:
            return SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
        case SQLiteDB::Use::readOnly:
            return SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
    }
    return 0;
}

// The file as a URI that tells SQLite nothing else changes it: it then reads the file alone,
// with no lock, no journal and no index beside it.
QByteArray immutableUri(const QString& path) {
    // Percent-encodes everything but '/': "/a b/c.db" becomes "file:/a%20b/c.db?immutable=1".
    return "file:" + QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/") + "?immutable=1";
}

}  // namespace

namespace {
constexpr std::chrono::milliseconds kBusyTimeout{5000};
}  // namespace

// The settings of the current lock wait and the moment it began. lockWaiting_ owns it, so the
// pointer handed to SQLite stays valid until it is replaced.
struct SQLiteDB::LockWaiting {
    LockWait wait;
    std::chrono::steady_clock::time_point since;
};

// By default this is SQLite's own 5-second busy timeout, with no callback.
SQLiteDB::SQLiteDB(const QString& path, Use use) : SQLiteDB(path, use, LockWait{kBusyTimeout, {}}) {}

SQLiteDB::SQLiteDB(const QString& path, Use use, LockWait wait) : path_(path) {
    sqlite3* db = nullptr;
    const QByteArray file = use == Use::inspect ? immutableUri(path) : path.toUtf8();
    const int flags = openFlags(use);
    const int rc = sqlite3_open_v2(file.constData(), &db, flags, WalIndexVfs::name());
    // sqlite3_open_v2 can hand back a connection even on failure, so the message and codes are
    // read from it before it is closed. With no connection at all, rc is the code.
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("unknown error");
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        const int systemError = db ? sqlite3_system_errno(db) : 0;
        sqlite3_close(db);
        throw DBError::open(message, code, systemError);
    }
    handle_ = db;
    // Not yet known to be the catalogue: even a failed journal setting below must not copy
    // the journal's pages into it as it closes.
    if (use == Use::sharedExisting) leaveJournalOnClose(true);
    // The store reads and checkpoints on short-lived connections of its own beside the
    // main one; a lock another connection holds for a moment is waited for, not failed.
    if (wait.waiting)
        setLockWait(std::move(wait));
    else
        setBusyTimeout(wait.limit);
    // The read-only and single-thread uses keep whatever journal mode the file already has.
    if (use == Use::oneThread || use == Use::inspect || use == Use::readOnly) return;
    try {
        exec("PRAGMA journal_mode=WAL;");
        exec("PRAGMA synchronous=NORMAL;");
    } catch (...) {
        close();
        throw;
    }
}

SQLiteDB::~SQLiteDB() { close(); }

void SQLiteDB::setBusyTimeout(std::chrono::milliseconds wait) {
    if (handle_) sqlite3_busy_timeout(handle_, int(wait.count()));
    // sqlite3_busy_timeout replaces any busy handler, so the old LockWaiting is no longer
    // referenced and can be freed.
    lockWaiting_.reset();  // SQLite's own handler took its place
}

void SQLiteDB::setLockWait(LockWait wait) {
    if (!handle_) return;
    // The new handler is installed before the old state is freed, so SQLite never holds a pointer
    // to freed state.
    auto waiting = std::make_unique<LockWaiting>(LockWaiting{std::move(wait), {}});
    sqlite3_busy_handler(handle_, &SQLiteDB::waitForLock, waiting.get());
    lockWaiting_ = std::move(waiting);
}

// `tries` counts calls within one wait. The first call records the start and runs the `waiting`
// callback once. The handler returns 0, so SQLite reports busy, once the limit has passed.
// Otherwise it sleeps the next step, capped at the time left: the first twelve steps total 328 ms,
// and each step after that is 100 ms.
int SQLiteDB::waitForLock(void* wait, int tries) {
    using namespace std::chrono;
    static constexpr std::array<int, 12> kSteps{1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    auto& waiting = *static_cast<LockWaiting*>(wait);
    const steady_clock::time_point now = steady_clock::now();
    if (tries == 0) {
        waiting.since = now;
        if (waiting.wait.waiting) waiting.wait.waiting();
    }
    const milliseconds left = waiting.wait.limit - duration_cast<milliseconds>(now - waiting.since);
    if (left <= milliseconds(0)) return 0;
    const milliseconds step(kSteps[std::min<std::size_t>(std::size_t(tries), kSteps.size() - 1)]);
    std::this_thread::sleep_for(std::min(step, left));
    return 1;
}

void SQLiteDB::close() {
    // Comes first so that no stop callback can reach the handle while it is being closed.
    interrupt_.reset();  // waits for an interrupt under way on another thread
    {
        std::lock_guard lock(keptMutex_);
        // Kept statements are finalized before sqlite3_close; a connection with unfinalized
        // statements is not closed by it.
        for (auto& [sql, kept] : kept_) sqlite3_finalize(kept->stmt);
        kept_.clear();
    }
    if (handle_) sqlite3_close(handle_);
    handle_ = nullptr;
}

void SQLiteDB::leaveJournalOnClose(bool leave) {
    // With `leave` set, closing this connection does not checkpoint the WAL into the database
    // file.
    if (handle_) sqlite3_db_config(handle_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, leave ? 1 : 0, nullptr);
}

QString SQLiteDB::errorMessage() const {
    if (!handle_) return QStringLiteral("closed");
    return QString::fromUtf8(sqlite3_errmsg(handle_));
}

void SQLiteDB::fail(const std::string& statement) const { throw failure(errorMessage(), statement); }

// Once a connection exists, its extended and system error codes are attached to the error.
DBError SQLiteDB::failure(const QString& message, const std::string& statement) const {
    if (!handle_) return DBError::sql(message, fromUtf8(statement));
    return DBError::sql(message, fromUtf8(statement), sqlite3_extended_errcode(handle_), sqlite3_system_errno(handle_));
}

void SQLiteDB::exec(const std::string& sql) {
    if (!handle_) fail(sql);
    requireNotStopped(sql);
    char* error = nullptr;
    const int rc = sqlite3_exec(handle_, sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : errorMessage();
        sqlite3_free(error);
        throw failure(message, sql);
    }
}

Statement SQLiteDB::prepare(const std::string& sql) {
    if (!handle_) fail(sql);
    requireNotStopped(sql);
    sqlite3_stmt* stmt = nullptr;
    // An empty or comment-only statement succeeds with a null stmt; it is treated as a failure
    // too.
    if (sqlite3_prepare_v2(handle_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK || !stmt) {
        sqlite3_finalize(stmt);
        fail(sql);
    }
    return Statement(stmt);
}

// There is one cached statement per SQL text, made on first use under the mutex. The `lent` flag
// makes it exclusive: while it is lent, a nested or concurrent caller gets a fresh one-off
// statement instead.
Statement SQLiteDB::prepareKept(const std::string& sql) {
    if (!handle_) fail(sql);
    Kept* kept = nullptr;
    {
        std::lock_guard lock(keptMutex_);
        std::unique_ptr<Kept>& slot = kept_[sql];
        if (!slot) {
            auto made = std::make_unique<Kept>();
            made->stmt = prepare(sql).release();
            slot = std::move(made);
        }
        kept = slot.get();
    }
    if (kept->lent.test_and_set(std::memory_order_acquire)) return prepare(sql);
    return Statement(kept->stmt, &kept->lent);
}

void SQLiteDB::runKept(const std::string& sql) {
    Statement st = prepareKept(sql);
    if (st.step() != SQLITE_DONE) fail(sql);
}

// BEGIN IMMEDIATE takes the write lock up front, so the block cannot meet a busy lock upgrade
// partway through. An exception from either the block or COMMIT leads to ROLLBACK, then the
// original error is rethrown.
void SQLiteDB::transaction(const std::function<void()>& block) {
    runKept("BEGIN IMMEDIATE TRANSACTION;");
    std::exception_ptr failure;
    try {
        block();
        runKept("COMMIT;");
        return;
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        runKept("ROLLBACK;");
    } catch (...) {
        // The block's own error is what the caller needs to see.
    }
    std::rethrow_exception(failure);
}

namespace {
constexpr int kStepsPerProgressCall = 1000;
}  // namespace

// A value of steps ≤ 0 removes the bound. The budget is spent 1000 steps per handler call: 2500
// passes at 1500 and 500 and stops at -500, about 3000 steps in. workLimitReached_ tells a budget
// stop apart from a token stop.
void SQLiteDB::limitWork(std::int64_t steps) {
    if (!handle_) return;
    workBounded_ = steps > 0;
    workLeft_ = steps;
    workLimitReached_ = false;
    setProgressHandler();
}

// The old callback is dropped before the token changes; a token that can never stop is replaced by
// an empty one. If the stop was already requested, std::stop_callback runs its callback at once.
void SQLiteDB::stopWhen(std::stop_token stop) {
    interrupt_.reset();
    stop_ = stop.stop_possible() ? std::move(stop) : std::stop_token();
    if (!handle_) return;
    setProgressHandler();
    // An interrupt asked for while no statement runs is forgotten as the next one starts:
    // that one is stopped by the handler, or before it starts (requireNotStopped()).
    if (stop_.stop_possible()) interrupt_ = std::make_unique<std::stop_callback<Interrupt>>(stop_, Interrupt{handle_});
}

void SQLiteDB::setProgressHandler() {
    // The handler is installed only when there is a budget or a stoppable token; otherwise it is
    // removed.
    const bool watched = workBounded_ || stop_.stop_possible();
    sqlite3_progress_handler(handle_, watched ? kStepsPerProgressCall : 0, watched ? &countWork : nullptr, this);
}

void SQLiteDB::requireNotStopped(const std::string& statement) const {
    // Reported with SQLITE_INTERRUPT, the same code a statement stopped by the handler carries.
    if (stop_.stop_requested())
        throw DBError::sql(QStringLiteral("interrupted"), fromUtf8(statement), SQLITE_INTERRUPT);
}

int SQLiteDB::countWork(void* context) {
    auto* db = static_cast<SQLiteDB*>(context);
    // The stop is checked before the budget, so it wins even on an unbounded connection. A nonzero
    // return makes SQLite abort the statement.
    if (db->stop_.stop_requested()) return 1;  // interrupts the statement
    if (!db->workBounded_) return 0;
    db->workLeft_ -= kStepsPerProgressCall;
    if (db->workLeft_ >= 0) return 0;
    db->workLimitReached_ = true;
    return 1;
}

// Reads the first column of the first row; it is 0 when there is no row, and also for NULL per
// sqlite3_column_int64.
std::int64_t SQLiteDB::scalarInt(const std::string& sql) {
    Statement st = prepare(sql);
    const int rc = st.step();
    if (rc == SQLITE_ROW) return sqlite3_column_int64(st.get(), 0);
    if (rc != SQLITE_DONE) fail(sql);
    return 0;
}

QSet<QString> SQLiteDB::columnNames(const std::string& table) {
    const std::string sql = "PRAGMA table_info(" + table + ");";
    Statement st = prepare(sql);
    QSet<QString> names;
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) names.insert(st.columnText(1));
    if (rc != SQLITE_DONE) fail(sql);
    return names;
}

// Every table has a TEXT id key first. The INSERT lists id and then the columns in the given
// order, so values must be bound in that order. Indexes are named idx_<table>_<column>.
SQLiteDB::TableSql SQLiteDB::buildSql(const char* table, const std::vector<Column>& columns,
                                      const QStringList& indexed) {
    TableSql sql;
    sql.table = table;
    std::string definitions;
    std::string names = "\"id\"";
    std::string marks = "?";
    for (const Column& c : columns) {
        if (!definitions.empty()) definitions += ", ";
        definitions += quoted(c.name) + " " + sqlType(c.type);
        names += ',';
        names += quoted(c.name);
        marks += ",?";
        sql.columnNames.push_back(c.name);
        sql.addColumn.push_back("ALTER TABLE " + sql.table + " ADD COLUMN " + quoted(c.name) + " " + sqlType(c.type) +
                                ";");
    }
    sql.create = "CREATE TABLE IF NOT EXISTS " + sql.table + " (id TEXT PRIMARY KEY NOT NULL, " + definitions + ");";
    for (const QString& column : indexed) {
        sql.indexNames.push_back("idx_" + sql.table + "_" + column.toStdString());
        sql.createIndex.push_back("CREATE INDEX IF NOT EXISTS " + sql.indexNames.back() + " ON " + sql.table + "(" +
                                  quoted(column) + ");");
    }
    // OR REPLACE: saving an id that already exists overwrites its row.
    sql.insert = "INSERT OR REPLACE INTO " + sql.table + " (" + names + ") VALUES (" + marks + ");";
    sql.select = "SELECT " + names + " FROM " + sql.table;
    return sql;
}

// A new table gets every column from CREATE. An existing older table gets only its missing columns
// through ALTER, and no column is ever dropped. Indexes come last so that columns just added can
// be indexed.
void SQLiteDB::createTable(const TableSql& sql) {
    exec(sql.create);
    // SQLite matches column names without regard to ASCII case, so must we: a column
    // that differs only in case exists already, and adding it again would fail.
    QSet<QString> existing;
    for (const QString& name : columnNames(sql.table)) existing.insert(name.toLower());
    for (std::size_t i = 0; i < sql.columnNames.size(); ++i)
        if (!existing.contains(sql.columnNames[i].toLower())) exec(sql.addColumn[i]);
    for (const std::string& statement : sql.createIndex) exec(statement);
}

// Returns true only when the table, every column (ignoring case) and every index exist. It only
// reads sqlite_master, so an outdated catalogue is detected without being changed.
bool SQLiteDB::tableCurrent(const TableSql& sql) {
    const auto named = [&](const char* type, const std::string& name) {
        Statement st = prepare("SELECT 1 FROM sqlite_master WHERE type = ? AND name = ? COLLATE NOCASE;");
        st.bindText(1, QString::fromLatin1(type));
        st.bindText(2, fromUtf8(name));
        const int rc = st.step();
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail("sqlite_master");
        return rc == SQLITE_ROW;
    };
    if (!named("table", sql.table)) return false;
    QSet<QString> existing;
    for (const QString& name : columnNames(sql.table)) existing.insert(name.toLower());
    for (const QString& column : sql.columnNames)
        if (!existing.contains(column.toLower())) return false;
    return std::all_of(sql.indexNames.begin(), sql.indexNames.end(),
                       [&](const std::string& index) { return named("index", index); });
}

// Only id and the table's own column names reach the SQL text; any other name throws.
std::string SQLiteDB::quotedColumn(const TableSql& sql, const QString& column) {
    if (column == u"id") return quoted(column);
    for (const QString& name : sql.columnNames)
        if (name == column) return quoted(name);
    throw DBError::sql(QStringLiteral("no such column: %1").arg(column), fromUtf8("select " + sql.table));
}

void SQLiteDB::deleteWhere(const TableSql& sql, const QString& column, const QString& value) {
    const bool byId = column == u"id";
    const std::string statement =
        "DELETE FROM " + sql.table + " WHERE " + (byId ? std::string("id") : quotedColumn(sql, column)) + " = ?;";
    Statement st = prepareKept(statement);
    st.bindText(1, value);
    if (st.step() != SQLITE_DONE) fail((byId ? "delete " : "delete where ") + sql.table);
}

void SQLiteDB::stepSave(Statement& st, const std::string& table) {
    if (st.step() != SQLITE_DONE) fail("save " + table);
}

void SQLiteDB::backup(const QString& destination, const StoreCheckpoints* checkpoints,
                      const std::function<void(const QString& copy)>& seal, std::stop_token stop) {
    if (!handle_) fail("backup");
    DatabaseCopy::write(handle_, destination, checkpoints, seal, std::move(stop));
}

void SQLiteDB::replaceContents(SQLiteDB& source) {
    if (!handle_ || !source.handle_) fail("replace contents");
    // Copies the whole of the source's main database over this one in a single step (-1 means all
    // pages). finish is always called to release the copy before its results are checked.
    sqlite3_backup* copy = sqlite3_backup_init(handle_, "main", source.handle_, "main");
    if (!copy) fail("replace contents");
    const int stepped = sqlite3_backup_step(copy, -1);
    const int finished = sqlite3_backup_finish(copy);
    if (stepped != SQLITE_DONE || finished != SQLITE_OK) fail("replace contents");
}
