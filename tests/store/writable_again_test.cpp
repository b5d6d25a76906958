// A catalogue the program could not open while it was read-only opens once the user has
// made it writable again: at the next start and through "Try Again". And where a file
// beside it keeps it shut, the reason names that file.
//
// Permissions hold only for an ordinary user: each start runs in a process of its own
// (store_start_helper), and a test process that runs as root starts it as another user,
// in a folder that user owns.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <string>

#include "store/catalog_store.h"

namespace {

// Makes this process that user, as a login would; only what may run between fork() and exec().
bool becomeUser(uid_t uid, gid_t gid) {
    return ::setgroups(0, nullptr) == 0 && ::setresgid(gid, gid, gid) == 0 && ::setresuid(uid, uid, uid) == 0;
}

// Where the starts run as an ordinary user: this process's own user, or, when this
// process is root, the user "nobody" with a folder of its own.
class OrdinaryUser {
public:
    OrdinaryUser() : dir_(QDir::tempPath() + QStringLiteral("/cadenzo-user-XXXXXX")) {
        if (::geteuid() == 0) uid_ = gid_ = 65534;
        for (const char* sub : {"catalog", "home", "config", "data", "cache", "runtime"})
            QDir(dir_.path()).mkpath(QString::fromLatin1(sub));
        // The helper runs from a copy in that folder: the build's own folder may be closed
        // to other users.
        QFile::copy(QStringLiteral(STORE_START_HELPER), helper());
        QFile::setPermissions(helper(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        ::chmod(QFile::encodeName(dir_.path() + "/runtime").constData(), 0700);
        giveAway();
    }

    QString folder() const { return dir_.path() + QStringLiteral("/catalog"); }
    QString database() const { return folder() + QStringLiteral("/Cadenzo.sqlite"); }
    bool isOtherUser() const { return uid_ != ::geteuid(); }
    // Whether this process may start programs as that user (a container may not let root
    // change its user).
    bool canStartAs() const {
        if (!isOtherUser()) return true;
        const pid_t child = ::fork();
        if (child == 0) ::_exit(becomeUser(uid_, gid_) ? 0 : 1);
        int status = 0;
        return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // Everything in the folder made the user's (when that is another user).
    void giveAway() {
        if (!isOtherUser()) return;
        const std::filesystem::path root(QFile::encodeName(dir_.path()).toStdString());
        ::chown(root.c_str(), uid_, gid_);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
            ::lchown(entry.path().c_str(), uid_, gid_);
    }

    // A start of the program as this user; it prints what it opened.
    std::unique_ptr<QProcess> start() const {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, sub] :
             {std::pair{"HOME", "home"}, std::pair{"XDG_CONFIG_HOME", "config"}, std::pair{"XDG_DATA_HOME", "data"},
              std::pair{"XDG_CACHE_HOME", "cache"}, std::pair{"XDG_RUNTIME_DIR", "runtime"}})
            environment.insert(QString::fromLatin1(name), dir_.path() + QLatin1Char('/') + QString::fromLatin1(sub));
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(dir_.path());
        if (isOtherUser()) {
            const uid_t uid = uid_;
            const gid_t gid = gid_;
            process->setChildProcessModifier([uid, gid] {
                if (!becomeUser(uid, gid)) ::_exit(125);
            });
        }
        process->start(helper(), {folder()});
        return process;
    }

private:
    QString helper() const { return dir_.path() + QStringLiteral("/store_start_helper"); }

    QTemporaryDir dir_;
    uid_t uid_ = ::geteuid();
    gid_t gid_ = ::getegid();
};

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

    OrdinaryUser user;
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
