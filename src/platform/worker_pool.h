#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/thread_start_error.h"

// Threads that run queued work, started as work comes and ended after a while without any,
// every one of them joined, not detached: once end() returns, no thread of the pool runs any
// more, not even the last steps of a thread's exit (its thread-local objects, its share of the
// heap). A program ends its pools before main returns, so nothing of theirs still runs while
// the statics go.
//
// Work is run in the order it came, each piece on one thread; a piece's callable (and what it
// captured) is destroyed on that thread before the piece counts as done, so waitForDone()
// returns only once everything the work held is let go of. Work must not throw.
//
// A child process made by fork() has none of its parent's threads: there the pool starts
// empty, without the work its parent had queued, and starts threads of its own as work comes.
//
// A thread the system refuses (std::thread throws std::system_error: too many threads, too
// little memory) leaves the pool as it was: the piece waits for a thread the pool has, or,
// where it has none, start() throws ThreadStartError and the piece is not queued.
//
// Thread-safe: any thread may start work and wait; end() is for the thread that owns the
// program's end (a pool thread waiting for its own pool would wait for ever).
class WorkerPool {
public:
    // Seams for tests. The program's own pools start their threads through startThread only
    // so that a test can have the system refuse them (Parallel::refuseNewThreads).
    struct Hooks {
        // How the pool starts a thread that runs `body` (a std::thread when unset): a test's
        // fails as the system does.
        std::function<std::thread(std::function<void()> body)> startThread;
        // Called by waitForDone() as it finds work left and goes to wait, with the pool's lock
        // held (it must not call the pool).
        std::function<void()> waiting;
    };

    WorkerPool(int maxThreads, std::chrono::milliseconds idleExpiry, std::string threadName, Hooks hooks = {});
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int maxThreads() const { return maxThreads_; }

    // Queues `work`, starting a thread for it when none is idle and the pool has room.
    // Throws ThreadStartError, having queued nothing, when no thread could be started for it
    // and the pool has none that will take it.
    void start(std::function<void()> work);
    // The same without the throw: false, with `work` handed back unrun and the system's reason
    // in `cause`, when no thread could be started for it (the caller then runs or drops it).
    bool tryStart(std::function<void()>& work, QString& cause);

    // Blocks until nothing is queued and no piece runs.
    void waitForDone();

    // Waits for the work, then ends every thread and joins it. Work started later starts
    // threads again (the program's own end then calls this once more).
    void end();

    // Threads started and not yet joined, idle ones included.
    int threadsAlive();

private:
    struct Worker {
        std::thread thread;
        bool ended = false;  // its loop has returned: join() waits for its exit alone
    };
    // Everything the threads share, in one piece, so that a forked child can leave its
    // parent's (locked, with waiters that do not exist in the child) behind and start afresh.
    struct State {
        std::mutex mutex;
        std::condition_variable workCame;
        std::condition_variable done;
        std::deque<std::function<void()>> queue;
        std::list<Worker> workers;
        int idle = 0;     // threads waiting for work
        int running = 0;  // pieces being run
        bool ending = false;
    };
    friend struct ForkGuard;

    void loop(State& state, Worker* self);
    static void joinEnded(State& state, std::unique_lock<std::mutex>& lock);
    // Starts a thread for the work queued last; false, with the pool as it was, when the
    // system gives none (its reason in `cause`).
    bool startWorker(State& state, QString& cause);

    const int maxThreads_;
    const std::chrono::milliseconds idleExpiry_;
    const std::string threadName_;
    const Hooks hooks_;
    std::unique_ptr<State> state_;
    // The state a forked child's pool starts with, made before the fork (see ForkGuard).
    std::unique_ptr<State> spare_;
    WorkerPool* nextPool_ = nullptr;  // in the list of pools a fork looks after
};
