#include "platform/worker_pool.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "support/listed_threads.h"

namespace {

// The threads the system lists for this process under `name`.
int threadsNamed(const QByteArray& name) {
    return testsupport::threadsListed([&name](const QByteArray& listed) { return listed == name; });
}

// The same once the joined ones are gone: what a joined thread no longer is.
int threadsNamedOnceJoinedGo(const QByteArray& name) {
    return testsupport::threadsListedOnceJoinedGo([&name](const QByteArray& listed) { return listed == name; });
}

// Holds every piece started on it until all of them run at once, so that each has a thread.
struct AllAtOnce {
    explicit AllAtOnce(int pieces) : waiting(pieces) {}
    void arrive() {
        std::unique_lock lock(mutex);
        if (--waiting == 0) changed.notify_all();
        changed.wait(lock, [&] { return waiting == 0; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    int waiting;
};

}  // namespace

TEST(WorkerPool, EndJoinsEveryThreadAndLaterWorkStartsThemAgain) {
    WorkerPool pool(4, std::chrono::seconds(30), "pool-end-test");
    AllAtOnce gate(4);
    for (int i = 0; i < 4; ++i) pool.start([&gate] { gate.arrive(); });
    pool.waitForDone();
    EXPECT_EQ(pool.threadsAlive(), 4);
    EXPECT_EQ(threadsNamed("pool-end-test"), 4);

    pool.end();
    EXPECT_EQ(pool.threadsAlive(), 0);
    EXPECT_EQ(threadsNamedOnceJoinedGo("pool-end-test"), 0) << "a thread of the pool still runs after its end";

    std::promise<void> ran;
    pool.start([&ran] { ran.set_value(); });
    EXPECT_EQ(ran.get_future().wait_for(std::chrono::minutes(1)), std::future_status::ready);
    pool.end();
    EXPECT_EQ(threadsNamedOnceJoinedGo("pool-end-test"), 0);
}

TEST(WorkerPool, AThreadIdleForItsExpiryGoesAndIsJoined) {
    WorkerPool pool(2, std::chrono::milliseconds(20), "pool-idle-test");
    pool.start([] {});
    pool.waitForDone();
    // The thread leaves once it has waited the expiry without work; the pool then joins it.
    for (int tries = 0; tries < 500 && pool.threadsAlive() > 0; ++tries) QThread::msleep(10);
    EXPECT_EQ(pool.threadsAlive(), 0);
    EXPECT_EQ(threadsNamedOnceJoinedGo("pool-idle-test"), 0);

    std::promise<void> ran;
    pool.start([&ran] { ran.set_value(); });
    EXPECT_EQ(ran.get_future().wait_for(std::chrono::minutes(1)), std::future_status::ready);
}

// What the test sees of a wait for the pool, and of the hold a piece of work lets go of.
struct HeldWait {
    std::mutex mutex;
    std::condition_variable changed;
    bool letGoBegan = false;  // the piece's hold started to go
    bool waits = false;       // waitForDone() found work left and went to wait
    bool returned = false;    // waitForDone() returned
    std::atomic<bool> letGo{false};

    void set(bool HeldWait::*what) {
        std::lock_guard lock(mutex);
        this->*what = true;
        changed.notify_all();
    }
    void waitFor(const std::function<bool()>& seen) {
        std::unique_lock lock(mutex);
        changed.wait(lock, seen);
    }
};

// A hold whose letting go lasts until the waiter has gone to wait for the pool, or has
// returned from it: a pool that counts the piece done while its hold is still there lets the
// waiter return first.
struct SlowHold {
    explicit SlowHold(HeldWait& w) : wait(w) {}
    SlowHold(const SlowHold&) = delete;
    SlowHold& operator=(const SlowHold&) = delete;
    ~SlowHold() {
        wait.set(&HeldWait::letGoBegan);
        wait.waitFor([this] { return wait.waits || wait.returned; });
        wait.letGo = true;
    }
    HeldWait& wait;
};

TEST(WorkerPool, WaitingForTheWorkAlsoWaitsForWhatItHeldToGo) {
    HeldWait held;
    WorkerPool pool(2, std::chrono::seconds(30), "pool-held-test",
                    {.waiting = [&held] { held.set(&HeldWait::waits); }});
    pool.start([hold = std::make_shared<SlowHold>(held)] {});
    // Only once the hold goes: a pool that counted the piece done before then has nothing
    // left to wait for, and returns while the hold is still there.
    held.waitFor([&held] { return held.letGoBegan; });
    pool.waitForDone();
    EXPECT_TRUE(held.letGo) << "the wait returned before what the work held was let go of";
    held.set(&HeldWait::returned);
}

// Starts threads as the system does, or refuses them as a system out of threads does.
struct ThreadSupply {
    std::atomic<bool> refuse{false};
    std::atomic<int> refused{0};

    WorkerPool::Hooks hooks() {
        return {.startThread = [this](std::function<void()> body) {
            if (refuse) {
                ++refused;
                throw std::system_error(EAGAIN, std::generic_category());
            }
            return std::thread(std::move(body));
        }};
    }
};

TEST(WorkerPool, AThreadTheSystemRefusesLeavesTheWorkToAThreadThePoolHas) {
    ThreadSupply supply;
    WorkerPool pool(2, std::chrono::seconds(30), "pool-refused", supply.hooks());
    std::promise<void> firstRuns, release, secondRan;
    std::shared_future<void> released = release.get_future().share();
    pool.start([&firstRuns, released] {
        firstRuns.set_value();
        released.wait();
    });
    firstRuns.get_future().wait();

    supply.refuse = true;
    pool.start([&secondRan] { secondRan.set_value(); });  // no idle thread: the pool asks for another
    EXPECT_EQ(supply.refused, 1);
    EXPECT_EQ(pool.threadsAlive(), 1);

    release.set_value();
    EXPECT_EQ(secondRan.get_future().wait_for(std::chrono::minutes(1)), std::future_status::ready)
        << "the work waits for the thread the pool has";
    pool.waitForDone();
    pool.end();
    EXPECT_EQ(pool.threadsAlive(), 0);
    EXPECT_EQ(threadsNamedOnceJoinedGo("pool-refused"), 0);
}

TEST(WorkerPool, WithNoThreadToBeHadTheWorkIsRefusedAndThePoolStaysWhole) {
    ThreadSupply supply;
    supply.refuse = true;
    WorkerPool refusing(2, std::chrono::seconds(30), "pool-none", supply.hooks());
    bool ran = false;
    const auto held = std::make_shared<int>(0);
    try {
        refusing.start([&ran, held] { ran = held != nullptr; });
        ADD_FAILURE() << "the work was taken without a thread to run it";
    } catch (const ThreadStartError& error) {
        EXPECT_TRUE(
            error.text().startsWith("Couldn't start the work in the background: the system let Cadenzo start no "
                                    "more threads, so it changed nothing."))
            << error.text().toStdString();
    }
    EXPECT_EQ(held.use_count(), 1) << "the refused work let go of what it held";
    EXPECT_EQ(refusing.threadsAlive(), 0);
    // Nothing was queued: the wait returns at once. Work queued without a thread to run it
    // would keep it waiting until a thread comes, which the work started below brings.
    auto waited = std::async(std::launch::async, [&refusing] { refusing.waitForDone(); });
    EXPECT_EQ(waited.wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "the wait for the pool did not return: the refused work was queued with no thread to run it";

    supply.refuse = false;
    std::promise<void> later;
    refusing.start([&later] { later.set_value(); });
    EXPECT_EQ(later.get_future().wait_for(std::chrono::minutes(1)), std::future_status::ready);
    waited.wait();
    refusing.end();
    EXPECT_FALSE(ran);
    EXPECT_EQ(threadsNamedOnceJoinedGo("pool-none"), 0);
}

TEST(WorkerPool, ManyPiecesFromManyThreadsAllRunOnceOnAtMostItsThreads) {
    WorkerPool pool(3, std::chrono::seconds(30), "pool-many-test");
    std::atomic<int> ran{0}, running{0}, mostAtOnce{0};
    WorkerPool starters(4, std::chrono::seconds(30), "pool-starters");
    for (int s = 0; s < 4; ++s)
        starters.start([&] {
            for (int i = 0; i < 250; ++i)
                pool.start([&] {
                    const int now = ++running;
                    for (int seen = mostAtOnce; now > seen && !mostAtOnce.compare_exchange_weak(seen, now);) {
                    }
                    ++ran;
                    --running;
                });
        });
    starters.end();
    pool.end();
    EXPECT_EQ(ran.load(), 1000);
    EXPECT_LE(mostAtOnce.load(), 3);
}

// A child made by fork() while the pool has threads (idle ones, here) has none of them: its
// work must still run, on threads of its own.
TEST(WorkerPool, AForkedChildRunsItsWorkOnThreadsOfItsOwn) {
#if defined(__SANITIZE_THREAD__)
    // Its runtime keeps the parent's threads as alive in the child and stops at the first
    // new thread that gets one of their ids.
    GTEST_SKIP() << "ThreadSanitizer does not follow threads started in the child of a process with threads";
#endif
    WorkerPool pool(2, std::chrono::seconds(30), "pool-fork-test");
    AllAtOnce gate(2);
    for (int i = 0; i < 2; ++i) pool.start([&gate] { gate.arrive(); });
    pool.waitForDone();
    ASSERT_EQ(pool.threadsAlive(), 2);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(120);  // a child that hangs ends, and fails the test
        std::promise<void> ran;
        pool.start([&ran] { ran.set_value(); });
        const bool done = ran.get_future().wait_for(std::chrono::minutes(1)) == std::future_status::ready;
        pool.end();
        ::_exit(done && pool.threadsAlive() == 0 ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    pool.end();
}
