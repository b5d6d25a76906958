// The self-test's output: the line of a check, the summary, and the failure count.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "selftest/check_report.h"
#include "selftest/scratch_folder.h"
#include "support/temp_env.h"

namespace {

// One expected line: the arguments to CheckReport::line and the exact text it should return.
struct LineCase {
    const char* label;
    bool passed;
    const char* detail;
    const char* line;
};

// A line is PASS or FAIL, two spaces, then the label. The dash and the detail are appended only
// when the detail is non-empty.
TEST(CheckReport, FormatsEachCheckOnOneLine) {
    const LineCase cases[] = {
        {"insert song", true, "", "PASS  insert song"},
        {"export JSON", true, "1234 bytes", "PASS  export JSON \u2014 1234 bytes"},
        {"ISRC invalid", false, "", "FAIL  ISRC invalid"},
        {"unexpected error", false, "disk full", "FAIL  unexpected error \u2014 disk full"},
    };
    for (const LineCase& c : cases) {
        const QString line = CheckReport::line(QString::fromUtf8(c.label), c.passed, QString::fromUtf8(c.detail));
        EXPECT_EQ(line, QString::fromUtf8(c.line)) << c.label;
        // An empty detail must leave no trailing space behind.
        EXPECT_FALSE(line.endsWith(QLatin1Char(' '))) << c.label;
    }
}

// Zero failures gives the pass message. Any other count is printed with the same TEST(S) wording,
// whether it is 1 or many.
TEST(CheckReport, SummarySaysHowManyFailed) {
    EXPECT_EQ(CheckReport::summary(0), QStringLiteral("ALL TESTS PASSED"));
    EXPECT_EQ(CheckReport::summary(1), QStringLiteral("1 TEST(S) FAILED"));
    EXPECT_EQ(CheckReport::summary(12), QStringLiteral("12 TEST(S) FAILED"));
}

// The callback writes each line to the sink during the call and counts it. A pass that carries a
// detail, as with "c", still counts as a pass.
TEST(CheckReport, WritesEveryLineAtOnceAndCountsOnlyFailures) {
    QStringList lines;
    CheckReport report([&lines](const QString& line) { lines << line; });
    const SelfTestCheck check = report.callback();
    check(QStringLiteral("a"), true, {});
    EXPECT_EQ(lines, QStringList{QStringLiteral("PASS  a")});  // written before the next check
    check(QStringLiteral("b"), false, QStringLiteral("why"));
    check(QStringLiteral("c"), true, QStringLiteral("note"));
    EXPECT_EQ(lines.size(), 3);
    EXPECT_EQ(report.failures(), 1);
    EXPECT_EQ(report.passes(), 2);
    EXPECT_EQ(CheckReport::summary(report.failures()), QStringLiteral("1 TEST(S) FAILED"));
}

// Containment works on whole path components: a sibling that shares a prefix is outside. A
// trailing slash on either side makes no difference, and a path that leaves through ".." is
// outside. The folder's own parent and an empty path are never inside.
TEST(ScratchFolder, InsideComparesWholePathComponents) {
    struct Case {
        const char* path;
        const char* folder;
        bool inside;
    };
    const Case cases[] = {
        {"/tmp/run/layout", "/tmp/run/layout", true},
        {"/tmp/run/layout/Cadenzo.sqlite", "/tmp/run/layout", true},
        {"/tmp/run/layout/", "/tmp/run/layout", true},
        {"/tmp/run/layout2", "/tmp/run/layout", false},
        {"/tmp/run/layout2/x", "/tmp/run/layout/", false},
        {"/tmp/run/layout/../other", "/tmp/run/layout", false},
        {"/tmp/run", "/tmp/run/layout", false},
        {"", "/tmp/run", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isInsideFolder(QString::fromUtf8(c.path), QString::fromUtf8(c.folder)), c.inside)
            << c.path << " in " << c.folder;
}

// The constructor makes a new folder whose name starts with the prefix, inside the given parent.
// The destructor deletes it along with nested contents but leaves the parent.
TEST(ScratchFolder, RemovesTheFolderItMadeWithItsContents) {
    const QString parent = testsupport::makeTempDir(QStringLiteral("scratch"));
    QString path;
    {
        ScratchFolder folder(QStringLiteral("CadenzoSelfTest-"), parent);
        ASSERT_TRUE(folder.made());
        path = folder.path();
        EXPECT_TRUE(isInsideFolder(path, parent));
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("CadenzoSelfTest-")));
        // file() joins a relative name under the scratch folder's path.
        ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("second/deeper"))));
        // The folder is made unreadable to group and others.
        EXPECT_EQ(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions{});
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo::exists(parent));
}

// The parent does not exist, so nothing is made, yet path() still returns a name.
TEST(ScratchFolder, LeavesAloneAFolderItDidNotMake) {
    const QString parent = testsupport::makeTempDir(QStringLiteral("scratch")) + QStringLiteral("/missing");
    ScratchFolder folder(QStringLiteral("CadenzoSelfTest-"), parent);
    EXPECT_FALSE(folder.made());
    // Something else makes a folder by that name afterwards: it is not the run's to delete.
    ASSERT_TRUE(QDir().mkpath(folder.path()));
    // remove() deletes only a folder that this object made itself.
    folder.remove();
    EXPECT_TRUE(QFileInfo::exists(folder.path()));
}

}  // namespace
