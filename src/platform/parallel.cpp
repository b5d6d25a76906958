#include "platform/parallel.h"

#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/worker_pool.h"

namespace Parallel {

namespace {

std::atomic<bool> refusingThreads{false};

// Both pools start their threads through this: refusals a test asks for, as the system's own.
WorkerPool::Hooks systemThreads() {
    return {.startThread = [](std::function<void()> body) {
        if (refusingThreads.load()) throw std::system_error(EAGAIN, std::generic_category());
        return std::thread(std::move(body));
    }};
}

WorkerPool& pool() {
    // Lives for the whole run; its threads are ended by end() before main returns.
    static WorkerPool* shared = new WorkerPool(std::max(1, QThread::idealThreadCount()), std::chrono::seconds(30),
                                               "cadenzo-pool", systemThreads());
    return *shared;
}

// The threads of detachWaiting(): a few, since their work waits on the disk, not the processor.
WorkerPool& waitingPool() {
    static WorkerPool* shared = new WorkerPool(std::max(2, QThread::idealThreadCount() / 2), std::chrono::seconds(30),
                                               "cadenzo-wait", systemThreads());
    return *shared;
}

void startOrRunHere(WorkerPool& on, std::function<void()> work) {
    QString cause;
    if (!on.tryStart(work, cause)) work();
}

// What the caller and the helpers share: where the next range starts and how many items
// are done. Helpers hold it by shared_ptr, so a helper that starts after the caller
// returned finds nothing to do and touches nothing freed.
//
// Each range is a share of what is left (never less than minChunk): large ranges while
// much is left keep the handing out rare, and small ones at the end let the threads finish
// together even when the items cost unevenly (files of different sizes, say).
struct RangeRun {
    size_t count = 0;
    size_t minChunk = 1;
    size_t shareOf = 1;  // each range takes 1/shareOf of the items left
    std::function<void(size_t, size_t)> body;
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex mutex;
    std::condition_variable allDone;
    size_t finished = 0;
    std::exception_ptr error;

    bool claim(size_t& begin, size_t& end) {
        size_t at = next.load(std::memory_order_relaxed);
        for (;;) {
            if (at >= count) return false;
            const size_t to = std::min(count, at + std::max(minChunk, (count - at) / shareOf));
            if (next.compare_exchange_weak(at, to, std::memory_order_relaxed)) {
                begin = at;
                end = to;
                return true;
            }
        }
    }

    void work() {
        for (size_t begin = 0, end = 0; claim(begin, end);) {
            if (!failed.load(std::memory_order_relaxed)) {
                try {
                    body(begin, end);
                } catch (...) {
                    std::lock_guard lock(mutex);
                    if (!error) error = std::current_exception();
                    failed = true;
                }
            }
            std::lock_guard lock(mutex);
            finished += end - begin;
            if (finished == count) allDone.notify_all();
        }
    }
};

}  // namespace

int poolSize() { return pool().maxThreads(); }

void forRanges(size_t count, const std::function<void(size_t, size_t)>& body, Options options) {
    if (count == 0) return;
    const int threads = std::max(1, options.maxThreads > 0 ? std::min(options.maxThreads, poolSize() + 1) : poolSize());
    const size_t minChunk = std::max<size_t>(1, options.minChunk);
    if (threads == 1 || count <= minChunk) {
        body(0, count);
        return;
    }
    auto run = std::make_shared<RangeRun>();
    run->count = count;
    run->minChunk = minChunk;
    run->shareOf = size_t(threads) * 2;
    run->body = body;
    const size_t helpers = std::min<size_t>(size_t(threads) - 1, (count + minChunk - 1) / minChunk - 1);
    try {
        for (size_t i = 0; i < helpers; ++i) pool().start([run] { run->work(); });
    } catch (const ThreadStartError&) {
        // Fewer helpers, or none: the caller takes the ranges they would have.
    }
    run->work();
    std::unique_lock lock(run->mutex);
    run->allDone.wait(lock, [&] { return run->finished == run->count; });
    if (run->error) std::rethrow_exception(run->error);
}

void forEach(size_t count, const std::function<void(size_t)>& body, Options options) {
    forRanges(
        count,
        [&body](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) body(i);
        },
        options);
}

namespace {

// One item of an ordered run: waiting, being produced, or produced.
enum class Slot : unsigned char { waiting, running, done };

struct OrderedRun {
    std::function<void(size_t)> produce;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Slot> states;
    std::exception_ptr error;  // the failure of the earliest item that failed
    size_t failedAt = SIZE_MAX;
    size_t running = 0;

