#include "app/core/job_runner.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "platform/error.h"
#include "platform/parallel.h"
#include "support/no_new_threads.h"
#include "support/release_gate.h"

namespace {

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

TEST(JobRunner, AppliesTheResultOnTheMainThreadAndReportsProgress) {
    JobRunner runner;
    QSignalSpy busy(&runner, &JobRunner::busyChanged);
    QSignalSpy progress(&runner, &JobRunner::progressed);
    Qt::HANDLE appliedOn = nullptr;
    int result = 0;
    const auto id = runner.run(
        {.title = QStringLiteral("Counting")},
        [](const JobContext& ctx) {
            ctx.report(0.5);
            sleepMs(60);
            ctx.report(1.0);
            return 42;
        },
        [&](int value) {
            appliedOn = QThread::currentThreadId();
            result = value;
        });
    EXPECT_TRUE(runner.busy());
    ASSERT_TRUE(runner.waitFor(id));
    EXPECT_EQ(result, 42);
    EXPECT_EQ(appliedOn, QThread::currentThreadId());
    EXPECT_FALSE(runner.busy());
    ASSERT_EQ(busy.count(), 2);
    EXPECT_FALSE(busy.at(1).at(0).toBool());
    ASSERT_GE(progress.count(), 1);
    EXPECT_DOUBLE_EQ(progress.last().at(1).toDouble(), 1.0);
}

TEST(JobRunner, ANewerJobWithTheSameKeySupersedesTheOlder) {
    JobRunner runner;
    std::atomic<bool> olderSawStop{false};
    QStringList applied;
    const auto older = runner.run(
        {.title = QStringLiteral("Peaks"), .key = QStringLiteral("peaks")},
        [&](const JobContext& ctx) {
            while (!ctx.stopped()) sleepMs(2);
            olderSawStop = true;
            return QStringLiteral("older");
        },
        [&](QString s) { applied << s; });
    const auto newer = runner.run(
        {.title = QStringLiteral("Peaks"), .key = QStringLiteral("peaks")},
        [](const JobContext&) { return QStringLiteral("newer"); }, [&](QString s) { applied << s; });
    ASSERT_TRUE(runner.waitFor(older));
    ASSERT_TRUE(runner.waitFor(newer));
    EXPECT_TRUE(olderSawStop);
    EXPECT_EQ(applied, QStringList{QStringLiteral("newer")});
}

TEST(JobRunner, AFailureReachesItsHandlerWithTheUserReadableText) {
    JobRunner runner;
    QString failure;
    bool applied = false;
    const auto id = runner.run(
        {.title = QStringLiteral("Import")},
        [](const JobContext&) -> int {
            throw AppError(AppError::Domain::data, QStringLiteral("Line 3 has 2 fields, the header 5."));
        },
        [&](int) { applied = true; }, [&](const QString& text) { failure = text; });
    ASSERT_TRUE(runner.waitFor(id));
    EXPECT_FALSE(applied);
    EXPECT_EQ(failure, QStringLiteral("Line 3 has 2 fields, the header 5."));
}

// A job the system gives no thread for fails as a job whose work failed before it changed
// anything: after the caller's own steps of the start, with words that say what did not start
// and why, to its `failed`, or, without one, to whoever listens to the runner.
TEST(JobRunner, AJobWithNoThreadToBeHadFailsWithWordsSayingWhatDidNotStart) {
    for (const bool hasFailed : {true, false}) {
        JobRunner runner;
        QSignalSpy notStarted(&runner, &JobRunner::notStarted);
        const testsupport::NoNewThreads none;
        const auto held = std::make_shared<int>(0);
        bool ran = false, applied = false;
        std::optional<QString> failure;
        std::optional<JobRunner::JobId> id;
        try {
            id = runner.run(
                {.title = QStringLiteral("Counting tag backups…")}, [held, &ran](const JobContext&) { ran = true; },
                [&] { applied = true; },
                hasFailed ? std::function<void(const QString&)>([&](const QString& text) { failure = text; })
                          : nullptr);
        } catch (const std::exception& error) {
            ADD_FAILURE() << "the start threw: " << error.what();
        }
        ASSERT_TRUE(id);
        EXPECT_EQ(held.use_count(), 1) << "the work was let go of, unrun";
        EXPECT_FALSE(failure) << "told before the caller's own steps of the start";
        ASSERT_TRUE(runner.waitFor(*id));
        const QString told = hasFailed ? failure.value_or(QString())
                                       : (notStarted.isEmpty() ? QString() : notStarted.first().first().toString());
        EXPECT_TRUE(
            told.startsWith("Couldn't start counting tag backups: the system let Cadenzo start no more "
                            "threads, so it changed nothing."))
            << told.toStdString();
        EXPECT_EQ(notStarted.size(), hasFailed ? 0 : 1);
        EXPECT_FALSE(ran);
        EXPECT_FALSE(applied);
        EXPECT_FALSE(runner.busy());
    }
}

TEST(JobRunner, PostedStepsRunInOrderAndStopAfterCancel) {
    JobRunner runner;
    std::vector<int> steps;
    std::atomic<bool> cancelled{false};
    const auto id = runner.run(
        {.title = QStringLiteral("Check")},
        [&](const JobContext& ctx) {
            for (int i = 0; i < 5; ++i) ctx.post([&steps, i] { steps.push_back(i); });
            while (!cancelled) sleepMs(1);
            ctx.post([&steps] { steps.push_back(99); });
        },
        [&] { steps.push_back(100); });
    // Cancelled once the five steps have arrived, however long the job took to start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps.size() == 5; }));
    runner.cancel(id);
    cancelled = true;
    ASSERT_TRUE(runner.waitFor(id));
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 4}));
}

