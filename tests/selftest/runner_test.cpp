// The runner's order and status when it cannot go on, and the evidence its checks compare.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include "selftest/audio_fixtures.h"
#include "selftest/evidence.h"
#include "selftest/scratch_folder.h"
#include "selftest/self_test.h"
#include "support/temp_env.h"

namespace {

// The self-test lays the window out on a screen of its own on the offscreen platform, also
// when that platform is asked for by name: the platform's own default screen is smaller than
// the window. A screen or another platform asked for is taken as asked.
TEST(SelfTestPlatform, TheOffscreenPlatformGetsTheSelfTestsScreenUnlessAScreenIsGiven) {
    // An empty request counts as offscreen. The config-file option is added only when the platform
    // name is exactly offscreen and no config file is given. Other options are kept, and a name
    // that merely begins with offscreen is left alone.
    const QString screens = QStringLiteral("/run/screens.json");
    const struct {
        const char* asked;
        const char* chosen;
    } cases[] = {
        {"", "offscreen:configfile=/run/screens.json"},
        {"offscreen", "offscreen:configfile=/run/screens.json"},
        {"offscreen:fontengine=freetype", "offscreen:fontengine=freetype:configfile=/run/screens.json"},
        {"offscreen:configfile=/mine.json", "offscreen:configfile=/mine.json"},
        {"offscreenish", "offscreenish"},
        {"xcb", "xcb"},
        {"minimal:enable_fonts", "minimal:enable_fonts"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SelfTest::platformFor(QString::fromLatin1(c.asked), screens), QString::fromLatin1(c.chosen))
            << "asked: " << c.asked;
}

// A first catalogue that cannot be opened ends the run with one failure, and run() returns the
// failure count.
TEST(SelfTestRun, AFirstCatalogueThatCannotOpenEndsTheChecksWithOneFailure) {
    const QString parent = testsupport::makeTempDir(QStringLiteral("run"));
    QFile blocker(parent + QStringLiteral("/CadenzoSelfTest-X"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the run's folder should be
    blocker.close();

    QStringList lines;
    CheckReport report([&lines](const QString& line) { lines << line; });
    SelfTest::Options options;
    // The folder given is a plain file, so the catalogue cannot be made there.
    options.folder = blocker.fileName();
    EXPECT_EQ(SelfTest::run(report, options), 1);
    // The output is the heading line, the single failure and the summary, with no further checks
    // between them.
    ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Vorlix Cadenzo self-test"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("FAIL  unexpected error \u2014 "))) << lines[1].toStdString();
    // The failure must carry a reason after the dash.
    EXPECT_GT(lines[1].size(), QStringLiteral("FAIL  unexpected error \u2014 ").size());
    EXPECT_EQ(lines[2], QStringLiteral("1 TEST(S) FAILED"));
}

TEST(SelfTestRun, TheLayoutStageJoinsLastAndAFullPassEndsWithStatusZero) {
    ScratchFolder folder(QStringLiteral("CadenzoSelfTest-"));
    QStringList lines;
    CheckReport report([&lines](const QString& line) { lines << line; });
    SelfTest::Options options;
    options.folder = folder.path();
    QString stageFolder;
    options.stages.layout = [&stageFolder](const SelfTest::StageContext& stage) {
        stageFolder = stage.folder;
        stage.check(QStringLiteral("layout stand-in"), true, {});
        stage.print(QStringLiteral("      speed: stand-in"));
    };
    EXPECT_EQ(SelfTest::run(report, options), 0) << lines.join(QLatin1Char('\n')).toStdString();
    // The stage's folder is the run folder plus /layout.
    EXPECT_EQ(stageFolder, folder.path() + QStringLiteral("/layout"));
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^PASS  "))).size(), 73 + 1);
    // The layout stage runs after the theme check and just before the summary, and its printed
    // line goes to the same sink without a PASS or FAIL prefix.
    EXPECT_TRUE(lines[lines.size() - 4].startsWith(QStringLiteral("PASS  switching theme applies it")));
    EXPECT_EQ(lines[lines.size() - 3], QStringLiteral("PASS  layout stand-in"));
    EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("      speed: stand-in"));
    EXPECT_EQ(lines.last(), QStringLiteral("ALL TESTS PASSED"));
}

// An absent checksum is never equal to anything, another absent one included. This keeps two
// unreadable files from counting as the same.
TEST(Evidence, ChecksumsThatWereNotTakenNeverMatch) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("evidence"));
    const QString silent = folder + QStringLiteral("/silent.wav");  // a WAV whose data chunk is empty
    const QString empty = folder + QStringLiteral("/empty.wav");
    TagSelfTest::writeFixture(silent, TagSelfTest::wav({.seconds = 0}));
    TagSelfTest::writeFixture(empty, QByteArray());
    const QString missing = folder + QStringLiteral("/missing.wav");

    // Audio with an empty data chunk, like a missing file, gives no audio checksum.
    EXPECT_EQ(Evidence::audioChecksum(silent), std::nullopt);
    EXPECT_EQ(Evidence::audioChecksum(missing), std::nullopt);
    EXPECT_EQ(Evidence::fileChecksum(empty), std::nullopt);
    EXPECT_FALSE(Evidence::same(Evidence::audioChecksum(silent), Evidence::audioChecksum(missing)));
    EXPECT_FALSE(Evidence::same(QString(), QString()));

    const QString tone = folder + QStringLiteral("/tone.wav");
    TagSelfTest::writeFixture(tone, TagSelfTest::wav({.seconds = 0.01}));
    const std::optional<QString> audio = Evidence::audioChecksum(tone);
    ASSERT_TRUE(audio.has_value());
    // A checksum is a 64-character string.
    EXPECT_EQ(audio->size(), 64);
    EXPECT_TRUE(Evidence::same(audio, Evidence::audioChecksum(tone)));
    // The audio checksum covers the sample data alone, so it differs from the checksum of the
    // whole file.
    EXPECT_NE(audio, Evidence::fileChecksum(tone));  // the audio alone, not the headers
}

// The shortest decimal that reads back to the same double, with .0 added when it is a whole
// number.
TEST(Evidence, ShortestDoubleKeepsADecimalPoint) {
    EXPECT_EQ(Evidence::shortestDouble(1.0), QStringLiteral("1.0"));
    EXPECT_EQ(Evidence::shortestDouble(128), QStringLiteral("128.0"));
    EXPECT_EQ(Evidence::shortestDouble(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(Evidence::shortestDouble(1.0000001), QStringLiteral("1.0000001"));
    EXPECT_EQ(Evidence::shortestDouble(-2.5), QStringLiteral("-2.5"));
}

}  // namespace
