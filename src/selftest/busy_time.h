#pragma once

#include <QString>
#include <functional>
#include <optional>

// How long the main thread is busy after a change of the interface: the time its event
// loop spends awake (handling events, timers, layout and painting) rather than waiting for
// the next event, within a fixed window after the change. The speed check and the
// performance harness both measure this way.
namespace BusyTime {

// What one window measured, in milliseconds.
struct Result {
    double busyMs = 0;
    // From the start until the loop first waited; the whole window when it never did.
    double firstFrameMs = 0;
};

// The bookkeeping of one window, apart from any clock: the loop's waits are reported with
// the seconds (on one monotonic clock) at which they began and ended. The loop counts as
// awake from the start.
class Book {
public:
    explicit Book(double start) : start_(start), lastWake_(start) {}

    void waitBegins(double now);
    void waitEnds(double now);
    // The window ends at `now`: a busy stretch still open counts up to it, so a loop that
    // never waited was busy for the whole window.
    Result finish(double now) const;

private:
    double start_;
    double lastWake_;
    double busy_ = 0;
    std::optional<double> first_;
    bool awake_ = true;
};

// Seconds on the clock every measurement uses (steady).
double now();

// Runs the main event loop for `seconds` (none for 0 or less), and the deletes of objects
// that asked to go later as the program's own loop would: those asked for before the call
// go at its start. Main thread.
void pump(double seconds);

// Whether busy time comes from the event loop's own waits. It does under glib's event loop
// (the one Qt uses on Linux): the measurement wraps the loop's poll call while it lasts.
// Under any other dispatcher it falls back to the main thread's processor time, which
// leaves out time the thread spends blocked, and has no first frame.
bool fromEventLoopWaits();
// The fallback's note for the output: empty when busy time comes from the loop's waits.
QString fallbackNote();

// Measures `change`: runs it, then `settle` (forced layout and painting; may be empty),
// then turns the event loop until `windowSeconds` have passed since the settle ended.
// Main thread, not nested in another measurement.
Result measure(double windowSeconds, const std::function<void()>& change, const std::function<void()>& settle = {});

}  // namespace BusyTime
