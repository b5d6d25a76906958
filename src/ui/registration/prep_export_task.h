#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <stop_token>

#include "platform/date.h"
#include "registration/reg_batch.h"
#include "registration/reg_settings.h"
#include "ui/registration/prep_texts.h"

class ToastSink;
class JobRunner;

// One export of the prep folder, running as a job: the dated folder with its deposit
// copies, worksheets, checklist and plan, then the title list beside them. It belongs
// to the job runner rather than to the screen, so leaving the screen neither stops it
// nor loses its notice, and a screen made meanwhile finds it with running().
//
// When it ends it reports in one notice what is in the folder: an error notice, which
// stays until dismissed, when there is no folder or it lacks a deposit copy or a document
// (with the first failure; the folder's checklist names the rest), and shows the checklist
// in the file manager, or the folder when the checklist is missing, or nothing when there
// is no folder or the export was stopped. Main thread only.
class PrepExportTask : public QObject {
    Q_OBJECT

public:
    struct Request {
        std::shared_ptr<const RegPlan> plan;  // as it was when the export was asked for
        RegSettings settings;
        QString destination;  // the chosen folder, in which the dated folder is made
        Date now;
    };

    // Starts the export; the task deletes itself after finished().
    static PrepExportTask* start(JobRunner& jobs, ToastSink& toasts, Request request,
                                 std::function<void(const QString& path)> reveal);
    // The export under way, if any.
    static PrepExportTask* running(JobRunner& jobs);

    // The last progress report: works done, works in all, the title being prepared.
    int done() const { return done_; }
    int total() const { return total_; }
    const QString& title() const { return title_; }

    // Asks the export to stop: no further copy starts, copies under way are abandoned.
    void stop();
    bool stopping() const { return stop_.stop_requested(); }

signals:
    void progressed();
    // After the notice; the task is deleted soon after.
    void finished();

private:
    PrepExportTask(JobRunner& jobs, ToastSink& toasts, std::function<void(const QString&)> reveal);
    void report(int done, int total, const QString& title);
    void end(const PrepTexts::ExportOutcome& outcome);

    ToastSink& toasts_;
    std::function<void(const QString&)> reveal_;
    std::stop_source stop_;
    int done_ = 0;
    int total_ = 0;
    QString title_;
};