// What runs before a job's work (a test holding it, as slow work would be) is given the job's
// title and its stop token: a cancel reaches work held there, which then ends at once.
TEST(JobRunner, ACancelReachesWorkHeldBeforeItStarts) {
    JobRunner runner;
    std::mutex mutex;
    std::condition_variable_any changed;
    QString heldTitle;
    runner.setBeforeWork([&](const QString& title, std::stop_token stop) {
        std::unique_lock lock(mutex);
        heldTitle = title;
        changed.notify_all();
        // Bounded, so that a stop that never came fails the test rather than hanging it.
        changed.wait_for(lock, stop, std::chrono::seconds(10), [] { return false; });
    });
    std::atomic<bool> workSawStop{false};
    bool applied = false;
    const auto id = runner.run(
        {.title = QStringLiteral("Scanning")}, [&](const JobContext& ctx) { workSawStop = ctx.stopped(); },
        [&] { applied = true; });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return !heldTitle.isEmpty(); }));
    }
    EXPECT_EQ(heldTitle, QStringLiteral("Scanning"));
    EXPECT_FALSE(runner.workReturned(id));
    runner.cancel(id);
    ASSERT_TRUE(runner.waitFor(id, 5000));
    EXPECT_TRUE(workSawStop);
    EXPECT_FALSE(applied);
}

TEST(JobRunner, CallbacksAreDroppedWhenTheirContextIsGone) {
    JobRunner runner;
    bool applied = false;
    auto* screen = new QObject;
    const auto id = runner.run(
        {.title = QStringLiteral("Thumbnail"), .context = screen},
        [](const JobContext&) {
            sleepMs(30);
            return 1;
        },
        [&](int) { applied = true; });
    delete screen;
    ASSERT_TRUE(runner.waitFor(id));
    EXPECT_FALSE(applied);
}

// A job started by a step that was queued behind the last job's result is waited for as well:
// waiting for all ends when the runner is idle after that turn of events, not when it was idle
// for a moment within it.
TEST(JobRunner, WaitingForAllWaitsForAJobStartedInTheTurnTheLastOneEnded) {
    JobRunner runner;
    bool nextApplied = false;
    runner.run(
        {.title = QStringLiteral("First")}, [](const JobContext&) {}, [] {});
    // The first job's work has returned and its result waits in the event queue.
    Parallel::drain();
    // Behind that result in the same queue: a step that starts the next job.
    QMetaObject::invokeMethod(
        &runner,
        [&] {
            runner.run(
                {.title = QStringLiteral("Next")}, [](const JobContext&) {}, [&] { nextApplied = true; });
        },
        Qt::QueuedConnection);
    EXPECT_TRUE(runner.waitForAll());
    EXPECT_TRUE(nextApplied);
    EXPECT_FALSE(runner.busy());
}

