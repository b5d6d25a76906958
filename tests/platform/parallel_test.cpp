#include "platform/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/main_drain_check.h"
#include "support/no_new_threads.h"
#include "support/release_gate.h"

TEST(Parallel, ForEachVisitsEveryIndexOnce) {
    for (size_t count : {0u, 1u, 7u, 1000u}) {
        std::vector<std::atomic<int>> hits(count);
        Parallel::forEach(count, [&](size_t i) { hits[i]++; });
        for (size_t i = 0; i < count; ++i) EXPECT_EQ(hits[i].load(), 1) << "count " << count << " index " << i;
    }
}

TEST(Parallel, RangesCoverEveryIndexOnceAndOnlyTheLastIsBelowTheSmallest) {
    struct Case {
        size_t count, minChunk;
        int maxThreads;
    };
    for (const Case c : {Case{1000, 1, 0}, Case{1000, 7, 3}, Case{5, 8, 0}, Case{100000, 4096, 0}, Case{33, 2, 2}}) {
        std::vector<std::atomic<int>> hits(c.count);
        std::mutex mutex;
        std::vector<std::pair<size_t, size_t>> ranges;
        Parallel::forRanges(
            c.count,
            [&](size_t begin, size_t end) {
                for (size_t i = begin; i < end; ++i) hits[i]++;
                std::lock_guard lock(mutex);
                ranges.emplace_back(begin, end);
            },
            {.maxThreads = c.maxThreads, .minChunk = c.minChunk});
        for (size_t i = 0; i < c.count; ++i) ASSERT_EQ(hits[i].load(), 1) << "count " << c.count << " index " << i;
        for (const auto& [begin, end] : ranges) {
            if (end != c.count) {
                EXPECT_GE(end - begin, c.minChunk) << "count " << c.count << " range at " << begin;
            }
        }
    }
}

TEST(Parallel, NestedFanOutsFromEveryPoolThreadFinish) {
    // Each outer item runs an inner fan-out: with the pool's threads all inside outer
    // items, only the callers' own participation lets the inner ones finish.
    std::atomic<long> sum{0};
    Parallel::forEach(size_t(Parallel::poolSize()) * 4,
                      [&](size_t) { Parallel::forEach(100, [&](size_t j) { sum += long(j); }); });
    EXPECT_EQ(sum.load(), long(Parallel::poolSize()) * 4 * 4950);
}

TEST(Parallel, TheFirstFailureIsRethrownAfterTheOthersFinished) {
    std::atomic<int> running{0};
    EXPECT_THROW(Parallel::forEach(64,
                                   [&](size_t i) {
                                       ++running;
                                       std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                       --running;
                                       if (i == 3) throw std::runtime_error("bad item");
                                   },
                                   {.maxThreads = 4}),
                 std::runtime_error);
    EXPECT_EQ(running.load(), 0);
}

TEST(Parallel, OrderedConsumesInIndexOrderWhateverTheProductionOrder) {
    const size_t count = 200;
    std::vector<int> produced(count, -1);
    std::vector<size_t> consumed;
    std::atomic<int> inFlight{0}, maxInFlight{0};
    Parallel::ordered(
        count, 4,
        [&](size_t i) {
            const int now = ++inFlight;
            int seen = maxInFlight.load();
            while (now > seen && !maxInFlight.compare_exchange_weak(seen, now)) {
            }
            // Later items finish sooner, so production order differs from index order.
            std::this_thread::sleep_for(std::chrono::microseconds(200 * (4 - i % 4)));
            produced[i] = int(i) * 2;
            --inFlight;
        },
        [&](size_t i) {
            EXPECT_EQ(produced[i], int(i) * 2);
            consumed.push_back(i);
        });
    std::vector<size_t> expected(count);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(consumed, expected);
    // At most the window ahead of the consumer, plus the caller's own item.
    EXPECT_LE(maxInFlight.load(), 5);
}

