#include "ui/batch/batch_session.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "app/core/app_context.h"
#include "app/core/app_state.h"
#include "app/core/heap_trimmer.h"
#include "app/core/services.h"
#include "app/core/toast_board.h"
#include "batch/batch_apply.h"
#include "batch/batch_log_text.h"
#include "batch/batch_plan.h"
#include "batch/batch_undo.h"
#include "batch/standard_tag.h"
#include "model/file_status.h"
#include "platform/error.h"
#include "platform/parallel.h"
#include "platform/work_stopped.h"
#include "store/catalog_snapshot.h"
#include "store/catalog_store.h"
#include "ui/batch/preset_edits.h"

namespace {

// What an apply's job hands back: the batch's summary once it ran or, when it did not start,
// why (none when it was stopped first).
struct AppliedOrNot {
    std::optional<BatchSummary> summary;
    std::optional<QString> refusal;
};

// What the sheet keeps of a record that a run hands back, with its log's `lines` (made as the
// run logged them: a few hundred thousand lines take a while to make at once, while the bar
// stands still) and their outline, worked out here, on the run's thread: a look over every
// line would hold up the window as the result shows. The rest of the record (a whole
// catalogue's songs, twice, and its log as texts) is let go of on the pool, so that the result
// shows without waiting for it.
BatchSummary summaryLettingGoOfTheRest(BatchRecord record, BatchLogLines lines) {
    const size_t songs = record.songsBefore.size();
    auto rest = std::make_shared<BatchRecord>();
    std::swap(rest->songsBefore, record.songsBefore);
    std::swap(rest->songsAfter, record.songsAfter);
    std::swap(rest->log, record.log);
    Parallel::detachOrRunHere([rest]() mutable { rest.reset(); });
    BatchSummary summary = BatchSummary::of(std::move(record));
    summary.songs = songs;
    summary.setLog(std::move(lines));
    return summary;
}

}  // namespace

BatchSession::BatchSession(AppContext& app, QObject* parent)
    : QObject(parent), app_(app), presets_(BatchPresets::load()), preset_(PresetEdits::blank()) {
    comeOnScreen();
    connect(&app_.store(), &CatalogStore::changed, this, &BatchSession::followStore);
    connect(&app_.jobs(), &JobRunner::progressed, this, [this](JobRunner::JobId id, double fraction) {
        if (id != job_ || run_ != Run::planning) return;
        const size_t total = targets().size();
        const auto done = size_t(std::floor(fraction * double(total)));
        reportProgress(BatchSheetText::progressLabel(QStringLiteral("Planning"), done, total), fraction);
    });
}

BatchSession::~BatchSession() {
    if (applying_) applying_->stop();
    if (undoing_) undoing_->stop();
    if (run_ == Run::planning) app_.jobs().cancel(job_);
    // A batch over a large catalogue leaves much freed memory in the allocator's pools: hand
    // it back once the sheet and everything it held are gone (the next turn of the event
    // loop), on the pool. Only then: the walk covers the whole heap, takes a while, and holds
    // up allocations of other threads meanwhile.
    if (heldMost_ >= kSongsWorthATrim)
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [] { Parallel::tryDetach([] { HeapTrimmer::trimNow(); }); });
}

BatchLog BatchSession::batchLog() const { return BatchLog::inDataFolder(app_.store().folder()); }

const CatalogReader& BatchSession::catalog() const { return app_.store(); }

void BatchSession::comeOnScreen() {
    AppState& state = app_.state();
    const QSet<QString>& handed = state.batchSongIDs();
    const auto kind = handed.isEmpty() ? BatchScope::Kind::all : BatchScope::Kind::selection;
    scope_.reset(catalog(), kind, handed, {});
    if (const auto seed = state.batchSeed()) {
        preset_ = *seed;
        state.setBatchSeed(nullptr);
        return;
    }
    // The first preset the user saved; the starting presets' values are only examples, and
    // a sheet that opened on them would write them on a hurried Preview and Apply.
    const auto saved = std::find_if(presets_.cbegin(), presets_.cend(),
                                    [](const BatchPreset& preset) { return !BatchPresets::isSeed(preset); });
    if (saved != presets_.cend()) preset_ = *saved;
}

void BatchSession::followStore(const StoreChange& change) {
    const ScopeTargets::Followed followed = scope_.follow(catalog(), change);
    if (followed.choices) emit choicesChanged();
    if (followed.targets) emit targetsChanged();
}

