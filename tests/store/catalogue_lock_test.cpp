// While the program has its catalogue open, other programs see it in use: its connection's
// shared lock on the file stays through everything the program reads of the file on the side
// (the judgment at the start, the backups and their checks). A lock lost there lets another
// program's connection, closing, copy the journal into the file and delete it from under the
// store, and lets the store write while another program holds the catalogue.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <functional>

#include "store/catalog_backups.h"
#include "store/store_edit.h"
#include "store_fixture.h"

namespace {

// Whether another process finds the file locked where SQLite's connections take their shared
// lock (the 510 bytes after 2^30 + 2): asked of the system by a child process, which shares no
// locks with this one, with nothing but system calls between its fork and its end.
bool otherProgramsSeeItInUse(const QString& database) {
    const QByteArray path = QFile::encodeName(database);
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
        struct flock wanted {};
        wanted.l_type = F_WRLCK;
        wanted.l_whence = SEEK_SET;
        wanted.l_start = 0x40000002;
        wanted.l_len = 510;
        const bool held = fd >= 0 && ::fcntl(fd, F_GETLK, &wanted) == 0 && wanted.l_type != F_UNLCK;
        ::_exit(held ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Door {
    const char* name;
    std::function<void(CatalogStore&)> walkThrough;
    friend void PrintTo(const Door& door, std::ostream* out) { *out << door.name; }
};

class CatalogueInUseTest : public StoreTest, public ::testing::WithParamInterface<Door> {};

TEST_P(CatalogueInUseTest, StaysLockedThroughWhatTheProgramReadsOfItOnTheSide) {
    {
        const std::unique_ptr<CatalogStore> made = open();
        made->edit([](StoreEdit& edit) { edit.save(songNamed(QStringLiteral("Glass Harbour"))); });
    }
    const std::unique_ptr<CatalogStore> store =
        CatalogStore::openOrFallback(folder, {}, CatalogStore::Loading::onPool);
    store->setClock([this] { return clock; });
    ASSERT_FALSE(store->fallback());
    const QString database = store->dbPath();
    store->finishLoading();
    ASSERT_TRUE(otherProgramsSeeItInUse(database)) << "the open catalogue holds no lock at all";

    GetParam().walkThrough(*store);
    EXPECT_TRUE(otherProgramsSeeItInUse(database)) << "after " << GetParam().name;
    // And the store's own work still goes where it should.
    store->edit([](StoreEdit& edit) { edit.save(songNamed(QStringLiteral("Salt Road"))); });
    EXPECT_EQ(store->songs().size(), 2u);
}

const Door kDoors[] = {
    {"TheStartsJudgment", [](CatalogStore& store) { store.finishJudging(); }},
    {"BackUpNow",
     [](CatalogStore& store) {
         store.finishJudging();
         ASSERT_TRUE(store.backups().backupNow());
     }},
    {"MoreBackupsThanKeptAndTheirPrune",
     [](CatalogStore& store) {
         store.finishJudging();
         for (int i = 0; i < 4; ++i) ASSERT_TRUE(store.backups().backupNow());
     }},
};

INSTANTIATE_TEST_SUITE_P(Doors, CatalogueInUseTest, ::testing::ValuesIn(kDoors),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
