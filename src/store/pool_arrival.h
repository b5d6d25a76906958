#pragma once

#include <QMetaObject>
#include <QObject>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stop_token>
#include <utility>

// The state of work a store hands to the pool and takes in on its own thread. The pool's side
// fills in its result (a struct derived from this one), then arrive()s; the store's side takes
// the result in from the call arrive() posted, or, going or needing it at once, waits for it.
struct PoolArrival {
    std::stop_source stop;  // asked when the result would no longer be taken in
    std::exception_ptr failure;

    // Until arrive() has been called.
    void wait() {
        std::unique_lock lock(mutex_);
        ended_.wait(lock, [&] { return done_; });
    }

    // From the pool, once the result is filled in: posts `takeIn` to `receiver`'s thread, then
    // marks the work done. Posted before done: the receiver, going, waits for done, and a call
    // queued for an object that has gone goes with it.
    template <class TakeIn>
    void arrive(QObject* receiver, TakeIn&& takeIn) {
        std::lock_guard lock(mutex_);
        QMetaObject::invokeMethod(receiver, std::forward<TakeIn>(takeIn), Qt::QueuedConnection);
        done_ = true;
        ended_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
};
