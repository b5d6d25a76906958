#pragma once

#include <sqlite3.h>

#include <QString>
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

// Holds the connection's own mutex for a run of calls. In serialized mode every
// sqlite3_column_* and bind call takes that (recursive) mutex; holding it across a
// whole row loop makes those inner takes cheap without giving up serialized mode.
class ConnectionLock {
public:
    explicit ConnectionLock(sqlite3* db) : mutex_(db ? sqlite3_db_mutex(db) : nullptr) { sqlite3_mutex_enter(mutex_); }
    ~ConnectionLock() { sqlite3_mutex_leave(mutex_); }
    ConnectionLock(const ConnectionLock&) = delete;
    ConnectionLock& operator=(const ConnectionLock&) = delete;

private:
    sqlite3_mutex* mutex_;
};

// A prepared statement, finalized when it goes out of scope; or one its connection keeps
// prepared and lends out (SQLiteDB::prepareKept()), reset with its bindings cleared and
// handed back instead.
class Statement {
public:
    explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
    Statement(sqlite3_stmt* stmt, std::atomic_flag* lent) : stmt_(stmt), lent_(lent) {}
    ~Statement() {
        if (!lent_) {
            sqlite3_finalize(stmt_);
            return;
        }
        reset();
        lent_->clear(std::memory_order_release);
    }
    Statement(Statement&& other) noexcept : stmt_(other.stmt_), lent_(other.lent_) {
        other.stmt_ = nullptr;
        other.lent_ = nullptr;
    }
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return stmt_; }
    // Gives up ownership of a statement of its own (for a connection to keep).
    sqlite3_stmt* release() { return std::exchange(stmt_, nullptr); }

    // Texts are bound as UTF-8 copies with their full length, so a NUL inside survives.
    void bindText(int position, const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text64(stmt_, position, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                            SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    void bindUtf8(int position, const std::string& utf8) {
        sqlite3_bind_text64(stmt_, position, utf8.data(), utf8.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    // Binds bytes the caller keeps alive and unchanged until the parameter is bound
    // again or the statement is reset with clearBindings(): SQLite keeps no copy.
    void bindUtf8Static(int position, const std::string& utf8) {
        sqlite3_bind_text64(stmt_, position, utf8.data(), utf8.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    void bindDouble(int position, double value) { sqlite3_bind_double(stmt_, position, value); }
    void bindInt64(int position, std::int64_t value) { sqlite3_bind_int64(stmt_, position, value); }
    void bindNull(int position) { sqlite3_bind_null(stmt_, position); }

    int step() { return sqlite3_step(stmt_); }
    void reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    // Ready to run again with the same bindings, for a caller that binds every
    // parameter anew before each run.
    void rewind() { sqlite3_reset(stmt_); }

    // Column text as UTF-8 with its full length (NULs kept).
    QString columnText(int column) const {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        if (!bytes) return {};
        return QString::fromUtf8(bytes, sqlite3_column_bytes(stmt_, column));
    }

private:
    sqlite3_stmt* stmt_;
    std::atomic_flag* lent_ = nullptr;
};
