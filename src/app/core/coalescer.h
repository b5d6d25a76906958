#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

// Runs a piece of work at most once per turn of the event loop, however often it is
// asked for: figures derived from the catalogue (badges, the status bar, tiles) are
// recomputed once after a burst of store notices, never inside paintEvent.
//
//     Coalescer refresh_{[this] { recount(); }};
//     connect(&store, &CatalogStore::changed, this, [this] { refresh_.request(); });
class Coalescer : public QObject {
    Q_OBJECT

public:
    explicit Coalescer(std::function<void()> work, QObject* parent = nullptr);

    // Schedules the work for the next turn of the event loop, unless it already is.
    void request();
    bool pending() const { return timer_.isActive(); }
    // Runs waiting work now (tests, and callers that need the result at once).
    void flush();

private:
    std::function<void()> work_;
    QTimer timer_;
};
