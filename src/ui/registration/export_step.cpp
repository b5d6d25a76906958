/*
 * Step widget that either exports the session's plan as a prepared folder or saves the title list
 * CSV alone. A running export is a PrepExportTask found among the session's jobs, so rebuilding
 * the step picks up an export started earlier. attach() connects the task's progress and finish
 * signals to follow(). follow() sets the button texts, the enabled states and the progress row
 * from the plan and task_. task_ is a QPointer, so it also reads as null once the task object is
 * destroyed.
 */
#include "ui/registration/export_step.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "model/fmt.h"
#include "registration/registration_planner.h"
#include "ui/kit/buttons.h"
#include "ui/kit/flow_layout.h"
#include "ui/registration/prep_export_task.h"
#include "ui/registration/prep_session.h"
#include "ui/registration/prep_widgets.h"

using prep::TextLabel;
using prep::Tone;

namespace {

// The export button shows the first title while idle and the second while a task is attached.
const QString kExportTitle = QStringLiteral("Export Deposit Files & Worksheets…");
const QString kExportingTitle = QStringLiteral("Exporting…");

const QString kExplanation = QStringLiteral(
    "The folder holds one sub-folder per application with the deposit copies (GRAM: track number + title with no "
    "spaces or punctuation, e.g. 02lanternwalk.mp3; GRUW: the exact title), a Worksheet.csv with every eCO field, "
    "“00 START HERE - Checklist.txt” and a Registration Plan PDF. Files that are not an accepted type (or over 500 MB) "
    "are converted on the copy.");

}  // namespace

ExportStep::ExportStep(PrepSession& session, PrepHost host, QWidget* parent)
    : QWidget(parent),
      session_(session),
      host_(std::move(host)),
      export_(NeonButton::make(kExportTitle, true, QStringLiteral("folder.badge.plus"))),
      titleList_(NeonButton::make(QStringLiteral("Title List CSV…"), false, QStringLiteral("tablecells"))),
      progressRow_(new QWidget),
      progressLabel_(new TextLabel({}, {.size = 11})),
      track_(new prep::ProgressTrack),
      stop_(NeonButton::make(QStringLiteral("Stop"), false, QStringLiteral("stop.fill"))),
      column_(new QVBoxLayout(this)),
      themed_(this, [this] { applyMetrics(); }) {
    column_->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QWidget;
    auto* flow = new FlowLayout(buttons);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(export_);
    flow->addWidget(titleList_);

    auto* progress = new QVBoxLayout;
    progress->setContentsMargins(0, 0, 0, 0);
    progress->addWidget(progressLabel_);
    progress->addWidget(track_);
    auto* row = new QHBoxLayout(progressRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->addLayout(progress, 1);
    row->addWidget(stop_, 0, Qt::AlignVCenter);
    // Stays hidden until follow() sees a task.
    progressRow_->hide();

    column_->addWidget(buttons);
    column_->addWidget(progressRow_);
    column_->addWidget(new TextLabel(kExplanation, {.size = 11, .tone = Tone::text2}));

    connect(export_, &QAbstractButton::clicked, this, &ExportStep::exportAll);
    connect(titleList_, &QAbstractButton::clicked, this, &ExportStep::saveTitleList);
    // Stop disables itself after one press. Only attach() enables it again, and only for a task
    // that is not already stopping.
    connect(stop_, &QAbstractButton::clicked, this, [this] {
        if (task_) task_->stop();
        stop_->setEnabled(false);
    });
    // An emptied or refilled plan changes what the buttons allow, so follow() runs on each plan
    // change.
    connect(&session_, &PrepSession::planChanged, this, &ExportStep::follow);
    applyMetrics();
    // An export started on an earlier visit to the screen goes on showing here.
    if (PrepExportTask* running = PrepExportTask::running(session_.jobs())) attach(running);
    // Runs after any attach() so that a task found running shows its progress at once.
    follow();
}

void ExportStep::exportAll() {
    // The button is already disabled in both cases; this also guards calls made while the disabled
    // state is out of date.
    if (session_.plan().batches.empty() || task_) return;
    const std::optional<QString> folder = host_.chooseFolder(
        QStringLiteral("Choose where to create the “Copyright Prep” folder (deposit copies are copied there — your "
                       "masters are not changed)"),
        QStringLiteral("Create Here"));
    // A cancelled folder dialog starts nothing.
    if (!folder) return;
    // The plan and settings of this moment: later changes do not reach this export.
    PrepExportTask::Request request{session_.sharedPlan(), session_.settings(), *folder, host_.now()};
    attach(PrepExportTask::start(session_.jobs(), *host_.toasts, std::move(request), host_.reveal));
}

void ExportStep::saveTitleList() {
    // The shared plan and `today` are captured by value, so the CSV is built from this click's
    // plan and date whenever saveText runs the generator.
    const std::shared_ptr<const RegPlan> plan = session_.sharedPlan();
    if (plan->batches.empty()) return;
    const Date today = host_.now();
    host_.saveText([plan, today] { return RegistrationPlanner::titleListCSV(plan->batches, today); },
                   QStringLiteral("Cadenzo Copyright Title List ") + Fmt::day(today) + QStringLiteral(".csv"));
}

void ExportStep::attach(PrepExportTask* task) {
    task_ = task;
    connect(task, &PrepExportTask::progressed, this, &ExportStep::follow);
    connect(task, &PrepExportTask::finished, this, [this] {
        // Clearing task_ first makes exporting() false, so follow() restores the idle title and
        // hides the row.
        task_ = nullptr;
        follow();
    });
    // A task already stopping, for example one found again after revisiting the screen, keeps Stop
    // disabled.
    stop_->setEnabled(!task->stopping());
}

void ExportStep::follow() {
    const bool nothing = session_.plan().batches.empty();
    const bool busy = exporting();
    export_->setText(busy ? kExportingTitle : kExportTitle);
    export_->setEnabled(!nothing && !busy);
    titleList_->setEnabled(!nothing);
    progressRow_->setVisible(busy);
    if (!busy) return;
    // The total passed is never below 1, so a task that reports 0 shows as 0 of 1.
    track_->setProgress(task_->done(), std::max(task_->total(), 1));
    progressLabel_->showText(QStringLiteral("Preparing ") + task_->title() + QStringLiteral("…"));
}

void ExportStep::applyMetrics() {
    column_->setSpacing(themed_.zi(8));
    // addWidget reparented export_ to the buttons widget, whose layout is the FlowLayout made in
    // the constructor.
    static_cast<FlowLayout*>(export_->parentWidget()->layout())->setFlowSpacing(themed_.zi(8));
    progressRow_->layout()->setSpacing(themed_.zi(10));
    // Item 0 of the progress row is the nested label-and-track layout.
    static_cast<QHBoxLayout*>(progressRow_->layout())->itemAt(0)->layout()->setSpacing(themed_.zi(4));
}
