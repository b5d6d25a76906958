#include "platform/worker_pool.h"

#include <pthread.h>

#include <utility>

WorkerPool::WorkerPool(int maxThreads, std::chrono::milliseconds idleExpiry, std::string threadName)
    : maxThreads_(maxThreads < 1 ? 1 : maxThreads), idleExpiry_(idleExpiry), threadName_(std::move(threadName)) {}

WorkerPool::~WorkerPool() { end(); }

void WorkerPool::start(std::function<void()> work) {
    std::unique_lock lock(mutex_);
    joinEnded(lock);
    queue_.push_back(std::move(work));
    // A thread is started when the work waiting outnumbers the threads waiting for it (some of
    // which may have been woken already and not yet taken theirs).
    if (queue_.size() > size_t(idle_) && int(workers_.size()) < maxThreads_) {
        Worker& worker = workers_.emplace_back();
        worker.thread = std::thread([this, self = &worker] { loop(self); });
    }
    workCame_.notify_one();
}

void WorkerPool::loop(Worker* self) {
    // Named so that a look at the process's threads tells the pool's apart.
    pthread_setname_np(pthread_self(), threadName_.substr(0, 15).c_str());
    std::unique_lock lock(mutex_);
    for (;;) {
        if (queue_.empty()) {
            if (ending_) break;
            ++idle_;
            const bool woken = workCame_.wait_for(lock, idleExpiry_, [this] { return !queue_.empty() || ending_; });
            --idle_;
            if (!woken) break;  // idle for the whole expiry: the thread goes, to be joined by the next start
            continue;
        }
        std::function<void()> work = std::move(queue_.front());
        queue_.pop_front();
        ++running_;
        lock.unlock();
        work();
        // What the work captured goes on this thread, before anyone hears that it is done.
        work = nullptr;
        lock.lock();
        --running_;
        if (running_ == 0 && queue_.empty()) done_.notify_all();
    }
    self->ended = true;
}

void WorkerPool::joinEnded(std::unique_lock<std::mutex>& lock) {
    std::list<Worker> ended;
    for (auto it = workers_.begin(); it != workers_.end();) {
        const auto next = std::next(it);
        if (it->ended) ended.splice(ended.end(), workers_, it);
        it = next;
    }
    if (ended.empty()) return;
    // Such a thread has left its loop and takes no lock any more: only its exit is waited for.
    lock.unlock();
    for (Worker& worker : ended) worker.thread.join();
    lock.lock();
}

void WorkerPool::waitForDone() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
}

void WorkerPool::end() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
    ending_ = true;
    workCame_.notify_all();
    std::list<Worker> all;
    all.splice(all.end(), workers_);
    lock.unlock();
    for (Worker& worker : all) worker.thread.join();
    lock.lock();
    ending_ = false;
}

int WorkerPool::threadsAlive() {
    std::unique_lock lock(mutex_);
    joinEnded(lock);
    return int(workers_.size());
}
