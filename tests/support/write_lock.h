#pragma once

#include <sqlite3.h>

#include <QFile>
#include <QString>

namespace testsupport {

// A second connection holding the catalogue's write lock, as another program would, until
// release() or the end of its life. Taking it waits, as another program's connection would,
// for the moments the program's own connections hold the lock (work it left on the pool
// holds it for a millisecond or so after a batch has returned).
class WriteLock {
public:
    explicit WriteLock(const QString& path) {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(db_, kTakingWait);
        held_ = sqlite3_exec(db_, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~WriteLock() {
        release();
        sqlite3_close(db_);
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

    bool held() const { return held_; }
    void release() {
        if (held_) sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
        held_ = false;
    }

private:
    static constexpr int kTakingWait = 10'000;  // ms
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

}  // namespace testsupport