    // Produces item i unless someone else already took it. Called with the lock free.
    void take(size_t i) {
        {
            std::lock_guard lock(mutex);
            if (states[i] != Slot::waiting) return;
            states[i] = Slot::running;
            ++running;
        }
        // Items before a failure are still produced and consumed, as in a sequential run.
        std::exception_ptr failure;
        if (!failedBefore(i)) {
            try {
                produce(i);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        std::lock_guard lock(mutex);
        if (failure && i < failedAt) {
            failedAt = i;
            error = failure;
        }
        states[i] = Slot::done;
        --running;
        changed.notify_all();
    }

    bool failedBefore(size_t i) {
        std::lock_guard lock(mutex);
        return failedAt < i;
    }
};

}  // namespace

void ordered(size_t count, int maxInFlight, const std::function<void(size_t)>& produce,
             const std::function<void(size_t)>& consume, std::stop_token stop) {
    if (count == 0) return;
    auto run = std::make_shared<OrderedRun>();
    run->produce = produce;
    run->states.assign(count, Slot::waiting);
    const size_t window = size_t(std::max(1, maxInFlight));
    size_t submitted = 0;
    auto submitUpTo = [&](size_t limit) {
        try {
            for (; submitted < std::min(limit, count); ++submitted) {
                const size_t i = submitted;
                pool().start([run, i] { run->take(i); });
            }
        } catch (const ThreadStartError&) {
            // The caller produces each item no helper took: tried again with the next item.
        }
    };
    // Waits until nothing submitted is still being produced (helpers may still start
    // later and find their slot taken), then rethrows a failure.
    auto settle = [&](std::exception_ptr pending) {
        {
            std::unique_lock lock(run->mutex);
            for (size_t i = 0; i < submitted; ++i)
                if (run->states[i] == Slot::waiting) run->states[i] = Slot::done;  // never to be produced
            run->changed.wait(lock, [&] { return run->running == 0; });
            if (!pending) pending = run->error;
        }
        if (pending) std::rethrow_exception(pending);
    };

    submitUpTo(window);
    for (size_t i = 0; i < count; ++i) {
        if (stop.stop_requested()) break;
        // The caller produces its next item itself when no pool thread has taken it yet.
        run->take(i);
        {
            std::unique_lock lock(run->mutex);
            run->changed.wait(lock, [&] { return run->states[i] == Slot::done; });
            if (run->failedAt <= i) break;
        }
        try {
            consume(i);
        } catch (...) {
            settle(std::current_exception());
        }
        submitUpTo(i + 1 + window);
    }
    settle(nullptr);
}

void detach(std::function<void()> work) { pool().start(std::move(work)); }

void detachWaiting(std::function<void()> work) { waitingPool().start(std::move(work)); }

void detachOrRunHere(std::function<void()> work) { startOrRunHere(pool(), std::move(work)); }

void detachWaitingOrRunHere(std::function<void()> work) { startOrRunHere(waitingPool(), std::move(work)); }

bool tryDetach(std::function<void()> work) {
    QString cause;
    return pool().tryStart(work, cause);
}

struct TaskGroup::State {
    std::stop_source stop;
    std::mutex mutex;
    std::condition_variable idle;
    int pending = 0;  // started and not yet finished (queued ones included)
};

TaskGroup::TaskGroup() : state_(std::make_shared<State>()) {}

TaskGroup::~TaskGroup() { stopAndWait(); }

void TaskGroup::detach(std::function<void(std::stop_token)> work) {
    if (QString cause; !start(std::move(work), cause)) throw ThreadStartError(cause);
}

bool TaskGroup::tryDetach(std::function<void(std::stop_token)> work) {
    QString cause;
    return start(std::move(work), cause);
}

bool TaskGroup::start(std::function<void(std::stop_token)> work, QString& cause) {
    if (state_->stop.stop_requested()) return true;  // dropped unrun, as asked
    {
        std::lock_guard lock(state_->mutex);
        ++state_->pending;
    }
    const auto ended = [](State& state) {
        std::lock_guard lock(state.mutex);
        if (--state.pending == 0) state.idle.notify_all();
    };
    std::function<void()> piece = [state = state_, work = std::move(work), ended]() mutable {
        work(state->stop.get_token());
        // What the piece holds goes before its owner hears that it ended: the owner may go
        // then, and with it what the piece's last hold on something would reach as it goes.
        work = nullptr;
        ended(*state);
    };
    if (pool().tryStart(piece, cause)) return true;
    piece = nullptr;  // what it holds goes before the owner can hear of it
    ended(*state_);   // it never runs: nothing to wait for
    return false;
}

void TaskGroup::requestStop() { state_->stop.request_stop(); }

void TaskGroup::wait() {
    std::unique_lock lock(state_->mutex);
    state_->idle.wait(lock, [&] { return state_->pending == 0; });
}

void TaskGroup::stopAndWait() {
    requestStop();
    wait();
}

bool TaskGroup::stopRequested() const { return state_->stop.stop_requested(); }

void drain() {
    pool().waitForDone();
    waitingPool().waitForDone();
}

void end() {
    pool().end();
    waitingPool().end();
}

int threadsAlive() { return pool().threadsAlive() + waitingPool().threadsAlive(); }

void refuseNewThreads(bool on) { refusingThreads = on; }

}  // namespace Parallel
