// A step handed to another thread and waited for: it runs once and the wait says so; dropped
// by the other side, or given up on by a stop before it began, it never runs and the wait
// ends all the same.
#include "platform/handed_step.h"

#include <gtest/gtest.h>

#include <functional>
#include <latch>
#include <stop_token>
#include <thread>

namespace {

TEST(HandedStep, ARunStepIsWaitedFor) {
    int runs = 0;
    std::jthread other;
    const bool ran = HandedStep::runAndWait(
        [&](std::function<void()> step) { other = std::jthread([step = std::move(step)] { step(); }); },
        [&] { ++runs; }, {});
    EXPECT_TRUE(ran);
    EXPECT_EQ(runs, 1);
}

TEST(HandedStep, ADroppedStepEndsTheWaitAndNeverRuns) {
    int runs = 0;
    std::jthread other;
    const bool ran = HandedStep::runAndWait(
        [&](std::function<void()> step) {
            // The other side goes away: the step is destroyed unrun, on its thread.
            other = std::jthread([step = std::move(step)]() mutable { step = nullptr; });
        },
        [&] { ++runs; }, {});
    EXPECT_FALSE(ran);
    EXPECT_EQ(runs, 0);
}

TEST(HandedStep, AStopBeforeTheStepBeganGivesItUp) {
    int runs = 0;
    std::function<void()> queued;
    std::stop_source stop;
    std::latch handedOver(1);
    std::jthread stopper([&] {
        handedOver.wait();
        stop.request_stop();
    });
    const bool ran = HandedStep::runAndWait(
        [&](std::function<void()> step) {
            queued = std::move(step);  // still in the other thread's queue
            handedOver.count_down();
        },
        [&] { ++runs; }, stop.get_token());
    EXPECT_FALSE(ran);
    queued();  // its turn comes after all
    EXPECT_EQ(runs, 0);
}

}  // namespace
