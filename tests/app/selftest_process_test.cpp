// The process around `cadenzo --selftest`: its application object is made and destroyed here,
// so this test runs in the executable whose main makes none.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/parallel.h"
#include "selftest/self_test.h"

namespace {

// Opened as the application object goes (Qt runs its post routines then).
struct SelfTestTeardown {
    std::mutex mutex;
    std::condition_variable began;
    bool started = false;
};
SelfTestTeardown selfTestTeardown;

void noteSelfTestTeardown() {
    std::lock_guard lock(selfTestTeardown.mutex);
    selfTestTeardown.started = true;
    selfTestTeardown.began.notify_all();
}

}  // namespace

// Work the checks leave on the pool (a tag write's late flush, records let go of) must end
// before the application object goes: it may reach what goes with it. The work waits here for
// the teardown to begin, for a second at most; the teardown must not begin meanwhile.
TEST(SelfTestProcess, WorkLeftOnThePoolEndsBeforeTheApplicationGoes) {
    std::atomic<bool> ranIntoTheTeardown{false};
    int argc = 1;
    char name[] = "cadenzo";
    char* argv[] = {name, nullptr};
    const int status = SelfTest::inApplication(argc, argv, [&] {
        qAddPostRoutine(noteSelfTestTeardown);
        Parallel::detach([&ranIntoTheTeardown] {
            std::unique_lock lock(selfTestTeardown.mutex);
            ranIntoTheTeardown =
                selfTestTeardown.began.wait_for(lock, std::chrono::seconds(1), [] { return selfTestTeardown.started; });
        });
        return 7;
    });
    Parallel::drain();
    EXPECT_EQ(status, 7);
    EXPECT_FALSE(ranIntoTheTeardown) << "the application went while work on the pool still ran";
}