// ---- Page and run ----

void BatchSession::setPage(Page page) {
    if (page_ == page) return;
    page_ = page;
    emit pageChanged();
}

void BatchSession::setRun(Run run) {
    run_ = run;
    stopping_ = false;
    if (run == Run::none) {
        progressLabel_.clear();
        progressFraction_ = 0;
        waitingForCatalog_ = false;
        emit progressChanged();
        if (!closeRefusal_.isEmpty()) {
            closeRefusal_.clear();
            emit closeRefusalChanged();
        }
    }
    emit runChanged();
}

void BatchSession::refuseClose() {
    const QString why = BatchSheetText::closeRefusal(run_, waitingForCatalog_);
    if (why == closeRefusal_) return;
    closeRefusal_ = why;
    emit closeRefusalChanged();
}

void BatchSession::alert(const QString& message, const QString& informative) {
    app_.services().confirm(Alert::failure(message, informative));
}

void BatchSession::returnMemorySoon() {
    // A moment after the result shows, on the pool: a trim walks the whole heap and holds up
    // other threads' allocations meanwhile.
    QTimer::singleShot(kTrimDelay, this, [this] {
        // The pages the batch read and wrote stay in the store's cache until released, and the
        // plan's answers about the files in the file status cache (a whole catalogue's: they
        // are sorted out on the pool).
        app_.store().releaseCache();
        QPointer<BatchSession> self(this);
        // Only a saving: without a thread to be had, the memory (and the stale answers, never
        // trusted again) stays with the program.
        Parallel::tryDetach([self] {
            FileStatus::shared().forgetStale();
            HeapTrimmer::trimNow();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self] {
                    if (self) emit self->memoryReturned();
                },
                Qt::QueuedConnection);
        });
    });
}

void BatchSession::goBack() {
    if (!working()) setPage(Page::edit);
}

void BatchSession::showHistory() {
    history_ = batchLog().summaries();
    size_t songs = 0;
    for (const BatchSummary& record : history_) songs += record.songs;
    noteHeld(songs);
    emit historyChanged();
    setPage(Page::history);
}

void BatchSession::showLog(const BatchSummary& record) {
    result_ = record;
    noteHeld(record.songs);
    emit resultChanged();
    setPage(Page::result);
}

void BatchSession::reportProgress(const QString& label, double fraction, bool waiting) {
    progressLabel_ = label;
    progressFraction_ = fraction;
    waitingForCatalog_ = waiting;
    emit progressChanged();
    // A refusal shown says what Stop does now: the run may have begun or ended a wait since.
    if (!closeRefusal_.isEmpty()) refuseClose();
}

// ---- Scope ----

void BatchSession::setScope(BatchScope::Kind kind) {
    if (kind == scope()) return;
    scope_.reset(catalog(), kind, handedIDs(), filter());
    emit targetsChanged();
}

void BatchSession::setFilter(const BatchScope::Filter& filter) {
    if (filter == this->filter()) return;
    scope_.reset(catalog(), scope(), handedIDs(), filter);
    emit targetsChanged();
}

// ---- Presets ----

void BatchSession::setPreset(const BatchPreset& preset) {
    preset_ = preset;
    emit presetChanged();
}

void BatchSession::editPreset(const BatchPreset& preset) {
    preset_ = preset;
    emit presetEdited();
}

void BatchSession::savePreset(const QString& typedName) {
    PresetEdits::Saved saved = PresetEdits::save(presets_, preset_, typedName);
    presets_ = std::move(saved.presets);
    emit presetsChanged();
    setPreset(saved.preset);
    QString why;
    if (BatchPresets::save(presets_, &why))
        app_.toasts().notify(BatchSheetText::savedPreset(saved.preset.name));
    else
        app_.toasts().report(AppError(
            AppError::Domain::data, QStringLiteral("Couldn't store the presets in the settings. The preset “") +
                                        saved.preset.name + QStringLiteral("” is kept only while this sheet is open.") +
                                        (why.isEmpty() ? QString() : QLatin1Char(' ') + why)));
}

void BatchSession::deletePreset() {
    presets_ = PresetEdits::remove(presets_, preset_);
    emit presetsChanged();
    if (QString why; !BatchPresets::save(presets_, &why))
        app_.toasts().report(
            AppError(AppError::Domain::data, QStringLiteral("Couldn't store the presets in the settings.") +
                                                 (why.isEmpty() ? QString() : QLatin1Char(' ') + why)));
    emit presetChanged();
}

