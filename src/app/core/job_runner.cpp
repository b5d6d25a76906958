#include "app/core/job_runner.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/error.h"
#include "platform/parallel.h"
#include "platform/thread_start_error.h"

// One job as the worker and the runner share it.
struct JobRunner::State {
    JobId id = 0;
    QString key;
    QPointer<QObject> context;
    std::stop_source stop;
    std::atomic<std::int64_t> lastProgressAt{0};  // steady clock, milliseconds
    std::atomic<bool> returned{false};            // the body has returned on the pool
};

// Counts work still running on the pool, so the runner can wait for it when it goes.
struct JobRunner::Tracker {
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;
};

namespace {

std::int64_t steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

constexpr std::int64_t progressIntervalMs = 50;

// A job's title as it follows "Couldn't start": "Writing tags…" gives "writing tags".
QString unstartedWork(QString title) {
    while (title.endsWith(u'…') || title.endsWith(u'.')) title.chop(1);
    title = title.trimmed();
    if (title.isEmpty()) return QStringLiteral("the work in the background");
    // A name or a code at the start keeps its capitals ("ISRC codes").
    if (title.size() < 2 || !title[1].isUpper()) title[0] = title[0].toLower();
    return title;
}

}  // namespace

JobRunner::JobRunner(QObject* parent)
    : QObject(parent), tracker_(std::make_shared<Tracker>()), calls_(new QueuedCalls(this)) {}

JobRunner::~JobRunner() { stopAll(); }

void JobRunner::stopAll() {
    cancelAll();
    std::unique_lock lock(tracker_->mutex);
    tracker_->idle.wait(lock, [&] { return tracker_->running == 0; });
}

JobRunner::JobId JobRunner::start(Spec spec, Body body, std::function<void(const QString&)> failed) {
    if (!spec.key.isEmpty()) cancel(spec.key);
    auto state = std::make_shared<State>();
    state->id = nextId_++;
    state->key = spec.key;
    state->context = spec.context;
    const bool wasBusy = busy();
    states_.push_back(state);
    jobs_.push_back(Info{state->id, spec.title, spec.key, 0, std::chrono::steady_clock::now()});

    JobRunner* runner = this;  // the calls posted to it run only while it is there
    const QueuedCalls::Poster& post = calls_->poster();
    // Drops a callback when the job no longer counts or its context is gone.
    const bool guarded = !spec.context.isNull();
    auto alive = [state, guarded] { return !state->stop.stop_requested() && (!guarded || state->context); };

    JobContext ctx;
    ctx.stop = state->stop.get_token();
    ctx.progress = [post, runner, state](double fraction) {
        const std::int64_t now = steadyMs();
        std::int64_t last = state->lastProgressAt.load();
        if (fraction < 1 && now - last < progressIntervalMs) return;
        if (!state->lastProgressAt.compare_exchange_strong(last, now)) return;
        post([runner, id = state->id, fraction] { runner->setProgress(id, fraction); });
    };
    ctx.post_ = [post, alive](std::function<void()> step) {
        post([alive, step = std::move(step)] {
            if (alive()) step();
        });
    };

    const auto workEnded = [](Tracker& tracker) {
        std::lock_guard lock(tracker.mutex);
        if (--tracker.running == 0) tracker.idle.notify_all();
    };
    {
        std::lock_guard lock(tracker_->mutex);
        ++tracker_->running;
    }
    // Kept here for a refusal, which lets go of the work and all the pool was handed.
    std::function<void(const QString&)> failedToStart = failed;
    try {
        Parallel::detach([post, runner, state, alive, tracker = tracker_, workEnded, ctx = std::move(ctx),
                          body = std::move(body), failed = std::move(failed), before = beforeWork_,
                          title = spec.title]() mutable {
            if (before) std::exchange(before, nullptr)(title, ctx.stop);
            runJob(post, runner, state->id, state->returned, alive, std::exchange(ctx, {}),
                   std::exchange(body, nullptr), std::exchange(failed, nullptr));
            // Only now, with what the job held let go of: the runner may go once it hears this.
            workEnded(*tracker);
        });
    } catch (const ThreadStartError& refusal) {
        // Never started, nothing to wait for: it ends as a job whose work failed before it
        // changed anything, its failure told on this thread after the caller's own steps.
        workEnded(*tracker_);
        state->returned = true;
        post([runner, id = state->id, alive, failed = std::move(failedToStart),
              text = refusal.textFor(unstartedWork(spec.title))]() mutable {
            if (alive()) {
                if (failed)
                    failed(text);
                else
                    emit runner->notStarted(text);
            }
            failed = nullptr;
            runner->end(id);
        });
    }

    emit started(state->id);
    if (!wasBusy) emit busyChanged(true);
    return state->id;
}

