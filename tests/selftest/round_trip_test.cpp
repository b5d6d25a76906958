// The tag round trip and the catalogue self-test pass on a sound program, and fail the
// matching check when their input is broken on purpose.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <latch>

#include "selftest/catalog_self_test.h"
#include "selftest/tag_round_trip.h"
#include "support/temp_env.h"

namespace {

using namespace TagSelfTest;

// The lines of a run, and its failed labels.
struct Outcome {
    QStringList lines;
    QStringList failed;
    int passed = 0;
};

SelfTestCheck recorder(Outcome& outcome) {
    return [&outcome](const QString& label, bool passed, const QString& detail) {
        outcome.lines << CheckReport::line(label, passed, detail);
        if (passed)
            ++outcome.passed;
        else
            outcome.failed << label;
    };
}

std::vector<Fixture> replaced(const char* name, const QByteArray& bytes) {
    std::vector<Fixture> set = tagFixtures();
    for (Fixture& fixture : set)
        if (fixture.name == QString::fromUtf8(name)) fixture.bytes = bytes;
    return set;
}

TEST(TagSelfTest, EveryCheckPassesOnTheFixtures) {
    Outcome outcome;
    run(recorder(outcome));
    EXPECT_EQ(outcome.failed, QStringList{}) << outcome.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(outcome.passed, 32);
    ASSERT_FALSE(outcome.lines.isEmpty());
    EXPECT_EQ(outcome.lines.first().toStdString(),
              "PASS  WAV reads format \u2014 Broadcast WAV (BWF) 44100 Hz 24-bit 2 ch 1.0s");
    EXPECT_TRUE(outcome.lines.contains(QStringLiteral("PASS  MP3 technical info \u2014 MPEG-1 Layer III 128.0 kbps")));
    EXPECT_TRUE(outcome.lines.last().startsWith(QStringLiteral("PASS  True peak")));
}

TEST(TagSelfTest, ABrokenFixtureFailsTheCheckMadeToCatchIt) {
    QByteArray flacTitle = flac();
    flacTitle.replace("TITLE=Old FLAC Title", "TITLE=Old FLAC Titlx");
    const struct {
        const char* fixture;
        QByteArray bytes;
        QStringList failed;
    } cases[] = {
        {"Master Test.wav",
         wav({.bits = 24,
              .extraChunks = {{QStringLiteral("bext"), bext(QStringLiteral("Another description"))},
                              {QStringLiteral("smpl"), QByteArray(36, char(0x01))}}}),
         {QStringLiteral("WAV reads BWF bext")}},
        {"Song.flac", flacTitle, {QStringLiteral("FLAC reads STREAMINFO + Vorbis")}},
        // A whole file in place of the truncated one: the writer rightly writes it.
        {"Broken.wav", wav(), {QStringLiteral("Truncated WAV is read-only (not written)")}},
        // Louder by 6 dB.
        {"Tone.wav",
         wav({.rate = 48000, .bits = 24, .seconds = 6.0, .freq = 1000.0, .amplitude = 0.1412537544622754}),
         {QStringLiteral("Loudness: -23 dBFS 1 kHz sine = -23 LUFS"),
          QStringLiteral("True peak ≈ sample peak for a 1 kHz sine")}},
        // An empty file: the group ends with its failure label, and the next group still runs.
        {"Song.mp3",
         QByteArray(),
         {QStringLiteral("MP3 reads ID3v2.4"), QStringLiteral("MP3 reads TXXX/COMM/USLT/APIC/PRIV + ID3v1"),
          QStringLiteral("MP3 technical info"), QStringLiteral("MP3 tag tests")}},
    };
    for (const auto& c : cases) {
        Outcome outcome;
        run(recorder(outcome), replaced(c.fixture, c.bytes));
        EXPECT_EQ(outcome.failed, c.failed) << c.fixture << "\n" << outcome.lines.join(QLatin1Char('\n')).toStdString();
        // The groups after the broken one still ran to the last check.
        EXPECT_TRUE(outcome.lines.last().contains(QStringLiteral("True peak"))) << c.fixture;
    }
}

TEST(TagSelfTest, AStopRequestEndsItBetweenGroups) {
    std::stop_source stop;
    Outcome outcome;
    run(
        [&](const QString& label, bool passed, const QString& detail) {
            recorder(outcome)(label, passed, detail);
            stop.request_stop();  // asked to stop during the first group
        },
        stop.get_token());
    EXPECT_EQ(outcome.passed, 14);  // the WAV group ends; no other group starts
    EXPECT_EQ(outcome.failed, QStringList{});
}

TEST(CatalogSelfTest, EveryCheckPassesOnAScratchCatalogue) {
    Outcome outcome;
    TimedJobs jobs(std::chrono::seconds(120));
    runCatalog(recorder(outcome), testsupport::makeTempDir(QStringLiteral("batch")), jobs);
    EXPECT_EQ(outcome.failed, QStringList{}) << outcome.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(outcome.passed, 8);
    EXPECT_TRUE(outcome.lines.contains(QStringLiteral(
        "PASS  Copyright batching follows the limits \u2014 gramPA:3, gramSR:3, gruwSR:10, gruwSR:2, singleApp:1")));
}

TEST(CatalogSelfTest, AFolderThatCannotHoldACatalogueGivesOneFailureWithTheReason) {
    const QString parent = testsupport::makeTempDir(QStringLiteral("blocked"));
    QFile blocker(parent + QStringLiteral("/batch"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
    blocker.close();
    Outcome outcome;
    TimedJobs jobs(std::chrono::seconds(120));
    runCatalog(recorder(outcome), blocker.fileName(), jobs);
    EXPECT_EQ(outcome.passed, 0);
    EXPECT_EQ(outcome.failed, QStringList{QStringLiteral("Batch/registration tests")});
    ASSERT_EQ(outcome.lines.size(), 1);
    EXPECT_GT(outcome.lines.first().size(), QStringLiteral("FAIL  Batch/registration tests \u2014 ").size());
}

TEST(TimedJobs, ReportsAJobThatThrowsOrOverrunsItsLimit) {
    TimedJobs jobs(std::chrono::seconds(1));
    EXPECT_EQ(jobs.run(QStringLiteral("fine"), [](const JobContext&) {}), std::nullopt);
    EXPECT_EQ(
        jobs.run(QStringLiteral("throws"), [](const JobContext&) { throw std::runtime_error("the disk is full"); }),
        QStringLiteral("the disk is full"));

    // A job that cannot end before the wait is over, whatever the machine's speed.
    auto release = std::make_shared<std::latch>(1);
    EXPECT_EQ(jobs.run(QStringLiteral("stuck"), [release](const JobContext&) { release->wait(); }),
              QStringLiteral("did not finish within 1 s"));
    release->count_down();
    // The run goes on: the next job is waited for as usual.
    EXPECT_EQ(jobs.run(QStringLiteral("after"), [](const JobContext&) {}), std::nullopt);
}

}  // namespace
