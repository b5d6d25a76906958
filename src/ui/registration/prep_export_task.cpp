/*
 * Runs the registration export as a JobRunner job and reports its progress and its end to the
 * interface. start makes a task parented to the runner, which running looks up, and hands the job
 * the request. Progress is posted back through the job to report, which stores it and emits
 * progressed. Either outcome, success or error, reaches end, which shows a toast and reveals the
 * checklist or the folder. The task's Stop and the runner's own stop both cancel the same stop
 * source.
 */
#include "ui/registration/prep_export_task.h"

#include <QDir>
#include <QFileInfo>

#include "app/core/job_runner.h"
#include "platform/error.h"
#include "platform/toast_sink.h"
#include "registration/registration_export.h"
#include "registration/registration_planner.h"

namespace {

const QString kChecklist = QStringLiteral("00 START HERE - Checklist.txt");
const QString kTitleList = QStringLiteral("Title List.csv");

// The export with the title list among its documents (so the checklist's last word comes
// after it), and why there is no folder, if there is none.
PrepTexts::ExportOutcome exportAll(const PrepExportTask::Request& request, const Work& work,
                                   const RegistrationExport::Progress& progress) {
    PrepTexts::ExportOutcome outcome;
    const std::vector<RegBatch>& batches = request.plan->batches;
    // The title list is given as a function for the export to call, rather than computed here, and
    // uses the same batches and time as the rest.
    const std::vector<RegistrationExport::Document> documents = {
        {kTitleList, [&] { return RegistrationPlanner::titleListCSV(batches, request.now).toUtf8(); }},
    };
    outcome.summary = RegistrationExport::exportPlan(batches, request.plan->skipped, request.settings,
                                                     request.destination, work, progress, request.now, documents);
    // An error in the summary becomes the folder error, with the destination in native form; on
    // Windows, for example, C:/Out is shown as C:\Out.
    if (!outcome.summary.error.isEmpty())
        outcome.folderError = outcome.summary.error + QStringLiteral(" Nothing was exported to “") +
                              QDir::toNativeSeparators(request.destination) + QStringLiteral("”.");
    return outcome;
}

}  // namespace

PrepExportTask::PrepExportTask(JobRunner& jobs, ToastSink& toasts, std::function<void(const QString&)> reveal)
    : QObject(&jobs), toasts_(toasts), reveal_(std::move(reveal)) {}

PrepExportTask* PrepExportTask::running(JobRunner& jobs) {
    return jobs.findChild<PrepExportTask*>(QString(), Qt::FindDirectChildrenOnly);
}

PrepExportTask* PrepExportTask::start(JobRunner& jobs, ToastSink& toasts, Request request,
                                      std::function<void(const QString&)> reveal) {
    auto* task = new PrepExportTask(jobs, toasts, std::move(reveal));
    // total_ is set from the plan before the job starts, so the task knows the number of works
    // before the first progress report.
    for (const RegBatch& batch : request.plan->batches) task->total_ += int(batch.works.size());
    // The QPointer lets a report that arrives after the task is gone be dropped rather than reach
    // a deleted object.
    const QPointer<PrepExportTask> self(task);
    const JobRunner::JobId id = jobs.run(
        JobRunner::Spec{QStringLiteral("Preparing the Copyright Prep folder…"), {}, task},
        [request = std::move(request), stop = task->stop_, self](const JobContext& job) mutable {
            // Stopped by the task's Stop, or by the runner when the application quits.
            const std::stop_callback quitting(job.stop, [stop]() mutable { stop.request_stop(); });
            const Work work{stop.get_token(), job.progress};
            return exportAll(request, work, [&job, self](int done, int total, const QString& title) {
                job.post([self, done, total, title] {
                    if (self) self->report(done, total, title);
                });
            });
        },
        [task](PrepTexts::ExportOutcome outcome) { task->end(outcome); },
        [task](const QString& error) {
            // A failed job becomes an outcome carrying only the error text, so end handles both
            // paths alike.
            PrepTexts::ExportOutcome outcome;
            outcome.folderError = error;
            task->end(outcome);
        });
    // A job dropped without its result (the application quitting) takes the task along.
    connect(&jobs, &JobRunner::finished, task, [task, id](JobRunner::JobId ended) {
        if (ended == id) task->deleteLater();
    });
    return task;
}

void PrepExportTask::stop() { stop_.request_stop(); }

void PrepExportTask::report(int done, int total, const QString& title) {
    done_ = done;
    total_ = total;
    title_ = title;
    emit progressed();
}

void PrepExportTask::end(const PrepTexts::ExportOutcome& outcome) {
    const QString notice = PrepTexts::exportNotice(outcome);
    if (outcome.isError())
        toasts_.report(AppError(AppError::Domain::file, notice));
    else
        toasts_.notify(notice);
    // The folder is revealed only when the export finished uncancelled, with no folder error and a
    // folder to show; the checklist file is preferred when it exists.
    if (outcome.folderError.isEmpty() && !outcome.summary.cancelled && !outcome.summary.folder.isEmpty()) {
        const QString checklist = QDir(outcome.summary.folder).filePath(kChecklist);
        reveal_(QFileInfo::exists(checklist) ? checklist : outcome.summary.folder);
    }
    // end does not delete the task; that waits for the runner's finished signal, connected in
    // start.
    emit finished();
}
