#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

// Admits the rows of a run to their work strictly in row order, so that once a stop is asked
// for, no later row starts while every earlier one has: the rows worked on are always the
// first ones. It also lets a row wait until an earlier admitted row is done (two rows that
// write one file). Threads waiting here are released by abandon().
class RowGate {
public:
    explicit RowGate(size_t rows) : states_(rows, State::waiting) {}

    // Waits until every earlier row was decided, then admits this one unless `stopping()` or
    // an earlier row was refused.
    bool enter(size_t row, const std::function<bool()>& stopping) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return abandoned_ || decided_ == row; });
        const bool admitted = !abandoned_ && !refused_ && !stopping();
        refused_ = refused_ || !admitted;
        states_[row] = admitted ? State::admitted : State::refused;
        ++decided_;
        changed_.notify_all();
        return admitted;
    }

    bool admitted(size_t row) {
        std::lock_guard lock(mutex_);
        return states_[row] == State::admitted || states_[row] == State::done;
    }

    // Waits until an admitted row is done.
    void waitDone(size_t row) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return abandoned_ || states_[row] == State::done; });
    }

    void done(size_t row) {
        std::lock_guard lock(mutex_);
        if (states_[row] == State::admitted) states_[row] = State::done;
        changed_.notify_all();
    }

    // Lets every waiting thread go and admits nothing more.
    void abandon() {
        std::lock_guard lock(mutex_);
        abandoned_ = true;
        changed_.notify_all();
    }

private:
    enum class State { waiting, admitted, refused, done };

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<State> states_;
    size_t decided_ = 0;
    bool refused_ = false;
    bool abandoned_ = false;
};