bool BatchSession::addCustomTag(const QString& typedName, QString* refusal) {
    const QString name = PresetEdits::trimSpacesAndTabs(typedName);
    if (name.isEmpty()) return false;
    if (const std::optional<StandardTag> standard = StandardTags::named(name)) {
        if (refusal) *refusal = BatchSheetText::standardTagRefusal(name, *standard);
        return false;
    }
    BatchPreset preset = preset_;
    preset.custom[name] = QString();
    editPreset(preset);
    return true;
}

// ---- Preview ----

void BatchSession::noteHeld(size_t songs) { heldMost_ = std::max(heldMost_, songs); }

void BatchSession::setRows(std::vector<BatchRow> rows) {
    rows_ = std::move(rows);
    noteHeld(rows_.size());
    changing_ = size_t(std::count_if(rows_.begin(), rows_.end(), [](const BatchRow& r) { return r.hasChanges(); }));
    emit rowsChanged();
}

void BatchSession::makePreview() {
    if (working() || targets().empty() || !(preset_.toCatalog || preset_.toFiles)) return;
    // A ticked option whose target is switched off is off.
    BatchPreset preset = preset_;
    if (!preset.toCatalog) preset.addWriterIfMissing = false;
    if (!preset.toFiles) preset.syncCodes = false;
    const CatalogSnapshotPtr snapshot = app_.store().snapshot();
    const std::vector<RecordSlot> covered = targets();
    setRun(Run::planning);
    reportProgress(BatchSheetText::progressLabel(QStringLiteral("Planning"), 0, covered.size()), 0);
    job_ = app_.jobs().run(
        {QStringLiteral("Planning the batch…"), QStringLiteral("batch-plan"), this},
        [snapshot, covered, preset](const JobContext& job) {
            std::vector<Song> songs;
            songs.reserve(covered.size());
            for (RecordSlot slot : covered)
                if (snapshot->songs().contains(slot)) songs.push_back(snapshot->songs()[slot]);
            return BatchEngine::plan(songs, preset, *snapshot, job);
        },
        [this](std::vector<BatchRow> rows) {
            setRows(std::move(rows));
            setRun(Run::none);
            setPage(Page::preview);
        },
        [this](const QString& error) {
            setRun(Run::none);
            app_.toasts().report(AppError(AppError::Domain::file, error));
        });
}

// ---- Apply ----

void BatchSession::apply() {
    if (working() || changing_ == 0) return;
    const QString name = BatchSheetText::batchName(preset_.name);
    // The rows go with the batch: the preview is left behind and would only be planned anew, so
    // a batch over a large catalogue does not hold them twice. They come back to the preview
    // when the batch does not start.
    auto rows = std::make_shared<std::vector<BatchRow>>(std::move(rows_));
    setRows({});
    auto applying = std::make_shared<ApplyUnderWay>();
    applying_ = applying;
    result_.reset();
    emit resultChanged();
    setRun(Run::preparing);
    setPage(Page::result);
    reportProgress(BatchSheetText::preparingLabel(), 0);
    CatalogStore& store = app_.store();
    const TagBackupStore backups = app_.tagBackups();
    const BatchLog log = batchLog();
    QPointer<BatchSession> self(this);
    // Used only in the steps on the main thread, which run only while the session is there.
    ToastSink* toasts = &app_.toasts();
    // Everything off the main thread but the catalogue's changes, which the batch hands over
    // in short steps: the check of the room on the disks and the record saved before anything
    // changes, its files, the record of a batch over a whole catalogue (read, encoded, saved
    // again and again) and, once it ends, letting go of its rows and record.
    job_ = app_.jobs().run(
        {QStringLiteral("Applying “") + name + QStringLiteral("”…"), {}, this},
        [applying, rows, &store, backups, log, name, self, toasts](const JobContext& job) -> AppliedOrNot {
            if (applying->stopToken().stop_requested()) return AppliedOrNot{};
            std::shared_ptr<BatchApply> batch;
            try {
                batch = applying->begin(BatchApply::startTaking(
                    store, backups, log, *rows, name,
                    [self](size_t done, size_t total, const QString& text) {
                        if (self) self->showApplied(done, total, text);
                    },
                    toasts));
            } catch (const std::exception& error) {
                // No room on a disk, or its record could not be saved: nothing has changed.
                return AppliedOrNot{std::nullopt, errorText(error) + QStringLiteral(" Nothing was changed.")};
            }
            job.post([self, count = batch->count()] {
                if (self) self->showStarted(count);
            });
            batch->writeFiles(job, [&job](std::function<void()> step) { job.post(std::move(step)); });
            return AppliedOrNot{summaryLettingGoOfTheRest(batch->takeRecord(), batch->takeLogLines())};
        },
        [this, applying, rows](AppliedOrNot outcome) {
            if (outcome.summary)
                finishApply(*applying->get(), std::move(*outcome.summary));
            else
                notStarted(std::move(*rows), outcome.refusal);
        },
        [this, applying, rows](const QString& error) {
            const std::shared_ptr<BatchApply> batch = applying->get();
            if (!batch) {
                notStarted(std::move(*rows), error);
                return;
            }
            app_.toasts().report(AppError(AppError::Domain::tagWrite, error));
            finishApply(*batch, summaryLettingGoOfTheRest(batch->takeRecord(), batch->takeLogLines()));
        });
}

