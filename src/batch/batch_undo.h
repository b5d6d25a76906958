#pragma once

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

#include "audio/writer/tag_backup_store.h"
#include "batch/batch_log.h"
#include "batch/batch_log_lines.h"
#include "batch/batch_record.h"
#include "batch/batch_undo_files.h"
#include "batch/catalog_steps.h"
#include "model/credit.h"
#include "platform/toast_sink.h"
#include "platform/work.h"
#include "store/catalog_snapshot.h"

class CatalogReader;
class CatalogStore;

// Undoes a batch without reverting anything changed after it. A song the record keeps as the
// batch saved it gets back each field the batch changed, where the field still holds what
// the batch wrote; a field changed since is left and named (a song recorded without its
// after-state is put back whole, as it was before the batch; dates that agree to the second
// with the song as stored keep the stored precision, which the record's whole-second dates
// lack). The credits the batch created are deleted, and each file the record names as written
// is put back at its own path from the tag backup of its state before the batch, where the
// file still holds what the batch left in it; a file retagged since is left and named, and so
// is a file no readable backup can put back (BatchUndoFiles), each once. A backup the batch
// made of a file it never replaced (a batch cut short) is passed over without a word. Logs
// what it really did and saves the record.
//
// The record is marked undone (`undoneAt`) only when everything was put back; otherwise it
// names what is left (`undoLeft`) and the next undo tries only that. It is saved, flushed to
// disk, once the songs and files put back are on disk: a power cut never leaves a record that
// says more was put back than the disk holds. A batch already undone is refused: undoing it
// again would revert whatever was changed after its undo.
//
// Run as a job (as the batch screen does): load() reads the record off the main thread, and
// run() does the rest there too, handing the catalogue's changes to the main thread in steps
// short enough to keep the window responsive, then restoring the files and saving the record:
//
//     auto undo = BatchUndo::load(backups, log, summary, report);         // any thread
//     BatchRecord done = undo->run(store, snapshot, work, post);          // the same thread
//
// A step that finds the catalogue locked by another program changes nothing: run() reports
// that it waits, waits off the main thread for the lock to go (WriteLockWait) and hands the
// step over again, so that no file is put back while the songs before it could not be.
//
// Or in parts, the catalogue at once on the main thread (for the self-test and tests):
// start() on the main thread, restoreFiles() on any thread, finish() on any thread after it.
// start() does not wait for a lock: a song it cannot save is logged and left.
//
// Stopped (cancel(), or the work's stop), it ends between two steps or files, or while it
// waits for the lock: what it put back stays put back, the log says how far it got, and the
// record names the rest (`undoLeft`), which the next undo tries.
class BatchUndo {
public:
    // Runs a step on the thread that owns the store, or drops it (HandedStep::Post).
    using ToMainThread = std::function<void(std::function<void()>)>;

    // How far an undo run as a job has got: what it is doing, how many of that step's items
    // (songs, credits or files; while it reads, the songs of the record read) it has done, and
    // its share of the whole undo, in which reading the record counts one item per song the
    // record holds.
    struct Progress {
        enum class Step { reading, songs, credits, files, waitingForCatalog };
        Step step = Step::reading;
        size_t done = 0;
        size_t total = 0;
        double share = 0;
    };
    // Hears the progress on the undo's thread, while load() and run() work (and never after):
    // often while it reads (a few hundred times over the record), after each step, and at once
    // when it starts or stops waiting.
    using Report = std::function<void(const Progress&)>;

    // Any thread: the undo of the batch saved under `id`, its record read (slow for a large
    // batch), which `report` follows, as it then follows run(). Throws AppError (data),
    // changing nothing, when the record cannot be read or the batch was undone already, and
    // WorkStopped, having changed nothing, when `stop` comes while it reads.
    static std::shared_ptr<BatchUndo> load(const TagBackupStore& backups, const BatchLog& log,
                                           const BatchSummary& batch, Report report = {}, std::stop_token stop = {});

    // Main thread: restores the songs, deletes the created credits, begins the undo log. Goes
    // by the record as saved in the log (a copy held from before an undo may be stale), else
    // by `record`. Throws AppError (data), changing nothing, when the batch was undone already.
    // A catalogue change that fails is logged and, when `toasts` is given, shown there.
    static std::shared_ptr<BatchUndo> start(CatalogStore& store, const TagBackupStore& backups, const BatchLog& log,
                                            const BatchRecord& record, ToastSink* toasts = nullptr);
    // The same for the batch saved under `id` (a screen keeps only its summary). Throws
    // AppError (data), changing nothing, when the record cannot be read.
    static std::shared_ptr<BatchUndo> startSaved(CatalogStore& store, const TagBackupStore& backups,
                                                 const BatchLog& log, const BatchSummary& batch,
                                                 ToastSink* toasts = nullptr);

