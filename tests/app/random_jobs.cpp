// RandomActor and the program's jobs: waiting for them as the program's own loop does, acting
// while they run, their work held at the gate while the user goes on, and Copyright Prep's
// plans landed after an action's first input.
#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <chrono>

#include "action_log.h"
#include "app/core/app_context.h"
#include "app/core/app_state.h"
#include "app/core/job_runner.h"
#include "app/main_window.h"
#include "layout_faults.h"
#include "random_actor.h"
#include "store/catalog_store.h"
#include "store/health_cache.h"
#include "support/before_job_result.h"
#include "ui/registration/prep_session.h"
#include "ui/registration/registration_screen.h"

namespace {

bool isPlan(const JobRunner::Info& job) { return heldJobOf(job.title) == HeldJob::plan; }

}  // namespace

void RandomActor::watchJobs() {
    // A program that waited for held work with its event loop stopped would wait this long,
    // then be named; the actor itself lets work go long before.
    gate_ = std::make_shared<JobGate>(std::chrono::milliseconds(options_.jobLimitMs));
    JobRunner& jobs = app_.jobs();
    jobs.setBeforeWork([gate = gate_](const QString& title, std::stop_token stop) { gate->pass(title, stop); });
    QObject::connect(&jobs, &JobRunner::started, &watchdog_, [this, &jobs](JobRunner::JobId id) {
        for (const JobRunner::Info& job : jobs.jobs())
            if (job.id == id) coverage_.started(job.title);
    });
}

// ---- Waiting ---------------------------------------------------------------------------

void RandomActor::settle() {
    letJobsGo(true);
    JobRunner& jobs = app_.jobs();
    const HealthCache& health = app_.store().health();
    // A job's result may start the next one (a plan after a pick): waited for in turn.
    for (int round = 0; round < 50; ++round) {
        // Posted events, zero timers, layouts and deletes, as a user's event loop runs them.
        for (int turn = 0; turn < 3; ++turn) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        if (jobs.busy()) {
            ActionLog::note(QStringLiteral("    … waiting for ") + jobTitles(jobs, false));
            if (!jobs.waitForAll(options_.jobLimitMs)) {
                // The jobs running now, not those waited for: a job's result may have started
                // the one that hangs.
                faults_
                    << QStringLiteral("jobs still running %1 s after the action: ").arg(options_.jobLimitMs / 1000) +
                           jobTitles(jobs, true);
                return;
            }
        } else if (!health.ready()) {
            // The catalogue's health is worked out again on the pool after a change; the
            // screens show it when it comes, so it is waited for as a job is.
            health.warm();
            if (!QTest::qWaitFor([&] { return health.ready() || jobs.busy(); }, options_.jobLimitMs)) {
                faults_ << QStringLiteral("the catalogue's health still not worked out %1 s after the action")
                               .arg(options_.jobLimitMs / 1000);
                return;
            }
        } else {
            return;
        }
    }
}

QString RandomActor::jobTitles(const JobRunner& jobs, bool whereEach) {
    const auto now = std::chrono::steady_clock::now();
    QStringList titles;
    for (const JobRunner::Info& job : jobs.jobs()) {
        QString title = QStringLiteral("“") + job.title + QStringLiteral("”");
        if (whereEach) {
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - job.startedAt).count();
            title += QStringLiteral(" (started %1 s ago; ").arg(seconds) +
                     (jobs.workReturned(job.id) ? QStringLiteral("its work has returned, its result not yet applied)")
                                                : QStringLiteral("its work still runs)"));
        }
        titles << title;
    }
    return titles.join(QStringLiteral(", "));
}

QStringList RandomActor::heldJobsUnderWay() const {
    const JobRunner& jobs = app_.jobs();
    QStringList kinds;
    for (const JobRunner::Info& job : jobs.jobs())
        if (const std::optional<HeldJob> held = heldJobOf(job.title); held && !jobs.workReturned(job.id))
            kinds << heldJobName(*held);
    kinds.removeDuplicates();
    return kinds;
}

bool RandomActor::holdsWork() const { return gate_->holdsAnyButPlans() || gate_->waiting(HeldJob::plan) > 0; }

// ---- Acting while jobs run -------------------------------------------------------------

bool RandomActor::keepHolding(bool errandLeaves) {
    if (gate_->overstayed() > 0)
        faults_ << QStringLiteral(
                       "a job's work was held %1 s at the gate: the program waited for it with its event "
                       "loop stopped")
                       .arg(options_.jobLimitMs / 1000);
    const bool stopped = std::exchange(stopPressed_, false);
    // A user on an errand in Copyright Prep waits for the plans its next steps need.
    const bool waitsForPlans = errandWaitsForPlans() && !gate_->holdsAnyButPlans() && !errandLeaves;
    // Drawn only when there is work to hold, from the stream of when not to wait.
    if (!holdsWork() || stopped || heldActions_ >= options_.holdMost || waitsForPlans ||
        !(std::bernoulli_distribution(options_.keepHolding)(restlessRandom_) || errandLeaves)) {
        heldActions_ = 0;
        return false;
    }
    ++heldActions_;
    return true;
}

