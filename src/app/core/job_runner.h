#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/queued_calls.h"
#include "platform/work.h"

// What a running job's work sees: its stop token and progress callback (as every long
// operation of the domain takes them), and a way to hand partial results to the main
// thread in order.
class JobContext : public Work {
public:
    // Runs `step` on the main thread after every step posted before it; dropped when
    // the job has been cancelled or superseded by then.
    void post(std::function<void()> step) const { post_(std::move(step)); }

private:
    friend class JobRunner;
    std::function<void(std::function<void()>)> post_;
};

// Runs long operations off the main thread as jobs: each has a title, progress and
// cancel, and an optional key. A new job with the key of a running one supersedes it
// (the older is asked to stop and its result is dropped). Work runs on the shared
// pool; results, failures and posted steps are applied on the runner's thread (the
// main thread), never after the runner is gone.
class JobRunner : public QObject {
    Q_OBJECT

public:
    using JobId = quint64;

    struct Spec {
        QString title;  // shown while it runs ("Scanning folder…")
        QString key;    // empty: never superseded
        // Callbacks are dropped when this object is gone (a closed screen, say).
        QPointer<QObject> context;
    };

    struct Info {
        JobId id = 0;
        QString title;
        QString key;
        double progress = 0;
        std::chrono::steady_clock::time_point startedAt;
    };

    explicit JobRunner(QObject* parent = nullptr);
    // Asks every job to stop and waits until their work has returned.
    ~JobRunner() override;

    // Starts `work` on the pool. Its result goes to `apply`, an exception's user-readable
    // text (errorText) to `failed`; neither runs for a cancelled or superseded job. A job the
    // pool has no thread for fails in the same way, having run nothing: `failed` hears what did
    // not start and why (notStarted() is emitted instead when there is no `failed`), later on
    // this thread, as any failure, so the caller's own steps of the start come first.
    template <class Work, class Apply>
    JobId run(Spec spec, Work work, Apply apply, std::function<void(const QString&)> failed = {});

    // Runs on the pool before the work of every job started from now on, given the job's
    // title and stop token. Tests hold work there, as a slow disk or a large input would, to
    // act while it runs; the program sets none.
    using BeforeWork = std::function<void(const QString& title, std::stop_token stop)>;
    void setBeforeWork(BeforeWork hook) { beforeWork_ = std::move(hook); }

    void cancel(JobId id);
    void cancel(const QString& key);
    void cancelAll();
    // Cancels every job and blocks until their work has returned (the program is
    // ending); the callbacks still queued are dropped.
    void stopAll();

    bool busy() const { return !jobs_.empty(); }
    bool isRunning(JobId id) const;
    // Whether a running job's work has returned on the pool: its result (or failure) then
    // waits for, or is being applied on, the runner's thread. For telling where a job that
    // takes too long is.
    bool workReturned(JobId id) const;
    const std::vector<Info>& jobs() const { return jobs_; }

    // Processes events until the job has ended and its callbacks ran, or the time is up;
    // false only then. Once ended, nothing the job's work and callbacks held is left (their
    // captures, the result). For tests and shut-down; screens never wait.
    bool waitFor(JobId id, int timeoutMs = 30000);
    // The same until no job runs, jobs started meanwhile (by a result, a timer) included.
    bool waitForAll(int timeoutMs = 30000);

signals:
    void started(JobRunner::JobId id);
    void progressed(JobRunner::JobId id, double fraction);
    // After the job's callbacks ran, or after it was dropped; what they and the work held is
    // gone by then.
    void finished(JobRunner::JobId id);
    void busyChanged(bool busy);
    // A job without a `failed` callback did not start: what to tell the user, in words.
    void notStarted(const QString& text);

private:
    struct State;
    struct Tracker;
    // The body runs on a pool thread and returns what to do on the main thread.
    using Body = std::function<std::function<void()>(const JobContext&)>;

    JobId start(Spec spec, Body body, std::function<void(const QString&)> failed);
    // On the pool: runs the body and posts what follows to the runner. Everything the job
    // holds is in the arguments, let go of before the runner hears that the job ended.
    static void runJob(const QueuedCalls::Poster& post, JobRunner* runner, JobId id, std::atomic<bool>& returned,
                       const std::function<bool()>& alive, JobContext ctx, Body body,
                       std::function<void(const QString&)> failed);
    void end(JobId id);
    void setProgress(JobId id, double fraction);

    std::vector<Info> jobs_;
    std::vector<std::shared_ptr<State>> states_;
    std::shared_ptr<Tracker> tracker_;
    BeforeWork beforeWork_;
    JobId nextId_ = 1;
    // Results, failures, progress and posted steps, handed from the pool to the runner's
    // thread: a child of the runner, so the events that run them are its child's.
    QueuedCalls* calls_;
};

template <class WorkFn, class Apply>
JobRunner::JobId JobRunner::run(Spec spec, WorkFn work, Apply apply, std::function<void(const QString&)> failed) {
    using Result = std::invoke_result_t<WorkFn&, const JobContext&>;
    Body body = [work = std::move(work),
                 apply = std::move(apply)](const JobContext& ctx) mutable -> std::function<void()> {
        if constexpr (std::is_void_v<Result>) {
            work(ctx);
            return [apply] { apply(); };
        } else {
            auto result = std::make_shared<Result>(work(ctx));
            return [apply, result] { apply(std::move(*result)); };
        }
    };
    return start(std::move(spec), std::move(body), std::move(failed));
}
