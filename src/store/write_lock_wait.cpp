#include "store/write_lock_wait.h"

#include <chrono>
#include <memory>

#include "store/sqlite_db.h"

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

}  // namespace WriteLockWait
