#include "platform/queued_calls.h"

struct QueuedCalls::Poster::Shared {
    std::mutex mutex;
    std::deque<std::function<void()>> calls;
    QueuedCalls* target = nullptr;  // none once it has gone
};

QueuedCalls::QueuedCalls(QObject* parent) : QObject(parent) {
    poster_.shared_ = std::make_shared<Poster::Shared>();
    poster_.shared_->target = this;
}

QueuedCalls::~QueuedCalls() {
    std::deque<std::function<void()>> dropped;  // goes after the lock: a call may post as it goes
    std::lock_guard lock(poster_.shared_->mutex);
    poster_.shared_->target = nullptr;
    dropped.swap(poster_.shared_->calls);
}

void QueuedCalls::Poster::operator()(std::function<void()> call) const {
    std::unique_lock lock(shared_->mutex);
    if (!shared_->target) {
        lock.unlock();
        return;  // `call` goes here, unrun
    }
    shared_->calls.push_back(std::move(call));
    // Under the lock: the target cannot go meanwhile. By name, so that the event carries nothing.
    QMetaObject::invokeMethod(shared_->target, "runNext", Qt::QueuedConnection);
}

void QueuedCalls::runNext() {
    std::function<void()> call;
    {
        std::lock_guard lock(poster_.shared_->mutex);
        if (poster_.shared_->calls.empty()) return;
        call = std::move(poster_.shared_->calls.front());
        poster_.shared_->calls.pop_front();
    }
    call();
}
