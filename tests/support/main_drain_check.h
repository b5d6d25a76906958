#pragma once

// Whether a test program's main lets the work left on the pool end before its application
// object and the statics go: work let go of by a test (records freed in the background, a late
// flush) may still reach them.
//
// The check runs its own program again with only itself. That run leaves a piece of work on
// the pool that runs for a second, and a routine the application object calls as it goes,
// which ends the process with status 3 when the work still runs then. Each test program
// declares the check once, under a suite named after its main:
//
//     CADENZO_CHECK_MAIN_DRAINS_THE_POOL(AppTestMain)
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/parallel.h"

namespace testsupport {

inline constexpr char kLeavePoolWork[] = "CADENZO_TEST_LEAVE_POOL_WORK";

// Whether this run is the one the check started.
inline bool leavingPoolWork() { return qEnvironmentVariableIsSet(kLeavePoolWork); }

inline std::atomic<bool>& poolWorkRuns() {
    static std::atomic<bool> runs{false};
    return runs;
}

inline void leavePoolWork() {
    qAddPostRoutine([] {
        if (!poolWorkRuns()) return;
        std::fputs("the application object went while work on the pool still ran\n", stderr);
        std::fflush(stderr);
        std::_Exit(3);
    });
    poolWorkRuns() = true;
    Parallel::detach([] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        poolWorkRuns() = false;
    });
}

// Runs this program again with only the test `name` and says how it ended.
inline ::testing::AssertionResult drainsThePool(const QString& name) {
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kLeavePoolWork), QStringLiteral("1"));
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + name});
    if (!run.waitForFinished(120'000)) return ::testing::AssertionFailure() << "the run did not end";
    const QString output = QString::fromLocal8Bit(run.readAll());
    if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0 ||
        !output.contains(QStringLiteral("[  PASSED  ] 1 test")))
        return ::testing::AssertionFailure() << "status " << run.exitCode() << ":\n" << output.toStdString();
    return ::testing::AssertionSuccess();
}

}  // namespace testsupport

#define CADENZO_CHECK_MAIN_DRAINS_THE_POOL(Main)                                                                 \
    TEST(Main, WorkLeftOnThePoolEndsBeforeTheApplicationGoes) {                                                  \
        if (testsupport::leavingPoolWork()) {                                                                    \
            testsupport::leavePoolWork();                                                                        \
            return;                                                                                              \
        }                                                                                                        \
        EXPECT_TRUE(                                                                                             \
            testsupport::drainsThePool(QStringLiteral(#Main ".WorkLeftOnThePoolEndsBeforeTheApplicationGoes"))); \
    }
