// The write-ahead index's file system gives the journal and its index their blocks before
// SQLite writes into them. Here the system calls it makes fail as a process or a disk makes
// them fail: SQLite's descriptor of the index not found (no /proc, the descriptor limit), no
// descriptor of the journal to be had, fallocate(2) failing or interrupted. A reservation it
// could not make fails the write (nothing of it kept at the next start), or is made again.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include "store/wal_index_vfs.h"
#include "support/temp_env.h"

namespace {

// What goes wrong, and where.
struct Faults {
    bool indexNotFound = false;     // SQLite's descriptor of the index is not found
    bool journalNotOpened = false;  // no descriptor of the journal of the file system's own
    int indexError = 0;             // fallocate(2) of the index fails with this error number
    int journalError = 0;           // the same of the journal
    bool interrupted = false;       // every reservation is interrupted by a signal once
};

struct Fault {
    const char* name;
    Faults faults;
    int failsWith;  // SQLite's primary code the write fails with; SQLITE_OK: it is kept
};

void PrintTo(const Fault& c, std::ostream* out) { *out << c.name; }

struct Allocation {
    int fd;
    off_t offset;
    off_t length;
    int error;
    bool operator==(const Allocation&) const = default;
};

// A connection through the file system under test, closed when it goes.
class Connection {
public:
    Connection(const QString& path, const char* vfs) {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs);
    }
    ~Connection() { sqlite3_close(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(db_)); }
    int rows() {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db_, "SELECT count(*) FROM songs;", -1, &statement, nullptr);
        const int count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
        sqlite3_finalize(statement);
        return count;
    }

private:
    sqlite3* db_ = nullptr;
};

class WalIndexReservationTest : public ::testing::TestWithParam<Fault> {
protected:
    // The system's calls, failing as `faults_` says, each reservation noted.
    WalIndexVfs::Hooks hooks() {
        const WalIndexVfs::Hooks system = WalIndexVfs::systemHooks();
        WalIndexVfs::Hooks hooks;
        hooks.findDescriptor = [this, system](const struct stat& wanted) {
            return faults_.indexNotFound ? -1 : system.findDescriptor(wanted);
        };
        hooks.openJournal = [this, system](const char* path) {
            if (faults_.journalNotOpened) {
                errno = EMFILE;
                return -1;
            }
            journalFds_.push_back(system.openJournal(path));
            return journalFds_.back();
        };
        hooks.allocate = [this, system](int fd, int mode, off_t offset, off_t length) {
            const bool journal = std::find(journalFds_.begin(), journalFds_.end(), fd) != journalFds_.end();
            int error = journal ? faults_.journalError : faults_.indexError;
            if (faults_.interrupted) {
                const Allocation first{fd, offset, length, EINTR};
                if (std::find(allocations_.begin(), allocations_.end(), first) == allocations_.end()) error = EINTR;
            }
            if (error == 0) error = system.allocate(fd, mode, offset, length);
            allocations_.push_back({fd, offset, length, error});
            return error;
        };
        return hooks;
    }

    Faults faults_;
    std::vector<int> journalFds_;
    std::vector<Allocation> allocations_;
};

}  // namespace

TEST_P(WalIndexReservationTest, AReservationNotMadeFailsTheWriteAndNothingOfItIsKept) {
    const Fault& c = GetParam();
    const QString path = testsupport::makeTempDir("wal-index") + "/catalog.sqlite";
    const WalIndexVfs::WithHooks vfs(hooks());
    {
        Connection db(path, vfs.name());
        ASSERT_EQ(db.exec("PRAGMA journal_mode=WAL; CREATE TABLE songs(title TEXT); INSERT INTO songs VALUES('kept');"),
                  SQLITE_OK)
            << db.error().toStdString();
    }
    // Closed: the next connection makes the journal and its index anew.
    ASSERT_FALSE(QFile::exists(path + "-wal"));
    ASSERT_FALSE(QFile::exists(path + "-shm"));

    faults_ = c.faults;
    allocations_.clear();
    journalFds_.clear();
    int written = SQLITE_OK;
    {
        Connection db(path, vfs.name());
        written = db.exec("INSERT INTO songs VALUES('new');");
    }
    EXPECT_EQ(written & 0xff, c.failsWith);
    if (c.faults.interrupted) {
        ASSERT_FALSE(allocations_.empty());
        for (const Allocation& a : allocations_) {
            if (a.error != EINTR) continue;
            const Allocation made{a.fd, a.offset, a.length, 0};
            EXPECT_NE(std::find(allocations_.begin(), allocations_.end(), made), allocations_.end())
                << "an interrupted reservation of " << a.length << " bytes at " << a.offset << " was not made";
        }
    }

    faults_ = {};
    Connection next(path, vfs.name());
    EXPECT_EQ(next.rows(), c.failsWith == SQLITE_OK ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(WalIndex, WalIndexReservationTest,
                         ::testing::Values(Fault{"IndexDescriptorNotFound", {.indexNotFound = true}, SQLITE_IOERR},
                                           Fault{
                                               "NoDescriptorOfTheJournal", {.journalNotOpened = true}, SQLITE_CANTOPEN},
                                           Fault{"IndexDiskError", {.indexError = EIO}, SQLITE_IOERR},
                                           Fault{"JournalDiskError", {.journalError = EIO}, SQLITE_IOERR},
                                           Fault{"IndexDiskFull", {.indexError = ENOSPC}, SQLITE_FULL},
                                           Fault{"JournalDiskFull", {.journalError = ENOSPC}, SQLITE_FULL},
                                           Fault{"EveryReservationInterruptedOnce", {.interrupted = true}, SQLITE_OK},
                                           Fault{"FileSystemWithoutReservations",
                                                 {.indexError = EOPNOTSUPP, .journalError = EOPNOTSUPP},
                                                 SQLITE_OK}),
                         [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });
