#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "audio/writer/tag_backup_store.h"
#include "batch/batch_log.h"
#include "batch/batch_record.h"
#include "model/credit.h"
#include "platform/toast_sink.h"
#include "platform/work.h"

class CatalogReader;
class CatalogStore;

// Undoes a batch without reverting anything changed after it. A song the record keeps as the
// batch saved it gets back each field the batch changed, where the field still holds what
// the batch wrote; a field changed since is left and named (a song recorded without its
// after-state is put back whole, as it was before the batch; dates that agree to the second
// with the song as stored keep the stored precision, which the record's whole-second dates
// lack). The credits the batch created are deleted, and every tag backup carrying the
// batch's id is restored, newest first, each file at its own path, where the file still holds
// the tags the batch wrote; a file retagged since is left and named, and a file that never
// held them (a batch cut short before it replaced the file) is left without a word. Logs what
// it really did and saves the record.
//
// The record is marked undone (`undoneAt`) only when everything was put back; otherwise it
// names what is left (`undoLeft`) and the next undo tries only that. A batch already undone
// is refused: undoing it again would revert whatever was changed after its undo.
//
// Run as a job (as the batch screen does): load() reads the record off the main thread, and
// run() does the rest there too, handing the catalogue's changes to the main thread in steps
// short enough to keep the window responsive, then restoring the files and saving the record:
//
//     auto undo = BatchUndo::load(backups, log, summary);                 // any thread
//     BatchRecord done = undo->run(store, store.snapshot(), work, post);  // the same thread
//
// Or in parts, the catalogue at once on the main thread (for the self-test and tests):
// start() on the main thread, restoreFiles() on any thread, finish() on any thread after it.
//
// Stopped (cancel(), or the work's stop), it ends between two steps or files: what it put back
// stays put back, the log says how far it got, and the record names the rest (`undoLeft`),
// which the next undo tries.
class BatchUndo {
public:
    // Runs a step on the thread that owns the store, or drops it (HandedStep::Post).
    using ToMainThread = std::function<void(std::function<void()>)>;

    // Any thread: the undo of the batch saved under `id`, its record read (slow for a large
    // batch). Throws AppError (data), changing nothing, when the record cannot be read or the
    // batch was undone already.
    static std::shared_ptr<BatchUndo> load(const TagBackupStore& backups, const BatchLog& log,
                                           const BatchSummary& batch);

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
    // (`snapshot`, of the store, finds the credits); then the files are restored (as
    // restoreFiles()) and the record saved (as finish()), which it returns. A catalogue
    // change that fails is logged and, when `toasts` is given, shown there (on the main thread).
    // Reports its progress through `work`.
    BatchRecord run(CatalogStore& store, const CatalogReader& snapshot, const Work& work,
                    const ToMainThread& toMainThread, ToastSink* toasts = nullptr);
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
    // What becomes of a file backup of the batch.
    enum class FileVerdict { restore, neverReplaced, changedSince };
    // The songs' part of the undo, summed over its steps.
    struct SongsDone {
        size_t tried = 0;
        size_t restored = 0;
        QStringList conflicts;
        QStringList failures;
    };

    static std::shared_ptr<BatchUndo> begin(CatalogStore& store, const TagBackupStore& backups, const BatchLog& log,
                                            BatchRecord saved, bool undoneHere, ToastSink* toasts);
    static void refuseUndone(const BatchRecord& saved, bool undoneHere);
    // The indexes in songsBefore of the songs this undo tries.
    std::vector<size_t> songsToRestore() const;
    // The created credits this undo deletes, as `catalog` holds them.
    std::vector<Credit> creditsToDelete(const CatalogReader& catalog) const;
    // Main thread: restores the songs of these indexes of songsBefore; deletes these credits.
    void restoreSongs(CatalogStore& store, const std::vector<size_t>& indexes, ToastSink* toasts);
    void deleteCredits(CatalogStore& store, const std::vector<Credit>& credits, ToastSink* toasts);
    // The lines of the songs' part, once it is over.
    void logSongs();
    // The backups this undo restores, newest first.
    QList<TagBackupRecord> backupsToRestore() const;
    void restoreBackups(const Work& work, const QList<TagBackupRecord>& backups, size_t doneBefore, size_t total);
    // `filesWritten`: the record's, as a set.
    FileVerdict judge(const TagBackupRecord& backup, const QSet<QString>& filesWritten) const;
    bool stopping(const Work& work) const { return work.stopped() || cancel_.stop_requested(); }

    TagBackupStore backups_;
    BatchLog log_;
    BatchRecord record_;
    std::optional<BatchUndoLeft> todo_;  // what this undo tries; none: everything
    BatchUndoLeft left_;
    QStringList lines_;
    SongsDone songs_;
    std::optional<QString> saveError_;
    std::stop_source cancel_;
    bool stopped_ = false;
    size_t songsTried_ = 0;
    size_t songsToTry_ = 0;
    size_t filesTried_ = 0;
    size_t filesToTry_ = 0;
};

namespace BatchEngine {

// The whole undo on the calling thread, which must own the store (the main thread). Blocks:
// for tests, the self-test and benchmarks; the batch screen runs BatchUndo as a job. Throws
// AppError as BatchUndo::start().
BatchRecord undo(CatalogStore& store, const TagBackupStore& backups, const BatchLog& log, const BatchRecord& record,
                 const Work& work = {});

}  // namespace BatchEngine
