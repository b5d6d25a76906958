#pragma once

#include <QObject>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

// Calls handed from any thread to the thread that owns this object (where it was made), run
// there one per turn of its event loop, in the order they came.
//
// Each call goes through a list of this object's under a lock, and the queued event that
// runs it carries nothing: Qt's queue alone would do, but it is built without the thread
// sanitizer, which then takes what a call captured, written on one thread and read on the
// other, for a race.
//
// A call not run when this object goes is destroyed unrun, on its thread; one posted after
// that is destroyed unrun by the poster.
class QueuedCalls : public QObject {
    Q_OBJECT

public:
    explicit QueuedCalls(QObject* parent = nullptr);
    ~QueuedCalls() override;

    // How other threads post: any thread, also after this object has gone.
    class Poster {
    public:
        void operator()(std::function<void()> call) const;

    private:
        friend class QueuedCalls;
        struct Shared;
        std::shared_ptr<Shared> shared_;
    };
    const Poster& poster() const { return poster_; }

private:
    // Runs the call posted first.
    Q_INVOKABLE void runNext();

    Poster poster_;
};