void BatchSession::showStarted(size_t rows) {
    if (run_ != Run::preparing) return;
    setRun(Run::applying);
    reportProgress(BatchSheetText::progressLabel(QStringLiteral("Applying"), 0, rows), 0);
}

void BatchSession::notStarted(std::vector<BatchRow> rows, const std::optional<QString>& refusal) {
    applying_.reset();
    setRows(std::move(rows));
    setRun(Run::none);
    setPage(Page::preview);
    if (refusal)
        alert(QStringLiteral("The batch wasn't applied."), *refusal);
    else
        app_.toasts().notify(BatchSheetText::stoppedBeforeStart());
}

void BatchSession::showApplied(size_t done, size_t total, const QString& text) {
    // Told before every row: the sheet shows the latest once per turn of the event loop, which
    // the apply gives back after each short step.
    appliedShown_ = {done, total, text};
    if (std::exchange(appliedShowPending_, true)) return;
    QTimer::singleShot(0, this, [this] {
        appliedShowPending_ = false;
        if (run_ != Run::applying) return;
        const auto& [done, total, text] = appliedShown_;
        reportProgress(BatchSheetText::progressLabel(QStringLiteral("Applying"), done, total, text),
                       double(done) / double(std::max<size_t>(total, 1)), text == BatchLogText::waitingForCatalog());
    });
}

void BatchSession::finishApply(const BatchApply& batch, BatchSummary summary) {
    applying_.reset();
    const std::optional<QString> recordError = batch.recordError();
    result_ = std::move(summary);
    noteHeld(result_->songs);
    setRun(Run::none);
    emit resultChanged();
    returnMemorySoon();
    if (recordError) {
        alert(BatchLogText::stoppedForRecord(QString()).trimmed(),
              *recordError + QStringLiteral(" The files and songs changed so far are in the batch's log, and History & "
                                            "Undo can undo them."));
        return;
    }
    app_.toasts().notify(BatchSheetText::appliedNotice(*result_, int(result_->outline.failures)));
}

void BatchSession::stop() {
    if (run_ != Run::preparing && run_ != Run::applying && run_ != Run::undoing) return;
    if (applying_) applying_->stop();
    if (undoing_) undoing_->stop();
    stopping_ = true;
    emit runChanged();
}

void BatchSession::revealLog(const BatchSummary& record) {
    // Only a well-formed id names a file, and only inside the log folder.
    const QString path = batchLog().textFile(record.id);
    if (path.isEmpty()) {
        app_.services().beep();
        return;
    }
    app_.services().revealInFiles(path);
}

// ---- Undo ----

