// A catalogue the program could not open while it was read-only opens once the user has
// made it writable again: at the next start and through "Try Again". And where a file
// beside it keeps it shut, the reason names that file.
//
// Permissions hold only for an ordinary user: each start runs in a process of its own
// (store_start_helper), and a test process that runs as root starts it as another user,
// in a folder that user owns.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <string>

#include "store/catalog_store.h"
#include "support/ordinary_user.h"

namespace {

using testsupport::OrdinaryUser;

// The next line a start prints; empty when it printed none in time.
QString nextLine(QProcess& start) {
    while (!start.canReadLine())
        if (!start.waitForReadyRead(60'000)) return QString();
    return QString::fromUtf8(start.readLine()).trimmed();
}

// Lets a start end, and the line it printed first.
QString startAndQuit(const OrdinaryUser& user) {
    const auto start = user.start();
    const QString said = nextLine(*start);
    start->closeWriteChannel();
    start->waitForFinished(60'000);
    EXPECT_EQ(start->exitCode(), 0) << start->readAllStandardError().toStdString();
    return said;
}

void setMode(const QString& path, mode_t mode) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0); }

class WritableAgainTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFile::exists(QStringLiteral(STORE_START_HELPER)));
        if (!user.canStartAs()) GTEST_SKIP() << "this process may not start programs as another user";
        {
            CatalogStore mine(user.folder());
            Song song;
            song.title = QStringLiteral("Mine");
            mine.save(song);
        }
        user.giveAway();
    }

    OrdinaryUser user{QStringLiteral(STORE_START_HELPER)};
};

}  // namespace

TEST_F(WritableAgainTest, TheNextStartOpensTheCatalogOnceItIsWritableAgain) {
    setMode(user.database(), 0444);
    EXPECT_EQ(startAndQuit(user).toStdString(), "temporary The catalog file is read-only.");
    setMode(user.database(), 0644);
    EXPECT_EQ(startAndQuit(user).toStdString(), "opened 1");
}

TEST_F(WritableAgainTest, TryAgainOpensTheCatalogOnceItIsWritableAgain) {
    setMode(user.database(), 0444);
    EXPECT_EQ(startAndQuit(user).toStdString(), "temporary The catalog file is read-only.");
    const auto start = user.start();
    EXPECT_EQ(nextLine(*start).toStdString(), "temporary The catalog file is read-only.");
    setMode(user.database(), 0644);
    start->write("again\n");
    EXPECT_EQ(nextLine(*start).toStdString(), "opened 1");
    start->closeWriteChannel();
    EXPECT_TRUE(start->waitForFinished(60'000));
}

namespace {

// A file beside the catalogue that the user cannot write or change (another user's) is
// what keeps it shut: the reason says which. The start refused while the catalogue was
// read-only leaves the journal, the index or both behind, as SQLite's version does; the one
// that is another user's is made so here.
struct Companion {
    const char* name;
    const char* suffix;  // after the catalogue file's name
};

class CompanionFileTest : public WritableAgainTest, public ::testing::WithParamInterface<Companion> {};

TEST_P(CompanionFileTest, AFileBesideTheCatalogThatKeepsItShutIsNamed) {
    if (!user.isOtherUser()) GTEST_SKIP() << "needs a file another user owns: run as root";
    setMode(user.database(), 0444);
    EXPECT_EQ(startAndQuit(user).toStdString(), "temporary The catalog file is read-only.");
    setMode(user.database(), 0644);
    const QString companion = user.database() + QLatin1String(GetParam().suffix);
    if (!QFile::exists(companion)) {
        ASSERT_TRUE(QFile(companion).open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(::chown(QFile::encodeName(companion).constData(), 0, 0), 0);
    setMode(companion, 0644);
    EXPECT_EQ(startAndQuit(user).toStdString(), "temporary The file “Cadenzo.sqlite" + std::string(GetParam().suffix) +
                                                    "” beside the catalog is read-only.");
}

INSTANTIATE_TEST_SUITE_P(Catalog, CompanionFileTest,
                         ::testing::Values(Companion{"Journal", "-wal"}, Companion{"Index", "-shm"}),
                         [](const ::testing::TestParamInfo<Companion>& info) { return std::string(info.param.name); });

}  // namespace
