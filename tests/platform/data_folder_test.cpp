/*
 * Checks where the app's data folder ends up: when only the older folder exists it is copied under
 * the new name, otherwise nothing is copied or made, and the fallback folder must be private to
 * the user. Each case works in its own temporary parent from testsupport.
 */
#include "platform/data_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "support/temp_env.h"

namespace {

// Creates the parent folders first so nested paths such as the Backups folder can be written.
void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A missing or unreadable file reads as empty bytes, which the cases compare with an empty string.
QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// The whole tree, subfolders included, is copied under the new name and the old folder keeps its
// files; exactly two entries remain in the parent, so no working folder is left beside them.
TEST(DataFolder, AnOlderFolderIsCopiedWholeAndLeftInPlace) {
    const QString parent = testsupport::makeTempDir("support");
    write(parent + "/Quorvane Cadenzo/Cadenzo.sqlite", "db");
    write(parent + "/Quorvane Cadenzo/Backups/one.sqlite", "backup");
    const QString result = DataFolder::vorlixAppFolder(parent, "Vorlix Cadenzo");
    EXPECT_EQ(result, parent + "/Vorlix Cadenzo");
    EXPECT_EQ(read(result + "/Cadenzo.sqlite"), "db");
    EXPECT_EQ(read(result + "/Backups/one.sqlite"), "backup");
    EXPECT_EQ(read(parent + "/Quorvane Cadenzo/Cadenzo.sqlite"), "db");
    EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2)
        << "no temporary sibling is left behind";
}

// No copy is made when the new folder already exists, when neither exists, or when the requested
// name is not the one the older folder maps to; the result then holds only what was there before,
// or nothing.
TEST(DataFolder, NothingIsCopiedOrMadeInOtherCases) {
    struct Case {
        const char* name;
        bool newExists, oldExists;
    };
    for (const Case& c : {Case{"Vorlix Cadenzo", true, true}, Case{"Vorlix Cadenzo", false, false},
                          Case{"Other Cadenzo", false, true}}) {
        const QString parent = testsupport::makeTempDir("support");
        if (c.newExists) write(parent + "/" + c.name + "/mine", "new");
        if (c.oldExists) {
            write(parent + "/Quorvane Cadenzo/mine", "old");
            write(parent + "/Quorvane" + QString(c.name).mid(QString(c.name).indexOf(' ')) + "/mine", "old");
        }
        const QString result = DataFolder::vorlixAppFolder(parent, c.name);
        EXPECT_EQ(read(result + "/mine"), c.newExists ? "new" : "") << c.name;
    }
}

// The fallback's parent must be owned by the effective user with no group or other permission bits
// and must not be the shared temporary folder itself; repeated calls return the same path.
TEST(DataFolder, TheFallbackIsInAPrivateFolderOfOurs) {
    const QString fallback = DataFolder::fallbackFolder();
    ASSERT_FALSE(fallback.isEmpty());
    EXPECT_TRUE(fallback.endsWith("/CadenzoFallback"));
    const QString parent = QFileInfo(fallback).path();
    EXPECT_NE(parent, QDir::tempPath()) << "never a fixed name directly in the shared temporary folder";
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(parent).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 077, 0u);
    EXPECT_EQ(DataFolder::fallbackFolder(), fallback) << "the same folder for the whole run";
}
