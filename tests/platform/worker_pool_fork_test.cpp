// The pool around a fork() made while its threads allocate. A program of its own: it puts an
// allocator of its own in place of the standard one for everything it runs.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "platform/worker_pool.h"

namespace {

// While on, every allocation takes one lock that, as the lock of AddressSanitizer's allocator,
// nothing makes whole again in the child of a fork: a child that allocates while a thread of
// its parent held it waits for ever.
std::atomic<bool> allocatorLocked{false};
std::mutex allocatorLock;

void* allocate(std::size_t size) {
    if (!allocatorLocked.load(std::memory_order_acquire)) return std::malloc(size ? size : 1);
    std::lock_guard lock(allocatorLock);
    return std::malloc(size ? size : 1);
}

void release(void* block) noexcept {
    if (!allocatorLocked.load(std::memory_order_acquire)) return std::free(block);
    std::lock_guard lock(allocatorLock);
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* block = allocate(size)) return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }

namespace {

// Long for a child that only exits or starts another program, short against ctest's time-out.
constexpr int kChildMs = 10'000;

// How a child made by fork() ends: at once, or by starting another program (as the D-Bus
// library does to start its session helper).
enum class ChildEnds { atOnce, startingAProgram };

// Forks; the child ends as `how` says, and the parent calls `afterFork()` at once. Empty when
// the child exited with 0 within kChildMs; else what happened, the child killed if still there.
template <class AfterFork>
std::string forkedChildEnds(ChildEnds how, AfterFork afterFork) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (how == ChildEnds::startingAProgram) {
            static char program[] = "/bin/true";
            static char* const arguments[] = {program, nullptr};
            ::execv(program, arguments);
            ::_exit(127);
        }
        ::_exit(0);
    }
    afterFork();
    if (child < 0) return "fork() failed";
    // The child's exit is waited for as such, bounded: a child stuck in a fork handler never exits.
    const int exited = int(::syscall(SYS_pidfd_open, child, 0));
    pollfd watch{exited, POLLIN, 0};
    const bool ended = exited >= 0 && ::poll(&watch, 1, kChildMs) == 1;
    if (exited >= 0) ::close(exited);
    if (!ended) ::kill(child, SIGKILL);
    int status = -1;
    ::waitpid(child, &status, 0);
    if (!ended)
        return "the child of a fork was still there after " + std::to_string(kChildMs / 1000) +
               " s: stuck on a lock that a thread of its parent held at the fork";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child ended with status " + std::to_string(status);
    return {};
}

struct ForkCase {
    const char* name;
    // A pool thread is in the middle of an allocation at each fork (else they allocate as they go).
    bool heldAtTheFork;
    int forks;
    ChildEnds ends;
};

void PrintTo(const ForkCase& fork, std::ostream* out) { *out << fork.name; }

class WorkerPoolFork : public ::testing::TestWithParam<ForkCase> {
protected:
    void SetUp() override { allocatorLocked = true; }
    void TearDown() override { allocatorLocked = false; }
};

TEST_P(WorkerPoolFork, AChildMadeWhileThePoolsThreadsAllocateEndsAtOnce) {
    const ForkCase& fork = GetParam();
    constexpr int kThreads = 4;
    WorkerPool pool(kThreads, std::chrono::seconds(30), "pool-fork-alloc");
    std::atomic<bool> stop{false};
    std::atomic<int> asked{0};  // how often this thread asked the holder to take the lock
    std::atomic<int> holds{0};  // how often the holder took it
    std::atomic<bool> letGo{false};
    for (int t = 0; t < kThreads; ++t)
        pool.start([&, t] {
            for (int served = 0; fork.heldAtTheFork && t == 0;) {
                asked.wait(served);
                if (stop) return;
                std::lock_guard lock(allocatorLock);
                holds = ++served;
                holds.notify_all();
                letGo.wait(false);
                letGo = false;
            }
            while (!stop) {
                const auto block = std::make_unique<std::vector<int>>(64, t);
                if (block->back() != t) ADD_FAILURE() << "an allocation was corrupted";
            }
        });

    std::string failure;
    for (int i = 0; i < fork.forks && failure.empty(); ++i) {
        if (fork.heldAtTheFork) {
            // The holder has the lock from here until this thread lets it go, after the fork:
            // nothing on the way may allocate.
            asked = i + 1;
            asked.notify_all();
            holds.wait(i);
        }
        failure = forkedChildEnds(fork.ends, [&] {
            letGo = true;
            letGo.notify_all();
        });
    }
    stop = true;
    ++asked;
    asked.notify_all();
    letGo = true;
    letGo.notify_all();
    pool.end();
    EXPECT_EQ(failure, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorkerPoolFork,
    ::testing::Values(ForkCase{"APoolThreadInTheMiddleOfAnAllocation", true, 20, ChildEnds::atOnce},
                      ForkCase{"PoolThreadsAllocatingHardThroughManyForks", false, 30, ChildEnds::startingAProgram}),
    [](const ::testing::TestParamInfo<ForkCase>& info) { return std::string(info.param.name); });

}  // namespace
