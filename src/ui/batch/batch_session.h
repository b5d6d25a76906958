#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <tuple>
#include <vector>

#include "app/core/job_runner.h"
#include "batch/batch_log.h"
#include "batch/batch_preset.h"
#include "batch/batch_record.h"
#include "batch/batch_row.h"
#include "ui/batch/batch_scope.h"
#include "ui/batch/batch_sheet_text.h"
#include "ui/batch/scope_targets.h"

class AppContext;
class BatchApply;
class BatchUndo;
struct StoreChange;

// Everything the batch sheet knows and does, apart from drawing it: the page shown, the
// songs covered (scope and filters), the presets and the preset being edited, the preview's
// rows, the run under way with its progress, the batch shown with its log, and the history;
// and the actions on them. The sheet's widgets observe the signals and call the actions.
// It lives as long as the sheet, so every opening starts afresh. Main thread only.
//
// The songs covered follow the catalogue's change notices song by song (ScopeTargets).
// Planning, applying and undoing run as jobs off the main thread; while one runs
// (working()), nothing starts a second one and the sheet cannot be closed (refuseClose()
// says why). An apply takes the preview's rows with it; the batches shown are kept as
// summaries (BatchSummary), without their songs. What a finished apply or undo held is
// handed back to the system soon after it ends, and everything the session held when it
// ends.
class BatchSession : public QObject {
    Q_OBJECT

public:
    using Page = BatchSheetText::Page;
    using Run = BatchSheetText::Run;

    // Takes what the main window handed over (the songs, a seed preset) and chooses the
    // scope and the starting preset.
    explicit BatchSession(AppContext& app, QObject* parent = nullptr);
    ~BatchSession() override;

    AppContext& app() const { return app_; }
    BatchLog batchLog() const;

    // ---- Page and run ----
    Page page() const { return page_; }
    Run run() const { return run_; }
    bool working() const { return run_ != Run::none; }
    // Stop was asked for the apply or undo under way.
    bool stopping() const { return stopping_; }
    void goBack();
    // Reads the batch log and shows the history.
    void showHistory();
    // Shows a batch and its log.
    void showLog(const BatchSummary& record);

    // ---- Scope ----
    BatchScope::Kind scope() const { return scope_.kind(); }
    void setScope(BatchScope::Kind kind);
    const BatchScope::Filter& filter() const { return scope_.filter(); }
    void setFilter(const BatchScope::Filter& filter);
    // The ids handed to the sheet when it opened.
    const QSet<QString>& handedIDs() const { return scope_.handed(); }
    // The songs the batch covers: their slots in the store's song list, in catalogue order.
    const std::vector<RecordSlot>& targets() const { return scope_.covered(); }
    // The year and genre choices of the filters.
    QList<int> years() { return scope_.years(catalog()); }
    QStringList genres() { return scope_.genres(catalog()); }

    // ---- Presets ----
    const QList<BatchPreset>& presets() const { return presets_; }
    const BatchPreset& preset() const { return preset_; }
    // A new current preset (chosen, blank, saved): the editor shows its values.
    void setPreset(const BatchPreset& preset);
    // An edit of the current preset from the editor's own inputs (shown already).
    void editPreset(const BatchPreset& preset);
    // Saves the current preset under the typed name, or deletes it, storing the list.
    void savePreset(const QString& typedName);
    void deletePreset();
    // "Add Field": a custom tag of the typed name (spaces and tabs trimmed from its ends)
    // with an empty value. An empty name does nothing; the name of a standard tag is
    // refused, and `refusal` says which field to use. True when the tag was added.
    bool addCustomTag(const QString& typedName, QString* refusal = nullptr);

    // ---- Preview ----
    const std::vector<BatchRow>& rows() const { return rows_; }
    size_t changingCount() const { return changing_; }
    // Plans the songs covered with the current preset, then shows the preview.
    void makePreview();

    // ---- Apply, result and undo ----
    // Applies the previewed rows: the result page shows that the batch is prepared (the room on
    // the disks checked and its record saved, off the main thread), then its progress, then
    // the batch. One that does not start (no room, its record not saved, stopped meanwhile)
    // changes nothing and gives its rows back to the preview.
    void apply();
    // Asks, then undoes the batch (as its record is saved).
    void undo(const BatchSummary& record);
    // Asks the apply or undo under way to stop at the next row (an apply still prepared, before
    // it starts).
    void stop();
    void revealLog(const BatchSummary& record);
    const std::optional<BatchSummary>& result() const { return result_; }
    const QList<BatchSummary>& history() const { return history_; }
    // The progress of the run under way: "Applying 3 of 12: Title" and its share done.
    const QString& progressLabel() const { return progressLabel_; }
    double progressFraction() const { return progressFraction_; }
    // The apply or undo under way waits for another program to let go of the catalogue.
    bool waitingForCatalog() const { return waitingForCatalog_; }