void BatchSession::undo(const BatchSummary& record) {
    if (working()) return;
    Alert alert;
    alert.message = BatchSheetText::undoQuestion(record);
    alert.informative = BatchSheetText::undoDetails(record);
    alert.acceptText = QStringLiteral("Undo");
    if (!app_.services().confirm(alert)) return;
    setRun(Run::undoing);
    const QString name = record.name;
    const size_t songs = record.songs;
    reportProgress(BatchSheetText::undoProgress(name, songs, BatchUndo::Progress{}), 0);
    // Everything off the main thread but the catalogue's changes, which the undo hands over
    // in short steps: the record of a batch over a whole catalogue takes a while to read, and
    // the files to restore.
    auto undo = std::make_shared<UndoUnderWay>();
    undoing_ = undo;
    CatalogStore& store = app_.store();
    CatalogSnapshotPtr snapshot = store.snapshot();
    const TagBackupStore backups = app_.tagBackups();
    const BatchLog log = batchLog();
    QPointer<BatchSession> self(this);
    // Used only in the steps on the main thread, which run only while the session is there.
    ToastSink* toasts = &app_.toasts();
    job_ = app_.jobs().run(
        {QStringLiteral("Undoing “") + name + QStringLiteral("”…"), {}, this},
        [undo, record, snapshot = std::move(snapshot), backups, log, &store, self, toasts, name,
         songs](const JobContext& job) mutable {
            // The bar moves a few times a second, and at once when the undo starts or stops
            // waiting for the catalogue: a step handed over for every file would keep the main
            // thread's queue from ever running dry. The songs and credits are told after each of
            // their steps, which the undo hands over one at a time anyway: a step's progress
            // held back would wait for the next step, and the bar stand still for both.
            std::chrono::steady_clock::time_point nextShown{};
            std::optional<BatchUndo::Progress::Step> shownStep;
            const auto report = [&](const BatchUndo::Progress& progress) {
                job.report(progress.share);
                const auto now = std::chrono::steady_clock::now();
                using Step = BatchUndo::Progress::Step;
                const bool afterAStep = progress.step == Step::songs || progress.step == Step::credits;
                if (progress.step == shownStep && now < nextShown && progress.share < 1 && !afterAStep) return;
                shownStep = progress.step;
                nextShown = now + kProgressGap;
                job.post([self, text = BatchSheetText::undoProgress(name, songs, progress), share = progress.share,
                          waits = progress.step == Step::waitingForCatalog] {
                    if (self) self->reportProgress(text, share, waits);
                });
            };
            // The undo hears its progress only while it is read and run, here.
            std::shared_ptr<BatchUndo> loaded;
            try {
                loaded = undo->begin(BatchUndo::load(backups, log, record, report, undo->stopToken()));
            } catch (const WorkStopped&) {
                return std::optional<BatchSummary>();  // stopped while it read: nothing changed
            }
            Work work;
            work.stop = job.stop;
            BatchRecord undone = loaded->run(
                store, std::move(snapshot), work, [&job](std::function<void()> step) { job.post(std::move(step)); },
                toasts);
            return std::optional<BatchSummary>(summaryLettingGoOfTheRest(std::move(undone), loaded->takeLogLines()));
        },
        [this, undo, record](std::optional<BatchSummary> summary) {
            if (summary)
                finishUndo(undo->get().get(), std::move(*summary));
            else
                finishUndo(nullptr, record);
        },
        [this](const QString& error) {
            undoing_.reset();
            setRun(Run::none);
            app_.toasts().report(AppError(AppError::Domain::data, error));
        });
}

void BatchSession::finishUndo(const BatchUndo* undo, BatchSummary summary) {
    undoing_.reset();
    result_ = std::move(summary);
    const BatchSummary& record = *result_;
    noteHeld(record.songs);
    setRun(Run::none);
    emit resultChanged();
    setPage(Page::result);
    returnMemorySoon();
    // The history is read again when it is shown next; the records held meanwhile would only
    // be stale copies (a batch can hold a whole catalogue's songs twice).
    history_.clear();
    emit historyChanged();
    if (!undo) {
        // Stopped while it read the record: nothing was put back.
        const BatchUndoLeft* left = record.undoLeft ? &*record.undoLeft : nullptr;
        app_.toasts().notify(
            BatchSheetText::undoStoppedNotice(record.name, 0, left ? size_t(left->songIDs.size()) : record.songs, 0,
                                              size_t(left ? left->files.size() : record.filesWritten.size())));
        return;
    }
    if (const std::optional<QString>& error = undo->saveError()) {
        alert(QStringLiteral("The undo's record couldn't be saved."),
              *error + QStringLiteral(" What the undo put back stays put back; History & Undo may still offer to undo "
                                      "the batch, which then changes nothing more."));
        return;
    }
    // The undo's own lines follow its header, the last one of the log.
    const int failed = int(record.outline.failuresSinceLastUndo);
    if (undo->stopped()) {
        app_.toasts().notify(BatchSheetText::undoStoppedNotice(record.name, undo->songsTried(), undo->songsToTry(),
                                                               undo->filesTried(), undo->filesToTry()));
        return;
    }
    app_.toasts().notify(BatchSheetText::undidNotice(record.name, failed));
}
