// Saves over files of other rights, made by an ordinary user: a file the user may not write
// is refused in plain words and left exactly as it was; one they may write is replaced and
// keeps its group, its permissions and its extended attributes.
//
// The save runs in a helper program as that user. Run as root, the test makes the files of
// other users and groups and starts the helper as an ordinary user of its own numbers (a
// member of one shared group); run as an ordinary user, it is that user, and the cases that
// need a file of another user are skipped.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <ostream>

#include "platform/saved_files.h"

namespace safe_save_rights_test {
namespace {

const QByteArray kEarlierBytes = "earlier bytes";

// The numbers of the people involved, when the test makes them up as root.
constexpr uid_t kUser = 60501;
constexpr gid_t kUsersGroup = 60501;
constexpr gid_t kSharedGroup = 60510;  // the user is one of its members
constexpr uid_t kOther = 60502;
constexpr gid_t kOthersGroup = 60502;

bool asRoot() { return ::geteuid() == 0; }
uid_t user() { return asRoot() ? kUser : ::geteuid(); }
gid_t usersGroup() { return asRoot() ? kUsersGroup : ::getegid(); }

struct RightsCase {
    const char* name;
    enum class Owner { user, other } owner;
    enum class Group { users, shared, others } group;
    mode_t mode;
    enum class Folder { users, stickyOfAnother, stickyOfUsers } folder;
    const char* refusal;  // the cause the failure gives; null when the file is saved
};

void PrintTo(const RightsCase& c, std::ostream* out) { *out << c.name; }

using Owner = RightsCase::Owner;
using Group = RightsCase::Group;
using Folder = RightsCase::Folder;

gid_t groupId(Group group) {
    switch (group) {
        case Group::users:
            return usersGroup();
        case Group::shared:
            return kSharedGroup;
        case Group::others:
            return kOthersGroup;
    }
    return 0;
}

bool needsAnotherUser(const RightsCase& c) {
    return c.owner == Owner::other || c.group != Group::users || c.folder == Folder::stickyOfAnother;
}

using saved_files::native;

struct stat statusOf(const QString& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(native(path).constData(), &status), 0) << path.toStdString();
    return status;
}

// Whether every folder above `path` lets others through, so that the helper, run as another
// user, reaches it.
bool othersReach(const QString& path) {
    for (QFileInfo folder(QFileInfo(path).absolutePath());; folder = QFileInfo(folder.absolutePath())) {
        if ((statusOf(folder.absoluteFilePath()).st_mode & S_IXOTH) == 0) return false;
        if (folder.isRoot()) return true;
    }
}

// Saves "new bytes" at `path` in the helper, as the user: its one line of output.
QString saveAsTheUser(const QString& path) {
    QProcess helper;
    if (asRoot()) {
        // In the child before it starts the helper; plain system calls, which change this
        // process alone (the C library's would try to change every thread of the test's).
        helper.setChildProcessModifier([] {
            const gid_t groups[] = {kUsersGroup, kSharedGroup};
            if (::syscall(SYS_setgroups, 2, groups) != 0 ||
                ::syscall(SYS_setresgid, kUsersGroup, kUsersGroup, kUsersGroup) != 0 ||
                ::syscall(SYS_setresuid, kUser, kUser, kUser) != 0)
                ::_exit(126);
        });
    }
    helper.start(QStringLiteral(PLATFORM_TEST_HELPER), {QStringLiteral("save"), path});
    if (!helper.waitForFinished(60'000) || helper.exitStatus() != QProcess::NormalExit || helper.exitCode() != 0)
        return QStringLiteral("<the helper did not run: %1, exit code %2>")
            .arg(helper.errorString())
            .arg(helper.exitCode());
    return QString::fromUtf8(helper.readAllStandardOutput()).trimmed();
}

class SaveOverFilesOfOtherRights : public ::testing::TestWithParam<RightsCase> {};

TEST_P(SaveOverFilesOfOtherRights, RefusesWhatTheUserMayNotChangeAndKeepsWhatTheyShare) {
    const RightsCase& c = GetParam();
    if (!asRoot() && needsAnotherUser(c)) GTEST_SKIP() << "only root can make another user's file or folder";
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/cadenzo-rights-XXXXXX"));
    ASSERT_TRUE(scratch.isValid());
    ASSERT_EQ(::chmod(native(scratch.path()).constData(), 0755), 0);
    if (asRoot() && !othersReach(scratch.path()))
        GTEST_SKIP() << "another user cannot reach the temporary folder " << scratch.path().toStdString();

    const QString folder = scratch.path() + QStringLiteral("/folder");
    const QString target = folder + QStringLiteral("/target.txt");
    ASSERT_TRUE(QDir().mkdir(folder));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kEarlierBytes);
    }
    const bool attributes = saved_files::giveKeptAttribute(target);
    const uid_t owner = c.owner == Owner::user ? user() : kOther;
    ASSERT_EQ(::chown(native(target).constData(), owner, groupId(c.group)), 0);
    ASSERT_EQ(::chmod(native(target).constData(), c.mode), 0);
    const uid_t folderOwner = c.folder == Folder::stickyOfAnother ? 0 : user();
    ASSERT_EQ(::chown(native(folder).constData(), folderOwner, folderOwner == 0 ? 0 : usersGroup()), 0);
    ASSERT_EQ(::chmod(native(folder).constData(), c.folder == Folder::users ? 0755 : 01777), 0);
    const struct stat before = statusOf(target);

    const QString output = saveAsTheUser(target);
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(names.join(u'|').toStdString(), "target.txt") << "nothing is left beside the file";
    const struct stat after = statusOf(target);
    if (c.refusal) {
        EXPECT_EQ(output.toStdString(),
                  QStringLiteral("“target.txt” couldn't be saved. %1 The earlier file is unchanged.")
                      .arg(QString::fromUtf8(c.refusal))
                      .toStdString());
        EXPECT_EQ(saved_files::bytesOrMissing(target), kEarlierBytes);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the very same file";
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode, before.st_mode);
        return;
    }
    EXPECT_EQ(output.toStdString(), "saved");
    EXPECT_EQ(saved_files::bytesOrMissing(target), QByteArray("new bytes"));
    EXPECT_EQ(after.st_uid, user()) << "only a privileged program may give a file away";
    // The group the file was shared through stays; one the user is not a member of cannot.
    EXPECT_EQ(after.st_gid, c.group == Group::others ? usersGroup() : groupId(c.group));
    EXPECT_EQ(after.st_mode & 07777, c.mode);
    if (!attributes) GTEST_SKIP() << "no user.* extended attributes in " << folder.toStdString();
    EXPECT_EQ(saved_files::keptAttributeOf(target), QByteArray("kept"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, SaveOverFilesOfOtherRights,
    ::testing::Values(
        RightsCase{"own_file", Owner::user, Group::users, 0640, Folder::users, nullptr},
        RightsCase{"own_read_only_file", Owner::user, Group::users, 0444, Folder::users, "It is read-only."},
        RightsCase{"another_users_file", Owner::other, Group::others, 0644, Folder::users,
                   "It belongs to another user, and you may not change it."},
        RightsCase{"another_users_file_shared_through_a_group", Owner::other, Group::shared, 0664, Folder::users,
                   nullptr},
        // The new file is the user's own, and these permissions let its owner only read it.
        RightsCase{"shared_file_read_only_for_its_owner", Owner::other, Group::shared, 0464, Folder::users, nullptr},
        RightsCase{"another_users_file_open_to_all", Owner::other, Group::others, 0666, Folder::users, nullptr},
        // A shared temporary folder: only a file's owner (or the folder's) may replace it.
        RightsCase{"another_users_file_in_a_sticky_folder", Owner::other, Group::others, 0666, Folder::stickyOfAnother,
                   "It belongs to another user, and its folder lets only a file's owner replace it."},
        RightsCase{"another_users_file_in_the_users_sticky_folder", Owner::other, Group::others, 0666,
                   Folder::stickyOfUsers, nullptr},
        RightsCase{"own_file_in_a_sticky_folder", Owner::user, Group::users, 0644, Folder::stickyOfAnother, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace safe_save_rights_test
