/*
 * Runs the audio check and the automatic fixes as jobs, while their state lives in one QObject
 * parented to the application's JobRunner, so screens can come and go without losing a run. For a
 * check, the targets are read on the main thread and passed to a job. Each outcome is posted back
 * and applied to progress, unread counts and the store in song order, and finishCheck then clears
 * the state and announces the result. A fix is planned in a job over a snapshot, then asked about
 * and applied on the main thread. Both hold an ExclusiveRun token for their whole span, and busy()
 * refuses a second start.
 */
#include "ui/health/health_runs.h"

#include <algorithm>
#include <mutex>

#include "app/core/app_context.h"
#include "app/core/app_state.h"
#include "app/core/services.h"
#include "app/core/toast_board.h"
#include "batch/batch_log.h"
#include "checks/autofix/health_fix.h"
#include "checks/isrc/isrc_prefix.h"
#include "model/fmt.h"
#include "store/catalog_store.h"

// The state of one audio check, shared with its job: the run token, the counts so far and
// the stop request (the screen's Stop, or the runner stopping every job at the end).
struct HealthRuns::Check {
    // Moved in at start and kept for as long as the Check lives, which the job and every posted
    // result share.
    CatalogTools::ExclusiveRun token;
    CatalogTools::AudioCheckSummary summary;
    std::stop_source stop;
    // Fixed at start from the number of targets; progress and the closing figures are measured
    // against it.
    size_t total = 0;
    Unread unread;
};

// Looks only among the runner's direct children. The first call makes the object with the runner
// as parent, and later calls find that same object.
HealthRuns& HealthRuns::of(AppContext& app) {
    JobRunner& jobs = app.jobs();
    if (auto* runs = jobs.findChild<HealthRuns*>(QString(), Qt::FindDirectChildrenOnly)) return *runs;
    return *new HealthRuns(app, &jobs);
}

HealthRuns::HealthRuns(AppContext& app, QObject* parent) : QObject(parent), app_(app) {
    // The first noteProgress starts the single-shot timer, and later calls within the 100 ms only
    // overwrite progress_. progressChanged therefore fires at most ten times a second, with the
    // latest values.
    throttle_.setSingleShot(true);
    throttle_.setInterval(100);
    connect(&throttle_, &QTimer::timeout, this, &HealthRuns::progressChanged);
}

QString HealthRuns::progressLabel(const Progress& progress) {
    // done counts songs handed on, and the label names the one being read, hence the +1 capped at
    // the total. Example: done 2 of 12 shows "3 of 12", and done 12 shows "12 of 12".
    const size_t shown = std::min(progress.done + 1, progress.total);
    return QString::number(shown) + QStringLiteral(" of ") + QString::number(progress.total) + QStringLiteral(": ") +
           progress.label;
}

QString HealthRuns::checkMessage(int checked, Unread unread) {
    QString text =
        QStringLiteral("Checked ") + Fmt::count(checked, QStringLiteral("master"), QStringLiteral("masters"));
    // The verb agrees with the count: "has" for 1, "have" otherwise.
    const auto songs = [](auto n, const QString& what) {
        return QStringLiteral(" · ") + Fmt::count(n, QStringLiteral("song"), QStringLiteral("songs")) +
               (n == 1 ? QStringLiteral(" has ") : QStringLiteral(" have ")) + what;
    };
    // A song without a master linked is not said to miss its file on disk: each number is
    // worded for the songs it counts.
    if (unread.unlinked >= 1) text += songs(unread.unlinked, QStringLiteral("no master linked"));
    if (unread.offDisk >= 1) text += songs(unread.offDisk, QStringLiteral("no master file on disk"));
    return text + u'.';
}

void HealthRuns::noteProgress(size_t done, size_t total, const QString& label) {
    // Keeps only the newest values; the timer decides when listeners hear of them.
    progress_ = {done, total, label};
    if (!throttle_.isActive()) throttle_.start();
}

// True only between a stop request and finishCheck dropping check_.
bool HealthRuns::stopping() const { return check_ && check_->stop.stop_requested(); }

void HealthRuns::stopCheck() {
    // Only raises the flag: the job sees it through its token, and finishCheck runs once the job
    // returns.
    if (check_) check_->stop.request_stop();
}