void RandomActor::leaveJobsRunning() {
    ActionLog::note(QStringLiteral("    … the next action goes in while these run: ") + jobTitles(app_.jobs(), true));
    restless_ = true;
}

bool RandomActor::actWhileJobsRun(QWidget& top) {
    // Drawn from the stream of when not to wait, so the other draws keep their course.
    // Most often nothing in particular: the action picks among the controls at hand.
    const int roll = std::uniform_int_distribution<int>(0, 9)(restlessRandom_);
    const bool inMain = &top == &window_;
    const bool inSheet = !inMain && !qobject_cast<QMenu*>(&top);
    const QString kind = roll == 0              ? QStringLiteral("Stop")
                         : inSheet && roll <= 2 ? QStringLiteral("sheet closed")
                         : inMain && roll == 1  ? QStringLiteral("section switch")
                         : inMain && roll == 2  ? QStringLiteral("zoom step")
                         : inMain && roll == 3  ? QStringLiteral("resize")
                                                : QString();
    // Its gestures are counted as of its kind.
    gestureKind_ = kind;
    const bool whole = [&] {
        if (kind == QLatin1String("Stop")) {
            QWidget* stop = stopButton(top);
            if (!stop) return false;
            pressButton(*stop);
            return true;
        }
        if (kind == QLatin1String("sheet closed")) {
            // Escape to the sheet in front, or its title bar's close button.
            if (std::bernoulli_distribution(0.5)(restlessRandom_)) {
                QWidget* focus = QApplication::focusWidget();
                QWidget& receiver = focus && focus->window() == &top ? *focus : top;
                announce(QStringLiteral("key Escape to ") + LayoutFaults::describe(receiver));
                key(receiver, Qt::Key_Escape);
            } else {
                announce(QStringLiteral("close ") + LayoutFaults::describe(top));
                dispatch([&] { top.close(); });
            }
            return true;
        }
        if (kind == QLatin1String("section switch")) {
            const auto other =
                AppSection(std::uniform_int_distribution<int>(0, int(kAllAppSections.size()) - 1)(restlessRandom_));
            if (other == app_.state().section()) return false;
            switchTo(other);
            return true;
        }
        if (kind == QLatin1String("zoom step")) stepZoom(restlessRandom_);
        if (kind == QLatin1String("resize")) resize(restlessRandom_);
        return false;
    }();
    gestureKind_.clear();
    return whole;
}

QWidget* RandomActor::stopButton(QWidget& top) const {
    for (const RandomControl& control : RandomControls::of(top))
        if (stops(*control.widget)) return control.widget;
    return nullptr;
}

void RandomActor::pressButton(QWidget& button) {
    // A stop is counted as one, whichever way it came.
    const bool stop = stops(button);
    if (stop) {
        gestureKind_ = QStringLiteral("Stop");
        stopPressed_ = true;
    }
    announce(QStringLiteral("click ") + LayoutFaults::describe(button));
    coverage_.pressed(RandomControls::name(button));
    click(button, button.rect().center(), Press::once);
    if (stop) gestureKind_.clear();
}

bool RandomActor::stops(const QWidget& control) {
    const auto* button = qobject_cast<const QAbstractButton*>(&control);
    return button && (button->text() == QStringLiteral("Stop") || button->text() == QStringLiteral("Cancel"));
}

// ---- The gate --------------------------------------------------------------------------

void RandomActor::holdJobs() { gate_->close(); }

void RandomActor::letJobsGo(bool plans) { gate_->letGo(plans); }

// ---- Copyright Prep's plans ------------------------------------------------------------

void RandomActor::landPlans(QWidget& top) {
    // A zoom key reaches the main window only when it is in front.
    const bool zoom = &top == &window_;
    testsupport::BeforeJobResult landing(app_.jobs(), isPlan, [this, zoom] {
        if (!zoom) return;
        // Its events are handled now; what they post (the layout at the new zoom) waits
        // behind the plan, which is applied next in this turn.
        gestureKind_ = QStringLiteral("zoom step as a plan lands");
        insideATurn_ = true;
        stepZoom(restlessRandom_, true);
        insideATurn_ = false;
        gestureKind_.clear();
    });
    letJobsGo(true);
    if (!QTest::qWaitFor([&] { return !planPending(); }, options_.jobLimitMs))
        faults_ << QStringLiteral("Copyright Prep's plan still being made %1 s after it was let go")
                       .arg(options_.jobLimitMs / 1000);
    // What the plan's arrival posted, as the next turns run it.
    for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
}

void RandomActor::waitForPicks() {
    const auto picking = [this] {
        for (RegistrationScreen* screen : window_.findChildren<RegistrationScreen*>())
            if (screen->session().picking()) return true;
        return false;
    };
    if (!picking()) return;
    if (!QTest::qWaitFor([&] { return !picking(); }, options_.jobLimitMs)) {
        faults_ << QStringLiteral("Copyright Prep's songs still being picked %1 s after the action")
                       .arg(options_.jobLimitMs / 1000);
        return;
    }
    // The plan they lead to starts at the next turn.
    for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
}

bool RandomActor::planPending() const {
    for (RegistrationScreen* screen : window_.findChildren<RegistrationScreen*>())
        if (screen->session().planning()) return true;
    return false;
}