TEST(Parallel, OrderedStopsAtAnItemBoundary) {
    std::stop_source stop;
    std::vector<size_t> consumed;
    Parallel::ordered(
        100, 4, [](size_t) {},
        [&](size_t i) {
            consumed.push_back(i);
            if (i == 9) stop.request_stop();
        },
        stop.get_token());
    EXPECT_EQ(consumed.size(), 10u);
}

TEST(Parallel, OrderedRethrowsAProductionFailureAndConsumesNothingAfterIt) {
    std::vector<size_t> consumed;
    EXPECT_THROW(Parallel::ordered(
                     50, 3,
                     [](size_t i) {
                         // The items just before the failure finish after it.
                         if (i == 18 || i == 19) std::this_thread::sleep_for(std::chrono::milliseconds(20));
                         if (i == 20) throw std::runtime_error("unreadable");
                     },
                     [&](size_t i) { consumed.push_back(i); }),
                 std::runtime_error);
    ASSERT_EQ(consumed.size(), 20u);
    EXPECT_EQ(consumed.back(), 19u);
}

// An owner that waits for its group may go at once: what the group's work held (the last
// hold on something the owner's data reaches) must be let go of by then, not on the pool
// afterwards.
TEST(Parallel, AGroupsWaitReturnsOnceWhatItsWorkHeldIsLetGoOf) {
    const auto gate = std::make_shared<testsupport::ReleaseGate>();
    {
        Parallel::TaskGroup group;
        group.detach([held = testsupport::ReleaseGate::holdOn(gate)](std::stop_token) {});
        group.wait();
        EXPECT_TRUE(gate->letGo());
        gate->open();
    }
    Parallel::drain();
}

// The main of this program lets work left on the pool end before its application object goes.
CADENZO_CHECK_MAIN_DRAINS_THE_POOL(TestMain)

// Without a thread to be had: work that must be done runs on the caller, work that is only a
// saving is dropped with what it held, and a group neither counts nor waits for what it could
// not start. None of them throws.
TEST(Parallel, WorkThePoolHasNoThreadForIsRunHereOrDroppedAsItsCallerAsks) {
    using Work = std::function<void()>;
    struct Case {
        const char* name;
        bool (*start)(Parallel::TaskGroup& group, Work work);  // whether it was started or run
        bool runsHere;
    };
    const Case cases[] = {
        {"detachOrRunHere",
         [](Parallel::TaskGroup&, Work work) {
             Parallel::detachOrRunHere(std::move(work));
             return true;
         },
         true},
        {"detachWaitingOrRunHere",
         [](Parallel::TaskGroup&, Work work) {
             Parallel::detachWaitingOrRunHere(std::move(work));
             return true;
         },
         true},
        {"tryDetach", [](Parallel::TaskGroup&, Work work) { return Parallel::tryDetach(std::move(work)); }, false},
        {"TaskGroup::tryDetach",
         [](Parallel::TaskGroup& group, Work work) {
             return group.tryDetach([work = std::move(work)](std::stop_token) { work(); });
         },
         false},
    };
    for (const Case& c : cases) {
        // The group goes (waiting for what it counts) after the pool has threads again.
        Parallel::TaskGroup group;
        const testsupport::NoNewThreads none;
        const auto held = std::make_shared<int>(0);
        std::thread::id ranOn;
        bool started = !c.runsHere;
        try {
            started = c.start(group, [held, &ranOn] { ranOn = std::this_thread::get_id(); });
        } catch (const std::exception& error) {
            ADD_FAILURE() << c.name << " threw: " << error.what();
        }
        EXPECT_EQ(started, c.runsHere) << c.name;
        EXPECT_EQ(ranOn, c.runsHere ? std::this_thread::get_id() : std::thread::id()) << c.name;
        EXPECT_EQ(held.use_count(), 1) << c.name << ": what the work held was let go of on return";
        EXPECT_EQ(Parallel::threadsAlive(), 0) << c.name;
    }
}
