#pragma once

// Whether a test program's main ends the pool before its application object and the statics
// go: work let go of by a test (records freed in the background, a late flush) may still reach
// them, and so may a pool thread's own exit (its thread-local objects, its share of the heap).
//
// The check runs its own program again with only itself. That run leaves a piece of work on
// the pool that waits until the test program ends (the last thing RUN_ALL_TESTS does), and a
// routine the application object calls as it goes, which ends the process with status 3 when
// the work has not ended then or a thread of the pool is still there, idle or not, as the
// system lists the process's threads. Each test program declares the check once, under a
// suite named after its main:
//
//     CADENZO_CHECK_MAIN_DRAINS_THE_POOL(AppTestMain)
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/parallel.h"
#include "support/listed_threads.h"
#include "support/run_alone.h"

namespace testsupport {

inline constexpr char kLeavePoolWork[] = "CADENZO_TEST_LEAVE_POOL_WORK";

// Whether this run is the one the check started.
inline bool leavingPoolWork() { return qEnvironmentVariableIsSet(kLeavePoolWork); }

// The piece of work left on the pool, which waits for the end of the test program.
struct LeftPoolWork {
    std::mutex mutex;
    std::condition_variable changed;
    bool programEnded = false;
    std::atomic<bool> runs{false};

    static LeftPoolWork& shared() {
        static LeftPoolWork* work = new LeftPoolWork;  // outlives everything the check looks at
        return *work;
    }
};

// The pool's threads the system still lists for this process (they are named "cadenzo-…"),
// once those joined are gone.
inline int poolThreadsListed() {
    return threadsListedOnceJoinedGo([](const QByteArray& name) { return name.startsWith("cadenzo-"); });
}

class ProgramEndListener : public ::testing::EmptyTestEventListener {
    void OnTestProgramEnd(const ::testing::UnitTest&) override {
        LeftPoolWork& work = LeftPoolWork::shared();
        std::lock_guard lock(work.mutex);
        work.programEnded = true;
        work.changed.notify_all();
    }
};

inline void leavePoolWork() {
    qAddPostRoutine([] {
        const bool runs = LeftPoolWork::shared().runs;
        const int threads = poolThreadsListed();
        if (!runs && threads == 0) return;
        std::fprintf(stderr, "the application object went while %s\n",
                     runs ? "work on the pool still ran" : "threads of the pool were still there");
        std::fflush(stderr);
        std::_Exit(3);
    });
    ::testing::UnitTest::GetInstance()->listeners().Append(new ProgramEndListener);
    LeftPoolWork::shared().runs = true;
    Parallel::detach([] {
        LeftPoolWork& work = LeftPoolWork::shared();
        std::unique_lock lock(work.mutex);
        work.changed.wait(lock, [&] { return work.programEnded; });
        work.runs = false;
    });
}

// Runs this program again with only the test `name` and says how it ended.
inline ::testing::AssertionResult drainsThePool(const QString& name) { return passesAlone(name, kLeavePoolWork); }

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
