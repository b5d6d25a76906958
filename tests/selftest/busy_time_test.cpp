// Busy time of the event loop: the bookkeeping on a made-up clock, and real measurements
// of a loop that is kept busy and of one that only waits.
#include "selftest/busy_time.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <optional>

namespace {

using BusyTime::Book;

TEST(BusyBook, CountsTheAwakeStretchesAndTheFirstWait) {
    Book book(10.0);
    book.waitBegins(10.030);  // 30 ms of work, then the first wait
    book.waitEnds(10.100);
    book.waitBegins(10.120);  // 20 ms more
    book.waitBegins(10.125);  // a second report of the same wait changes nothing
    book.waitEnds(10.400);
    book.waitBegins(10.410);  // 10 ms more
    const BusyTime::Result result = book.finish(10.450);
    EXPECT_NEAR(result.busyMs, 60.0, 1e-6);
    EXPECT_NEAR(result.firstFrameMs, 30.0, 1e-6);
}

TEST(BusyBook, AStretchStillOpenAtTheEndCountsUpToTheEnd) {
    Book blocked(5.0);  // never waited: busy for the whole window
    const BusyTime::Result whole = blocked.finish(5.450);
    EXPECT_NEAR(whole.busyMs, 450.0, 1e-6);
    EXPECT_NEAR(whole.firstFrameMs, 450.0, 1e-6);

    Book late(5.0);
    late.waitBegins(5.010);
    late.waitEnds(5.400);  // woke 50 ms before the end and is still at work
    EXPECT_NEAR(late.finish(5.450).busyMs, 60.0, 1e-6);
}

TEST(BusyTimeMeasure, UsesTheWaitsOfGlibsEventLoop) {
    EXPECT_TRUE(BusyTime::fromEventLoopWaits()) << BusyTime::fallbackNote().toStdString();
}

TEST(BusyTimeMeasure, AHundredMillisecondsOfWorkReadsAtLeastNinety) {
    const auto busyWait = [] {
        const double end = BusyTime::now() + 0.100;
        while (BusyTime::now() < end) {
        }
    };
    // Right away, and later in the window from a timer the loop runs.
    EXPECT_GE(BusyTime::measure(0.3, busyWait).busyMs, 90.0);
    EXPECT_GE(BusyTime::measure(0.3, [&busyWait] { QTimer::singleShot(50, busyWait); }).busyMs, 90.0);
}

TEST(BusyTimeMeasure, ALoopThatOnlyWaitsReadsFarBelowItsWindow) {
    const BusyTime::Result result = BusyTime::measure(0.5, [] {});
    EXPECT_LT(result.busyMs, 250.0);  // a loop counted as busy throughout would read 500
    EXPECT_LT(result.firstFrameMs, 500.0);
}

// The harness pumps from inside an event the program's loop handles, as here: a screen the
// change left asked to go later, and must be gone once the pump returns, as it would be
// in the program.
TEST(BusyTimePump, RunsTheDeletesItsCallerAskedFor) {
    QPointer<QObject> left = new QObject;
    std::optional<bool> goneAfterPump;
    QEventLoop program;
    QTimer::singleShot(0, &program, [&] {
        left->deleteLater();
        BusyTime::pump(0.05);
        goneAfterPump = left.isNull();  // looked at before the program's loop turns again
        program.quit();
    });
    program.exec();
    ASSERT_TRUE(goneAfterPump.has_value());
    EXPECT_TRUE(*goneAfterPump);
    delete left;
}

}  // namespace
