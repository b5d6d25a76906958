// The process around `cadenzo --selftest`: its application object is made and destroyed here,
// so this test runs in the executable whose main makes none.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/parallel.h"
#include "selftest/self_test.h"
#include "support/main_drain_check.h"

namespace {

// What the going application object found (Qt runs its post routines as it goes).
struct SelfTestTeardown {
    std::mutex mutex;
    std::condition_variable changed;
    bool bodyEnded = false;
    std::atomic<bool> workRuns{false};
    std::atomic<bool> sawWork{false};
    std::atomic<int> sawThreads{-1};
};
SelfTestTeardown selfTestTeardown;

void noteSelfTestTeardown() {
    selfTestTeardown.sawWork = selfTestTeardown.workRuns.load();
    selfTestTeardown.sawThreads = testsupport::poolThreadsListed();
}

}  // namespace

// Work the checks leave on the pool (a tag write's late flush, records let go of) must end
// before the application object goes, and the pool's threads with it: either may reach what
// goes with it. The work waits here until the self-test's body has returned.
TEST(SelfTestProcess, WorkLeftOnThePoolEndsBeforeTheApplicationGoes) {
    int argc = 1;
    char name[] = "cadenzo";
    char* argv[] = {name, nullptr};
    const int status = SelfTest::inApplication(argc, argv, [] {
        qAddPostRoutine(noteSelfTestTeardown);
        // Lets the work go on as the body returns, after its result is made.
        struct ReleaseAtReturn {
            ~ReleaseAtReturn() {
                std::lock_guard lock(selfTestTeardown.mutex);
                selfTestTeardown.bodyEnded = true;
                selfTestTeardown.changed.notify_all();
            }
        } release;
        selfTestTeardown.workRuns = true;
        Parallel::detach([] {
            std::unique_lock lock(selfTestTeardown.mutex);
            selfTestTeardown.changed.wait(lock, [] { return selfTestTeardown.bodyEnded; });
            selfTestTeardown.workRuns = false;
        });
        return 7;
    });
    EXPECT_EQ(status, 7);
    EXPECT_FALSE(selfTestTeardown.sawWork) << "the application went while work on the pool still ran";
    EXPECT_EQ(selfTestTeardown.sawThreads, 0) << "the application went while threads of the pool were still there";
}