void HealthRuns::startCheck(const std::vector<Song>& songs, CatalogTools::AudioCheckOptions options) {
    CatalogStore& store = app_.store();
    // busy() covers both runs of this object, and the token covers other exclusive work such as
    // batches.
    if (busy()) return;
    auto token = CatalogTools::ExclusiveRun::tryStart(QStringLiteral("The audio check"));
    if (!token) return app_.toasts().notify(CatalogTools::ExclusiveRun::busyMessage());

    // The targets and their masters are read from the catalogue here; only the files are
    // read off the main thread.
    auto targets = std::make_shared<const std::vector<CatalogTools::AudioCheckTarget>>(
        CatalogTools::audioCheckTargets(store, songs, options));
    // The total is fixed here; an empty target list gives a total of 0 and an empty first label.
    check_ = std::make_shared<Check>(Check{std::move(*token), {}, {}, targets->size(), {}});
    progress_ = {0, targets->size(), targets->empty() ? QString() : targets->front().title};
    emit busyChanged();
    emit progressChanged();

    // A local copy is captured, so the job and posted results keep the Check alive after
    // finishCheck moves check_ out.
    const std::shared_ptr<Check> check = check_;
    const bool loudness = options.loudness;
    app_.jobs().run(
        JobRunner::Spec{QStringLiteral("Checking masters…"), QStringLiteral("audio-check"), this},
        [this, check, targets, loudness](const JobContext& job) {
            // The runner's own stop (the program ending) stops the check too.
            std::stop_callback forward(job.stop, [check] { check->stop.request_stop(); });
            // Carries the check's own stop token, which is fed both by the screen's Stop and by
            // the runner through the callback registered above.
            const Work work{check->stop.get_token(), {}};
            CatalogTools::checkAudio(
                *targets, loudness, work, [&](size_t index, CatalogTools::AudioCheckOutcome&& outcome) {
                    // The outcome is moved into a shared pointer so the posted function can be
                    // copied while carrying it.
                    auto done = std::make_shared<CatalogTools::AudioCheckOutcome>(std::move(outcome));
                    job.post([this, check, targets, index, done] {
                        // Results are handed on in song order: the song read now, the one
                        // the run waits for, is the next.
                        const size_t next = index + 1;
                        noteProgress(next, check->total,
                                     next < targets->size() ? (*targets)[next].title : QStringLiteral("Done"));
                        // An outcome with no check result was not read: it counts as off disk when
                        // a master path is linked, and as unlinked otherwise.
                        if (!done->check)
                            ++((*targets)[index].masterPath ? check->unread.offDisk : check->unread.unlinked);
                        // Store writes happen here, on the main thread, under the held token.
                        CatalogTools::applyAudioCheck(check->token, app_.store(), *done, check->summary);
                    });
                });
        },
        [this] { finishCheck(); },
        [this](const QString& error) {
            // The error after the check's own notice, which would take its place.
            finishCheck();
            app_.toasts().showError(error);
        });
}

void HealthRuns::finishCheck() {
    // Moving check_ out makes checking() false before any signal, and makes a second call a no-op.
    // Progress is forced to total of total, because the stopped timer may have dropped the last
    // update.
    const std::shared_ptr<Check> check = std::move(check_);
    if (!check) return;
    throttle_.stop();
    progress_ = {check->total, check->total, QStringLiteral("Done")};
    emit progressChanged();
    app_.toasts().notify(checkMessage(check->summary.checked, check->unread));
    emit busyChanged();
    emit checkFinished();
}

void HealthRuns::runFix(HealthAutoFix fix, const std::vector<Song>& songs) {
    CatalogStore& store = app_.store();
    if (busy()) return;
    // Re-checking files runs at once on the main thread, with no token, no job and no busy state.
    if (fix == HealthAutoFix::recheckFiles) {
        HealthGuide::recheckFiles(store, app_.toasts());
        store.health().warm();
        return;
    }
    auto token = CatalogTools::ExclusiveRun::tryStart(QStringLiteral("A health fix"));
    if (!token) return app_.toasts().notify(CatalogTools::ExclusiveRun::busyMessage());
    // The ISRC prefix is read on the main thread before the job; every other fix gets an empty
    // prefix.
    const QString prefix = fix == HealthAutoFix::assignISRC ? CatalogTools::isrcPrefix() : QString();
    // The token goes into a shared pointer so the copyable finishing callback can keep it, still
    // held while applyFix uses it.
    auto held = std::make_shared<CatalogTools::ExclusiveRun>(std::move(*token));
    fixing_ = true;
    emit busyChanged();
    // Run at the end of both the success and the error path, so start buttons stay disabled while
    // dialogs are open.
    const auto settle = [this] {
        fixing_ = false;
        emit busyChanged();
    };
    // The job plans against this fixed snapshot while the store may go on changing.
    const CatalogSnapshotPtr snapshot = store.snapshot();
    app_.jobs().run(
        JobRunner::Spec{QStringLiteral("Preparing the fix…"), QStringLiteral("health-fix"), this},
        [snapshot, songs, fix, prefix](const JobContext& job) {
            return HealthGuide::planFix(fix, songs, *snapshot, prefix, job);
        },
        [this, held, settle](HealthGuide::FixPlan plan) {
            CatalogStore& store = app_.store();
            Services& services = app_.services();
            // Four outcomes: a stop that offers the catalogue preferences, a plain stop notice,
            // nothing to change (a notice naming the plan's problems, or the nothing-to-fill
            // text), or a confirmation followed by the apply. Declining changes nothing.
            if (plan.stop && plan.stop->offersCatalogPreferences) {
                if (services.confirm(Alert{plan.stop->message, plan.stop->informative,
                                           QStringLiteral("Open Preferences\u2026"), QStringLiteral("Not Now"),
                                           Alert::Style::information}))
                    app_.state().openCatalogPreferences();
            } else if (plan.stop) {
                services.confirm(Alert{plan.stop->message, plan.stop->informative, QStringLiteral("OK"), QString(),
                                       Alert::Style::information});
            } else if (plan.changes.empty()) {
                app_.toasts().notify(plan.problems.isEmpty() ? HealthGuide::nothingToFill() : plan.problems.join(u' '));
            } else {
                const HealthGuide::FixAlert question = HealthGuide::confirmation(plan);
                if (services.confirm(Alert{question.message, question.informative, QStringLiteral("Apply")}))
                    HealthGuide::applyFix(*held, store, app_.toasts(), BatchLog::inDataFolder(store.folder()), plan);
            }
            settle();
        },
        [this, settle](const QString& error) {
            app_.toasts().showError(error);
            settle();
        });
}
