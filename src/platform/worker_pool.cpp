#include "platform/worker_pool.h"

#include <pthread.h>

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/system_error_text.h"

// Around a fork(), every pool is locked so that its state is whole when copied; the parent
// then unlocks, and the child leaves the copy behind (its threads exist only in the parent).
//
// The child of a process with threads may make only async-signal-safe calls until it starts
// another program: a lock another thread held at the fork (the allocator's, say) stays held
// there for ever, since that thread does not exist in the child. So whatever the child's pools
// start afresh with is made before the fork, and the child's handler only swaps pointers.
struct ForkGuard {
    static std::mutex& poolsMutex() {
        static auto* mutex = new std::mutex;  // used until the very end; never destroyed
        return *mutex;
    }
    static WorkerPool*& pools() {
        static WorkerPool* first = nullptr;
        return first;
    }

    static void add(WorkerPool* pool) {
        static std::once_flag registered;
        std::call_once(registered, [] { pthread_atfork(&beforeFork, &inParent, &inChild); });
        std::lock_guard lock(poolsMutex());
        pool->nextPool_ = pools();
        pools() = pool;
    }
    static void remove(WorkerPool* pool) {
        std::lock_guard lock(poolsMutex());
        for (WorkerPool** at = &pools(); *at; at = &(*at)->nextPool_)
            if (*at == pool) {
                *at = pool->nextPool_;
                return;
            }
    }

    // Running out of memory here ends the program, as it would anywhere: a child without a
    // state of its own to start with would wait on its parent's locks.
    static void beforeFork() noexcept {
        poolsMutex().lock();
        for (WorkerPool* pool = pools(); pool; pool = pool->nextPool_) {
            // Only a child that forks again used its pool's spare: made here, while every
            // thread still exists.
            if (!pool->spare_) pool->spare_ = std::make_unique<WorkerPool::State>();
            pool->state_->mutex.lock();
        }
    }
    static void inParent() noexcept {
        for (WorkerPool* pool = pools(); pool; pool = pool->nextPool_) pool->state_->mutex.unlock();
        poolsMutex().unlock();
    }
    // Pointers swapped and nothing else: no allocation, no lock taken, nothing freed.
    static void inChild() noexcept {
        for (WorkerPool* pool = pools(); pool; pool = pool->nextPool_) {
            // The parent's state is left as it is, never freed: its threads and waiters are
            // the parent's, and its queued work is the parent's to run.
            (void)pool->state_.release();
            pool->state_.reset(pool->spare_.release());
        }
        poolsMutex().unlock();
    }
};

WorkerPool::WorkerPool(int maxThreads, std::chrono::milliseconds idleExpiry, std::string threadName, Hooks hooks)
    : maxThreads_(maxThreads < 1 ? 1 : maxThreads),
      idleExpiry_(idleExpiry),
      threadName_(std::move(threadName)),
      hooks_(std::move(hooks)),
      state_(std::make_unique<State>()),
      spare_(std::make_unique<State>()) {
    ForkGuard::add(this);
}

WorkerPool::~WorkerPool() {
    end();
    ForkGuard::remove(this);
}

void WorkerPool::start(std::function<void()> work) {
    QString cause;
    if (tryStart(work, cause)) return;
    work = nullptr;  // what it holds goes before the caller hears, as after a run
    throw ThreadStartError(cause);
}

bool WorkerPool::tryStart(std::function<void()>& work, QString& cause) {
    State& state = *state_;
    std::unique_lock lock(state.mutex);
    joinEnded(state, lock);
    state.queue.push_back(std::move(work));
    // A thread is started when the work waiting outnumbers the threads waiting for it (some of
    // which may have been woken already and not yet taken theirs).
    if (state.queue.size() > size_t(state.idle) && int(state.workers.size()) < maxThreads_) {
        // A thread that has not left its loop comes back to the queue, with the lock held from
        // here on, before it can leave: the piece waits for it.
        if (!startWorker(state, cause) &&
            std::none_of(state.workers.begin(), state.workers.end(), [](const Worker& w) { return !w.ended; })) {
            work = std::move(state.queue.back());
            state.queue.pop_back();
            return false;
        }
    }
    state.workCame.notify_one();
    return true;
}

bool WorkerPool::startWorker(State& state, QString& cause) {
    Worker& worker = state.workers.emplace_back();
    std::function<void()> body = [this, &state, self = &worker] { loop(state, self); };
    try {
        worker.thread = hooks_.startThread ? hooks_.startThread(std::move(body)) : std::thread(std::move(body));
        return true;
    } catch (const std::system_error& error) {
        // An entry without a thread would be joined by end() and waited for by the rest.
        state.workers.pop_back();
        cause = SystemErrorText::causeOrDescription(error.code().value());
        return false;
    }
}

void WorkerPool::loop(State& state, Worker* self) {
    // Named so that a look at the process's threads tells the pool's apart.
    pthread_setname_np(pthread_self(), threadName_.substr(0, 15).c_str());
    std::unique_lock lock(state.mutex);
    for (;;) {
        if (state.queue.empty()) {
            if (state.ending) break;
            ++state.idle;
            const bool woken =
                state.workCame.wait_for(lock, idleExpiry_, [&] { return !state.queue.empty() || state.ending; });
            --state.idle;
            if (!woken) break;  // idle for the whole expiry: the thread goes, to be joined by the next start
            continue;
        }
        std::function<void()> work = std::move(state.queue.front());
        state.queue.pop_front();
        ++state.running;
        lock.unlock();
        work();
        // What the work captured goes on this thread, before anyone hears that it is done.
        work = nullptr;
        lock.lock();
        --state.running;
        if (state.running == 0 && state.queue.empty()) state.done.notify_all();
    }
    self->ended = true;
}

void WorkerPool::joinEnded(State& state, std::unique_lock<std::mutex>& lock) {
    std::list<Worker> ended;
    for (auto it = state.workers.begin(); it != state.workers.end();) {
        const auto next = std::next(it);
        if (it->ended) ended.splice(ended.end(), state.workers, it);
        it = next;
    }
    if (ended.empty()) return;
    // Such a thread has left its loop and takes no lock any more: only its exit is waited for.
    lock.unlock();
    for (Worker& worker : ended) worker.thread.join();
    lock.lock();
}

void WorkerPool::waitForDone() {
    State& state = *state_;
    std::unique_lock lock(state.mutex);
    const auto done = [&] { return state.queue.empty() && state.running == 0; };
    if (!done() && hooks_.waiting) hooks_.waiting();
    state.done.wait(lock, done);
}

void WorkerPool::end() {
    State& state = *state_;
    std::unique_lock lock(state.mutex);
    state.done.wait(lock, [&] { return state.queue.empty() && state.running == 0; });
    state.ending = true;
    state.workCame.notify_all();
    std::list<Worker> all;
    all.splice(all.end(), state.workers);
    lock.unlock();
    for (Worker& worker : all) worker.thread.join();
    lock.lock();
    state.ending = false;
}

int WorkerPool::threadsAlive() {
    State& state = *state_;
    std::unique_lock lock(state.mutex);
    joinEnded(state, lock);
    return int(state.workers.size());
}