    // ---- Closing ----
    // Asked to close while it works: says why not (closeRefusal()) until the run ends.
    void refuseClose();
    const QString& closeRefusal() const { return closeRefusal_; }

signals:
    void pageChanged();
    void runChanged();
    void targetsChanged();
    // The year, release or genre choices may differ.
    void choicesChanged();
    // A new current preset, to show.
    void presetChanged();
    // The current preset as edited (shown already).
    void presetEdited();
    void presetsChanged();
    void rowsChanged();
    void progressChanged();
    void resultChanged();
    void historyChanged();
    void closeRefusalChanged();
    // The memory a finished apply or undo left behind was handed back to the system.
    void memoryReturned();

private:
    const CatalogReader& catalog() const;
    void comeOnScreen();
    void followStore(const StoreChange& change);
    void setPage(Page page);
    void setRun(Run run);
    void setRows(std::vector<BatchRow> rows);
    // Notes how many songs' rows or records the session held at once.
    void noteHeld(size_t songs);
    // `waiting`: the run waits for another program to let go of the catalogue.
    void reportProgress(const QString& label, double fraction, bool waiting = false);
    // Shows the apply's progress: the latest of what it told, once the event loop turns.
    void showApplied(size_t done, size_t total, const QString& text);
    // On the main thread once the batch has started: the result page shows its progress.
    void showStarted(size_t rows);
    void finishApply(const BatchApply& batch, BatchSummary summary);
    // The apply ended before its batch started (no room, its record not saved, or stopped):
    // the preview comes back with `rows`, and `refusal` (none when stopped) says why.
    void notStarted(std::vector<BatchRow> rows, const std::optional<QString>& refusal);
    // `undo`: none when it was stopped while it read the record, which `summary` then is.
    void finishUndo(const BatchUndo* undo, BatchSummary summary);
    // A failure the user must act on, in an alert that stays until it is dismissed.
    void alert(const QString& message, const QString& informative);
    // Hands the memory a finished run left behind back to the system, once the user has had a
    // moment with its result.
    void returnMemorySoon();

    AppContext& app_;
    ScopeTargets scope_;
    QList<BatchPreset> presets_;
    BatchPreset preset_;
    Page page_ = Page::edit;
    Run run_ = Run::none;
    bool stopping_ = false;
    std::vector<BatchRow> rows_;
    size_t changing_ = 0;
    std::optional<BatchSummary> result_;
    QList<BatchSummary> history_;
    QString progressLabel_;
    QString closeRefusal_;
    double progressFraction_ = 0;
    bool waitingForCatalog_ = false;

    // From this many songs' rows or records held, the memory they leave is handed back to the
    // system when the session ends.
    static constexpr size_t kSongsWorthATrim = 10'000;
    // How long after a finished apply or undo its memory is handed back.
    static constexpr std::chrono::milliseconds kTrimDelay{1500};
    // The least time between two moves of the undo's progress bar.
    static constexpr std::chrono::milliseconds kProgressGap{100};
    size_t heldMost_ = 0;

    // The apply or undo under way, as its job and Stop share it: Stop may come before there
    // is a batch or an undo to stop (while the apply's room is checked and its record saved,
    // while the undo reads the record).
    template <class Work>
    class UnderWay {
    public:
        // The job's apply or undo, once begun; stopped at once when Stop came first.
        std::shared_ptr<Work> begin(std::shared_ptr<Work> begun) {
            std::lock_guard lock(mutex_);
            work_ = std::move(begun);
            if (stop_.stop_requested()) work_->cancel();
            return work_;
        }
        void stop() {
            std::lock_guard lock(mutex_);
            stop_.request_stop();
            if (work_) work_->cancel();
        }
        // Asked by stop(), before or after it began.
        std::stop_token stopToken() const { return stop_.get_token(); }
        std::shared_ptr<Work> get() const {
            std::lock_guard lock(mutex_);
            return work_;
        }

    private:
        mutable std::mutex mutex_;
        std::shared_ptr<Work> work_;
        std::stop_source stop_;
    };
    using ApplyUnderWay = UnderWay<BatchApply>;
    using UndoUnderWay = UnderWay<BatchUndo>;

    // The apply's progress as it told it last (row, rows, song title), and whether showing it
    // waits for the event loop.
    std::tuple<size_t, size_t, QString> appliedShown_;
    bool appliedShowPending_ = false;

    JobRunner::JobId job_ = 0;
    std::shared_ptr<ApplyUnderWay> applying_;
    std::shared_ptr<UndoUnderWay> undoing_;
};
