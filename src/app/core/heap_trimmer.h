#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

#include "platform/parallel.h"
#include "platform/queued_calls.h"

// Gives memory the allocator keeps back to the system once big things are gone. glibc's
// allocator keeps the pages of freed blocks that lie below blocks still in use (a section's
// screen freed while the catalogue and the next screen stay) and hands them to the next
// allocations of this process only; malloc_trim(0) returns every whole free page of them.
// At 100,000 songs a trim takes a good part of a second (the kernel frees hundreds of
// megabytes of pages), so it runs on the pool, never on the way to the next screen: once
// the last object it waits for has been destroyed and the user has left the program alone
// (no key, click, wheel turn or pointer move) for a moment. The main thread can still wait
// for the allocator while a trim holds it, so the trim keeps out of the user's way.
// Used from the main thread.
class HeapTrimmer : public QObject {
    Q_OBJECT

public:
    // `trim` stands in for malloc_trim(0) in tests; it runs on a pool thread.
    explicit HeapTrimmer(std::chrono::milliseconds quiet = std::chrono::milliseconds(1500),
                         std::function<void()> trim = {}, QObject* parent = nullptr);
    // Waits for a trim that is running.
    ~HeapTrimmer() override;

    // Trims `quiet` after `object` is destroyed (after its deferred deletion, when it was
    // deleted later); another destruction or the user's input within that time moves the
    // trim after it.
    void trimAfter(QObject* object);
    // Whether a trim waits for its moment or runs.
    bool pending() const { return timer_.isActive() || running_; }
    // How long a waiting trim still waits.
    std::chrono::milliseconds untilTrim() const { return timer_.remainingTimeAsDuration(); }
    // What a trim does from now on (a benchmark compares with doing nothing).
    void setTrim(std::function<void()> trim) { trim_ = std::move(trim); }

    // The trim itself; false where the allocator has none (another C library, a
    // sanitizer's allocator). Any thread.
    static bool trimNow();

signals:
    // On the main thread after each trim.
    void trimmed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void wait();
    void start();
    void finish();

    std::function<void()> trim_;
    QTimer timer_;
    bool running_ = false;
    bool again_ = false;     // asked for while running: once more after it
    bool watching_ = false;  // the user's input, while a trim waits
    QueuedCalls calls_;      // the trim's end, handed back from the pool; goes after the trim
    Parallel::TaskGroup work_;
};