TEST(JobRunner, DestroyingTheRunnerStopsAndWaitsForItsJobs) {
    std::atomic<bool> returned{false};
    {
        JobRunner runner;
        runner.run(
            {.title = QStringLiteral("Long")},
            [&](const JobContext& ctx) {
                while (!ctx.stopped()) sleepMs(1);
                returned = true;
            },
            [] {});
        sleepMs(10);
    }
    EXPECT_TRUE(returned);
}

// A runner that has stopped may go, and the screen or the self-test around it with it: what a
// job's work held must have been let go of by then, not on the pool afterwards.
TEST(JobRunner, StoppingWaitsUntilWhatTheWorkHeldIsLetGoOf) {
    const auto gate = std::make_shared<testsupport::ReleaseGate>();
    {
        JobRunner runner;
        const auto id = runner.run(
            {.title = QStringLiteral("Holds")}, [held = testsupport::ReleaseGate::holdOn(gate)](const JobContext&) {},
            [] {});
        ASSERT_TRUE(runner.waitFor(id));
        runner.stopAll();
        EXPECT_TRUE(gate->letGo());
        gate->open();
    }
    Parallel::drain();
}

namespace {

// How a caller hears that a job has ended.
enum class Heard { waitFor, waitForAll, finishedSignal };
// How the job ends.
enum class Ending { result, failure, cancelled };
// What holds on to the slow-to-go object: the work's captures, or those of its apply.
enum class HeldBy { work, apply };

struct JobEnd {
    const char* name;
    Heard heard;
    Ending ending;
    HeldBy holder;
};

void PrintTo(const JobEnd& c, std::ostream* out) { *out << c.name; }

class JobEndTest : public ::testing::TestWithParam<JobEnd> {};

}  // namespace

// Whoever hears that a job has ended may let go at once of what the job's work used (a
// screen, a catalogue, the test's application object): by then everything the work and its
// callbacks held must be gone, not still going on a pool thread or later on the main thread.
TEST_P(JobEndTest, AnEndedJobHoldsNothingAnyMore) {
    const JobEnd& c = GetParam();
    const auto gate = std::make_shared<testsupport::ReleaseGate>();
    std::shared_ptr<testsupport::ReleaseGate::Holder> held = testsupport::ReleaseGate::holdOn(gate);
    auto forWork = c.holder == HeldBy::work ? held : nullptr;
    auto forApply = c.holder == HeldBy::apply ? held : nullptr;
    held.reset();

    JobRunner runner;
    std::optional<bool> goneWhenHeard;
    QObject::connect(&runner, &JobRunner::finished, [&] {
        if (c.heard == Heard::finishedSignal) goneWhenHeard = gate->letGo();
    });
    const bool fails = c.ending == Ending::failure;
    const auto id = runner.run(
        {.title = QStringLiteral("Holds")},
        [forWork = std::move(forWork), fails](const JobContext&) {
            if (fails) throw std::runtime_error("failed");
        },
        [forApply = std::move(forApply)] {}, [](const QString&) {});
    if (c.ending == Ending::cancelled) runner.cancel(id);
    switch (c.heard) {
        case Heard::waitFor:
            ASSERT_TRUE(runner.waitFor(id));
            goneWhenHeard = gate->letGo();
            break;
        case Heard::waitForAll:
            ASSERT_TRUE(runner.waitForAll());
            goneWhenHeard = gate->letGo();
            break;
        case Heard::finishedSignal:
            ASSERT_TRUE(runner.waitFor(id));
            break;
    }
    gate->open();
    ASSERT_TRUE(goneWhenHeard.has_value());
    EXPECT_TRUE(*goneWhenHeard);
}

INSTANTIATE_TEST_SUITE_P(
    JobRunner, JobEndTest,
    ::testing::Values(JobEnd{"WaitForAfterAResult", Heard::waitFor, Ending::result, HeldBy::work},
                      JobEnd{"WaitForAllAfterAFailure", Heard::waitForAll, Ending::failure, HeldBy::work},
                      JobEnd{"FinishedAfterACancel", Heard::finishedSignal, Ending::cancelled, HeldBy::work},
                      JobEnd{"FinishedAfterTheApply", Heard::finishedSignal, Ending::result, HeldBy::apply}),
    [](const ::testing::TestParamInfo<JobEnd>& info) { return std::string(info.param.name); });
