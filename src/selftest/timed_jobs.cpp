/*
 * Runs one piece of self-test work as a runner job and waits up to the limit, returning the job's
 * error text, the overrun text after cancelling it, or nothing.
 */
#include "selftest/timed_jobs.h"

#include <memory>

std::optional<QString> TimedJobs::run(const QString& title, std::function<void(const JobContext&)> work) {
    // Shared with the error callback, so the slot stays valid however long the runner keeps that
    // callback.
    auto failure = std::make_shared<std::optional<QString>>();
    const JobRunner::JobId id = runner_.run(
        JobRunner::Spec{title, {}, nullptr}, std::move(work), [] {},
        [failure](const QString& text) { *failure = text; });
    const auto limitMs = std::chrono::duration_cast<std::chrono::milliseconds>(limit_).count();
    if (!runner_.waitFor(id, int(limitMs))) {
        runner_.cancel(id);
        return overrunText();
    }
    return *failure;
}

QString TimedJobs::overrunText() const {
    return QStringLiteral("did not finish within %1 s").arg(qint64(limit_.count()));
}
