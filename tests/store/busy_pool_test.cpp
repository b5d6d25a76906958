// A catalogue written while every pool thread is busy: a thread of the pool may be waiting for
// this one (a batch handing it a step, say), so the store must never wait for pool work that
// has not started.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/parallel.h"
#include "store/record_bundles.h"
#include "store/sample_data.h"
#include "store_fixture.h"

namespace {

// Holds every thread of the pool until released; a watchdog releases it after `limit` and
// says so, so that a store that waits for the pool ends the test instead of hanging it.
class HeldPool {
public:
    explicit HeldPool(std::chrono::seconds limit) {
        const int threads = Parallel::poolSize();
        for (int i = 0; i < threads; ++i)
            Parallel::detach([this] {
                std::unique_lock lock(mutex_);
                ++held_;
                changed_.notify_all();
                changed_.wait(lock, [this] { return released_; });
            });
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return held_ == threads; });
        watchdog_ = std::thread([this, limit] {
            std::unique_lock lock(mutex_);
            if (!changed_.wait_for(lock, limit, [this] { return released_; })) {
                releasedByWatchdog_ = true;
                released_ = true;
                changed_.notify_all();
            }
        });
    }
    ~HeldPool() { release(); }

    // True when the watchdog had to let the pool go.
    bool release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
            changed_.notify_all();
        }
        if (watchdog_.joinable()) watchdog_.join();
        Parallel::drain();
        return releasedByWatchdog_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int held_ = 0;
    bool released_ = false;
    bool releasedByWatchdog_ = false;
    std::thread watchdog_;
};

TEST_F(StoreTest, AWholeBundleIsWrittenWhileEveryPoolThreadIsBusy) {
    auto store = open();
    const DeletedBundle sample = SampleData::build(clock);
    HeldPool pool(std::chrono::seconds(20));
    store->bundles().insert(sample);
    EXPECT_FALSE(pool.release()) << "the write waited for a pool thread until the pool was let go";
    EXPECT_EQ(store->songs().size(), sample.songs.size());
}

}  // namespace
