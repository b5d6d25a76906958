// Holds a job of the batch sheet where a slow disk or a whole catalogue would hold it.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "app/core/job_runner.h"

namespace batchui {

// Holds the work of the jobs whose title starts with `title` until it is released (or the job
// is stopped); released when it goes, so that no job waits for a test that failed.
class JobGate {
public:
    explicit JobGate(JobRunner& jobs, QString title) : jobs_(jobs), state_(std::make_shared<State>()) {
        jobs_.setBeforeWork([state = state_, title = std::move(title)](const QString& job, std::stop_token stop) {
            if (!job.startsWith(title)) return;
            std::unique_lock lock(state->mutex);
            state->held = true;
            state->changed.wait(lock, [&] { return state->released || stop.stop_requested(); });
            state->held = false;
            state->released = false;  // the next job is held again
        });
    }
    ~JobGate() {
        release();
        jobs_.setBeforeWork({});
    }
    JobGate(const JobGate&) = delete;
    JobGate& operator=(const JobGate&) = delete;

    bool holding() const {
        std::lock_guard lock(state_->mutex);
        return state_->held;
    }
    void release() {
        std::lock_guard lock(state_->mutex);
        state_->released = state_->held;
        state_->changed.notify_all();
    }

private:
    struct State {
        mutable std::mutex mutex;
        std::condition_variable changed;
        bool held = false;
        bool released = false;
    };
    JobRunner& jobs_;
    std::shared_ptr<State> state_;
};

}  // namespace batchui
