#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

// Admits the rows of a run to their work strictly in row order, and at most `busyRows` rows
// that occupy a place (write a file) at once. Once a stop is asked for, no later row is
// admitted while every earlier one has been: the rows worked on are always the first ones,
// and those admitted are already at work. A row can also wait until an earlier admitted row
// is done (two rows that write one file). Threads waiting here are released by abandon().
class RowGate {
public:
    RowGate(size_t rows, size_t busyRows) : states_(rows, State::waiting), busyRows_(busyRows) {}

    // Waits until every earlier row was decided and, for a row that `occupies` a place, one is
    // free; then admits the row unless `stopping()` or an earlier row was refused.
    bool enter(size_t row, bool occupies, const std::function<bool()>& stopping) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock,
                      [&] { return abandoned_ || (decided_ == row && (!occupies || busy_ < busyRows_ || refused_)); });
        const bool admitted = !abandoned_ && !refused_ && !stopping();
        refused_ = refused_ || !admitted;
        states_[row] = !admitted ? State::refused : occupies ? State::busy : State::admitted;
        if (states_[row] == State::busy) ++busy_;
        ++decided_;
        changed_.notify_all();
        return admitted;
    }

    bool admitted(size_t row) {
        std::lock_guard lock(mutex_);
        return states_[row] != State::waiting && states_[row] != State::refused;
    }

    // Waits until an admitted row is done.
    void waitDone(size_t row) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return abandoned_ || states_[row] == State::done; });
    }

    void done(size_t row) {
        std::lock_guard lock(mutex_);
        if (states_[row] == State::busy) --busy_;
        if (states_[row] == State::busy || states_[row] == State::admitted) states_[row] = State::done;
        changed_.notify_all();
    }

    // Lets every waiting thread go and admits nothing more.
    void abandon() {
        std::lock_guard lock(mutex_);
        abandoned_ = true;
        changed_.notify_all();
    }

private:
    enum class State { waiting, admitted, busy, refused, done };

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<State> states_;
    size_t busyRows_;
    size_t busy_ = 0;
    size_t decided_ = 0;
    bool refused_ = false;
    bool abandoned_ = false;
};
