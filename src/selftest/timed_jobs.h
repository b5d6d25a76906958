#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <optional>

#include "app/core/job_runner.h"

// The self-test's work off the main thread: each piece runs as a job on the shared pool while
// the main thread turns its event loop (so the steps the job posts run there, in order), and
// each wait has a limit. A job that overruns is asked to stop, what it posts from then on is
// dropped, and the caller reports the overrun and goes on. The destructor waits until the
// work of every job has returned, so nothing runs on after the self-test's objects are gone.
class TimedJobs {
public:
    explicit TimedJobs(std::chrono::seconds limit) : limit_(limit) {}

    std::chrono::seconds limit() const { return limit_; }

    // Runs `work` and waits for it. Absent when it finished; otherwise why not: the text of
    // the exception it threw, or that it did not finish within the limit.
    std::optional<QString> run(const QString& title, std::function<void(const JobContext&)> work);

    // "did not finish within N s".
    QString overrunText() const;

private:
    std::chrono::seconds limit_;
    JobRunner runner_;
};