void JobRunner::runJob(const QueuedCalls::Poster& post, JobRunner* runner, JobId id, std::atomic<bool>& returned,
                       const std::function<bool()>& alive, JobContext ctx, Body body,
                       std::function<void(const QString&)> failed) {
    std::function<void()> finish;
    try {
        std::function<void()> apply = body(ctx);
        finish = [alive, apply = std::move(apply)] {
            if (alive()) apply();
        };
    } catch (const std::exception& error) {
        finish = [alive, failed, text = errorText(error)] {
            if (failed && alive()) failed(text);
        };
    } catch (...) {
        finish = [alive, failed] {
            if (failed && alive()) failed(QStringLiteral("An unexpected error occurred."));
        };
    }
    // What the work held goes here, before the runner can hear that the job ended: whoever
    // waits for the job may let go of what the work used as soon as it hears.
    body = nullptr;
    ctx = JobContext();
    failed = nullptr;
    returned = true;
    post([runner, id, finish = std::move(finish)]() mutable {
        finish();
        // The result and what the callbacks held go before the job is said to have ended.
        finish = nullptr;
        runner->end(id);
    });
}

void JobRunner::end(JobId id) {
    for (size_t i = 0; i < jobs_.size(); ++i) {
        if (jobs_[i].id != id) continue;
        jobs_.erase(jobs_.begin() + qsizetype(i));
        states_.erase(states_.begin() + qsizetype(i));
        emit finished(id);
        if (jobs_.empty()) emit busyChanged(false);
        return;
    }
}

void JobRunner::setProgress(JobId id, double fraction) {
    for (Info& info : jobs_) {
        if (info.id != id) continue;
        info.progress = fraction;
        emit progressed(id, fraction);
        return;
    }
}

void JobRunner::cancel(JobId id) {
    for (const auto& state : states_)
        if (state->id == id) state->stop.request_stop();
}

void JobRunner::cancel(const QString& key) {
    for (const auto& state : states_)
        if (state->key == key) state->stop.request_stop();
}

void JobRunner::cancelAll() {
    for (const auto& state : states_) state->stop.request_stop();
}

bool JobRunner::isRunning(JobId id) const {
    for (const Info& info : jobs_)
        if (info.id == id) return true;
    return false;
}

bool JobRunner::workReturned(JobId id) const {
    for (const auto& state : states_)
        if (state->id == id) return state->returned;
    return false;
}

namespace {

// Runs a local event loop until `done()` holds or the time is up. The loop is left when a job
// ends with `done()` holding, but the events of that same turn are still delivered before it
// returns, and one of them may start a job again: then it is waited for in another loop.
bool spinUntil(JobRunner* runner, const std::function<bool()>& done, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(runner, &JobRunner::finished, &loop, [&] {
            if (done()) loop.quit();
        });
        if (!deadline.isForever()) timer.start(int(std::max<qint64>(1, deadline.remainingTime())));
        // Below zero: this thread's event loops are being left for good (the program quits).
        if (loop.exec() < 0) return done();
    }
    return true;
}

}  // namespace

bool JobRunner::waitFor(JobId id, int timeoutMs) {
    return spinUntil(
        this, [this, id] { return !isRunning(id); }, timeoutMs);
}

bool JobRunner::waitForAll(int timeoutMs) {
    return spinUntil(
        this, [this] { return !busy(); }, timeoutMs);
}
