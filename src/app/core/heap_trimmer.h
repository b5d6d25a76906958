#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

// Gives memory the allocator keeps back to the system once big things are gone. glibc's
// allocator keeps the pages of freed blocks that lie below blocks still in use (a section's
// screen freed while the catalogue and the next screen stay) and hands them to the next
// allocations of this process only; malloc_trim(0) returns every whole free page of them.
// A trim walks the whole heap, so it runs once the program has been left alone for a moment
// after the last object it waits for was destroyed, never on the way to the next screen.
// Main thread.
class HeapTrimmer : public QObject {
    Q_OBJECT

public:
    // `trim` stands in for malloc_trim(0) in tests.
    explicit HeapTrimmer(std::chrono::milliseconds quiet = std::chrono::milliseconds(1500),
                         std::function<void()> trim = {}, QObject* parent = nullptr);

    // Trims `quiet` after `object` is destroyed (after its deferred deletion, when it was
    // deleted later); another destruction within that time moves the trim after it.
    void trimAfter(QObject* object);
    bool pending() const { return timer_.isActive(); }

    // The trim, for benchmarks that compare with and without it; false where the allocator
    // has none (another C library, a sanitizer's allocator).
    static bool trimNow();

signals:
    // After each trim.
    void trimmed();

private:
    void run();

    std::function<void()> trim_;
    QTimer timer_;
};
