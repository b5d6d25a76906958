// How the batch sheet's benchmarks watch the main thread while a batch over a whole catalogue
// runs, and the load they run it beside.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace batchbench {

// The longest the main thread's event loop goes without turning while this watch lives: a
// 1 ms timer's longest gap between two ticks, over the whole watch or a part of it.
class TurnWatch {
public:
    using Clock = std::chrono::steady_clock;

    TurnWatch() {
        ticker_.setInterval(1);
        QObject::connect(&ticker_, &QTimer::timeout, [this] {
            const auto now = Clock::now();
            if (now - last_ >= kKept) gaps_.push_back({last_, now});
            longest_ = std::max(longest_, std::chrono::duration<double, std::milli>(now - last_).count());
            last_ = now;
        });
        ticker_.start();
    }
    double longestMs() const { return longest_; }
    // The longest gap with a part between `from` and `to` (gaps of a few ms are not kept: 0).
    double longestMs(Clock::time_point from, Clock::time_point to) const {
        double longest = 0;
        for (const auto& [begin, end] : gaps_)
            if (end > from && begin < to)
                longest = std::max(longest, std::chrono::duration<double, std::milli>(end - begin).count());
        return longest;
    }
    // How many gaps with a part between `from` and `to` were longer than `ms`.
    int longerThan(double ms, Clock::time_point from, Clock::time_point to) const {
        return int(std::count_if(gaps_.begin(), gaps_.end(), [&](const auto& gap) {
            return gap.second > from && gap.first < to &&
                   std::chrono::duration<double, std::milli>(gap.second - gap.first).count() > ms;
        }));
    }

private:
    static constexpr std::chrono::milliseconds kKept{5};
    QTimer ticker_;
    Clock::time_point last_ = Clock::now();
    double longest_ = 0;
    std::vector<std::pair<Clock::time_point, Clock::time_point>> gaps_;
};

// Two threads that spin while this lives: the load of other programs on the machine.
class BusyLoops {
public:
    static constexpr int kLoops = 2;

    BusyLoops() {
        for (int i = 0; i < kLoops; ++i)
            loops_.emplace_back([this] {
                while (!done_.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~BusyLoops() {
        done_ = true;
        for (std::thread& loop : loops_) loop.join();
    }
    BusyLoops(const BusyLoops&) = delete;
    BusyLoops& operator=(const BusyLoops&) = delete;

    static void count(benchmark::State& state) {
        state.counters["busy_loops"] = kLoops;
        state.counters["cores"] = double(std::thread::hardware_concurrency());
    }

private:
    std::atomic<bool> done_ = false;
    std::vector<std::thread> loops_;
};

// The machine's load over the last minute, as `uptime` says it: on a shared machine the figures
// are read beside it.
inline double loadAverage() {
    double load = -1;
    return getloadavg(&load, 1) == 1 ? load : -1;
}

}  // namespace batchbench