    // Any thread but the store's, once, after load(): the whole undo. The songs are put back
    // and the created credits deleted in steps handed to `toMainThread`, each waited for
    // (`snapshot`, of the store, finds the credits; it is let go of before the first step, so
    // that the store's lists are not copied for it as they change), and handed again after a wait while
    // another program holds the catalogue; then the files are restored (as restoreFiles())
    // and the record saved (as finish()), which it returns. A catalogue change that fails
    // otherwise is logged and, when `toasts` is given, shown there (on the main thread).
    // Reports its share done through `work` and its progress to load()'s `report`.
    BatchRecord run(CatalogStore& store, CatalogSnapshotPtr snapshot, const Work& work,
                    const ToMainThread& toMainThread, ToastSink* toasts = nullptr);
    // After run(), once: the lines of the returned record's log as a screen keeps them, moved
    // out. run() makes them a part at a time while the songs are put back, so that a batch
    // over a whole catalogue shows its log without a long wait once the undo is done.
    BatchLogLines takeLogLines() { return std::exchange(logLines_, {}); }
    // Any thread: asks run() or restoreFiles() to stop after the step or file under way.
    void cancel() { cancel_.request_stop(); }
    // Whether it stopped before trying everything (asked to, or its steps were dropped).
    bool stopped() const { return stopped_; }
    // How far it got: the songs and files it tried, of those it was to try.
    size_t songsTried() const { return songsTried_; }
    size_t songsToTry() const { return songsToTry_; }
    size_t filesTried() const { return filesTried_; }
    size_t filesToTry() const { return filesToTry_; }

    // Any thread, once: restores the batch's file backups in order. A stop request ends it
    // between two files; the files not reached are left for the next undo.
    void restoreFiles(const Work& work);

    // Any thread, once, after restoreFiles(): the record with `undoneAt` when nothing is
    // left, else with `undoLeft`, and the undo log appended after an empty line, saved. The
    // record moves out: the undo keeps nothing of it.
    BatchRecord finish();
    // After finish(): why the record could not be saved (what was put back stays put back; the
    // record on disk still offers the undo, which then changes nothing more); none when it was.
    const std::optional<QString>& saveError() const { return saveError_; }

    BatchUndo(const TagBackupStore& backups, const BatchLog& log, BatchRecord record);

private:
    // The songs' part of the undo, summed over its steps.
    struct SongsDone {
        size_t tried = 0;
        size_t restored = 0;
        QStringList conflicts;
        QStringList failures;
        QStringList left;  // ids of the songs a step leaves, added to undoLeft with the step
    };
    // What a change of the catalogue that finds another program's lock does: gives up, having
    // changed and counted nothing, so that it is made again once the lock goes; or fails as
    // any other failure does, logged and left.
    enum class OnLock { giveUp, fail };
    using Changed = CatalogSteps::Changed;
    static bool givesUpOn(const std::exception& error, OnLock onLock);
    using FileItem = BatchUndoFiles::Item;

    // `unsaved`: what the record as read adds to the record as saved (see unsaved_); none for a
    // record that is not in the log.
    static std::shared_ptr<BatchUndo> begin(CatalogStore& store, const TagBackupStore& backups, const BatchLog& log,
                                            BatchRecord saved, std::optional<BatchRecordPart> unsaved, bool undoneHere,
                                            ToastSink* toasts);
    static void refuseUndone(const BatchRecord& saved, bool undoneHere);
    // The indexes in songsBefore of the songs this undo tries.
    std::vector<size_t> songsToRestore() const;
    // The created credits this undo deletes, as `catalog` holds them.
    std::vector<Credit> creditsToDelete(const CatalogReader& catalog) const;
    // Main thread: restores the songs of these indexes of songsBefore; deletes these credits.
    Changed restoreSongs(CatalogStore& store, const std::vector<size_t>& indexes, ToastSink* toasts, OnLock onLock);
    Changed deleteCredits(CatalogStore& store, const std::vector<Credit>& credits, ToastSink* toasts, OnLock onLock);
    // The lines of the songs' part, once it is over.
    void logSongs();
    // Puts the files back in order, or leaves and names those that may not be, reporting each
    // as one of the `total` items after `doneBefore`.
    void restoreItems(const Work& work, const std::vector<FileItem>& items, size_t doneBefore, size_t total);
    // Leaves these files for the next undo.
    void leave(const std::vector<FileItem>& items);
    bool stopping(const Work& work) const { return work.stopped() || cancel_.stop_requested(); }
    void tell(Progress::Step step, size_t done, size_t total, double share) const;
    // Makes the lines of the record's log before `upTo` into logLines_.
    void makeLogLines(qsizetype upTo);
    // The share of the whole undo with `done` of the `total` items it tries after the reading.
    double shareOf(size_t done, size_t total) const;

    TagBackupStore backups_;
    BatchLog log_;
    BatchRecord record_;
    std::optional<BatchUndoLeft> todo_;  // what this undo tries; none: everything
    BatchUndoLeft left_;
    QStringList lines_;
    SongsDone songs_;
    std::optional<QString> saveError_;
    // What the record as read adds to the record as saved in the log (the journal of a batch
    // cut short), saved with the undo's own part; none when the record is not in the log, and
    // then saved whole.
    std::optional<BatchRecordPart> unsaved_;
    std::stop_source cancel_;
    bool stopped_ = false;
    size_t songsTried_ = 0;
    size_t songsToTry_ = 0;
    size_t filesTried_ = 0;
    size_t filesToTry_ = 0;
    Report report_;
    double readingShare_ = 0;  // of the whole undo, reading the record
    // The record's log as a screen keeps it, made by run() as far as logLinesMade_.
    BatchLogLines logLines_;
    std::optional<qsizetype> logLinesMade_;  // none: not made (start() and finish() alone)
};

namespace BatchEngine {

// The whole undo on the calling thread, which must own the store (the main thread). Blocks:
// for tests, the self-test and benchmarks; the batch screen runs BatchUndo as a job. Throws
// AppError as BatchUndo::start().
BatchRecord undo(CatalogStore& store, const TagBackupStore& backups, const BatchLog& log, const BatchRecord& record,
                 const Work& work = {});

}  // namespace BatchEngine
