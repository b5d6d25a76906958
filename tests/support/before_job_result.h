#pragma once

#include <QEvent>
#include <QObject>
#include <functional>
#include <utility>

#include "app/core/job_runner.h"
#include "platform/queued_calls.h"

namespace testsupport {

// Does something once, on the runner's thread, in the turn that applies a job's result and
// just before it is applied: what a user's key or click handled in that same turn does
// before the result lands (what it lays out or posts then waits behind the result).
//
// The runner hands what a job's work returned to its own thread as a queued call to its
// queued calls (a child of it), after marking the work returned. So the first queued call
// delivered there once the chosen job's work has returned is its result, or one handed over
// before it (another job's progress or result): either way `step` runs before the result is
// applied. Nothing here waits: the turn comes when the test's or the program's event loop
// runs it.
class BeforeJobResult : public QObject {
public:
    // `chosen` names the job among those running (by its title, say).
    BeforeJobResult(JobRunner& jobs, std::function<bool(const JobRunner::Info&)> chosen, std::function<void()> step)
        : jobs_(jobs),
          calls_(jobs.findChild<QueuedCalls*>(QString(), Qt::FindDirectChildrenOnly)),
          chosen_(std::move(chosen)),
          step_(std::move(step)) {
        calls_->installEventFilter(this);
    }
    ~BeforeJobResult() override { calls_->removeEventFilter(this); }
    BeforeJobResult(const BeforeJobResult&) = delete;
    BeforeJobResult& operator=(const BeforeJobResult&) = delete;

    // Whether `step` has run.
    bool ran() const { return ran_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!ran_ && watched == calls_ && event->type() == QEvent::MetaCall && chosenReturned()) {
            ran_ = true;
            step_();
        }
        return false;
    }

private:
    bool chosenReturned() const {
        for (const JobRunner::Info& job : jobs_.jobs())
            if (chosen_(job) && jobs_.workReturned(job.id)) return true;
        return false;
    }

    JobRunner& jobs_;
    QueuedCalls* calls_;
    std::function<bool(const JobRunner::Info&)> chosen_;
    std::function<void()> step_;
    bool ran_ = false;
};

}  // namespace testsupport
