// Calls handed from other threads to the thread of a QueuedCalls: run there, in the order they
// came, one per event; the calls not run when it goes are let go of there, unrun, and those
// posted later by the poster.
#include "platform/queued_calls.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Says on which thread it went.
struct GoneOn {
    explicit GoneOn(std::atomic<QThread*>& at) : where(at) {}
    GoneOn(const GoneOn&) = delete;
    GoneOn& operator=(const GoneOn&) = delete;
    ~GoneOn() { where = QThread::currentThread(); }
    std::atomic<QThread*>& where;
};

TEST(QueuedCalls, CallsFromAnotherThreadRunOnItsThreadInTheOrderTheyCame) {
    QueuedCalls calls;
    std::vector<int> ran;
    std::vector<QThread*> ranOn;
    std::thread([post = calls.poster(), &ran, &ranOn] {
        for (int i = 0; i < 100; ++i)
            post([i, &ran, &ranOn] {
                ran.push_back(i);
                ranOn.push_back(QThread::currentThread());
            });
    }).join();
    EXPECT_TRUE(ran.empty()) << "nothing runs before its thread's event loop turns";
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(ran.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(ran[size_t(i)], i);
        EXPECT_EQ(ranOn[size_t(i)], QThread::currentThread());
    }
}

TEST(QueuedCalls, CallsNotRunWhenItGoesAreLetGoOfUnrunThereAndLaterOnesByTheirPoster) {
    auto calls = std::make_unique<QueuedCalls>();
    const QueuedCalls::Poster post = calls->poster();
    bool ran = false;
    std::atomic<QThread*> pendingGoneOn{nullptr}, laterGoneOn{nullptr};
    std::thread([&] { post([&ran, marker = std::make_shared<GoneOn>(pendingGoneOn)] { ran = true; }); }).join();
    EXPECT_EQ(pendingGoneOn.load(), nullptr) << "held while it waits";

    calls.reset();
    EXPECT_EQ(pendingGoneOn.load(), QThread::currentThread());
    std::thread([&] { post([&ran, marker = std::make_shared<GoneOn>(laterGoneOn)] { ran = true; }); }).join();
    EXPECT_NE(laterGoneOn.load(), nullptr);
    EXPECT_NE(laterGoneOn.load(), QThread::currentThread()) << "let go of by the thread that posted it";
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(ran);
}

}  // namespace
