#include "store/write_lock_wait.h"

#include <chrono>
#include <memory>

#include "store/sqlite_db.h"
#include "store/store_error.h"

namespace {

// Each try waits this long for the lock inside SQLite: the longest a stop waits to be seen.
constexpr std::chrono::milliseconds kLockTry{200};

}  // namespace

namespace WriteLockWait {

bool untilFree(const QString& path, std::stop_token stop) {
    std::unique_ptr<SQLiteDB> db;
    while (!stop.stop_requested()) {
        try {
            if (!db) {
                db = std::make_unique<SQLiteDB>(path, SQLiteDB::Use::oneThread);
                db->setBusyTimeout(kLockTry);
            }
            db->exec("BEGIN IMMEDIATE;");
            db->exec("ROLLBACK;");
            return true;
        } catch (const DBError& error) {
            if (!error.isBusy()) return true;
        }
    }
    return false;
}

void write(SQLiteDB& db, const Wait* wait, const std::function<void()>& transaction) {
    // A lock held longer than a try is told as a wait (the program's own connections hold
    // it for moments only).
    if (wait) db.setBusyTimeout(kLockTry);
    for (;;) {
        try {
            transaction();
            return;
        } catch (const DBError& error) {
            if (!wait || !error.isBusy()) throw;
        }
        if (wait->waiting) wait->waiting(true);
        const bool free = untilFree(db.path(), wait->stop);
        if (wait->waiting) wait->waiting(false);
        if (!free) throw StoreError(stopped());
    }
}

QString stopped() { return QStringLiteral("It was stopped while another program was using the catalog."); }

}  // namespace WriteLockWait
