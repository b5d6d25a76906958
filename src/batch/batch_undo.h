#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "audio/writer/tag_backup_store.h"
#include "batch/batch_log.h"
#include "batch/batch_record.h"
#include "platform/toast_sink.h"
#include "platform/work.h"

class CatalogStore;

// Undoes a batch without reverting anything changed after it. A song the record keeps as the
// batch saved it gets back each field the batch changed, where the field still holds what
// the batch wrote; a field changed since is left and named (a song recorded without its
// after-state is put back whole, as it was before the batch; dates that agree to the second
// with the song as stored keep the stored precision, which the record's whole-second dates
// lack). The credits the batch created are deleted, and every tag backup carrying the
// batch's id is restored, newest first, each file at its own path, where the file still holds
// the tags the batch wrote (or already those of the backup); a file retagged since is left
// and named. Logs what it really did and saves the record.
//
// The record is marked undone (`undoneAt`) only when everything was put back; otherwise it
// names what is left (`undoLeft`) and the next undo tries only that. A batch already undone
// is refused: undoing it again would revert whatever was changed after its undo.
//
// Split for a job like BatchApply: start() does the catalogue on the main thread,
// restoreFiles() the files on any thread (one after the other), finish() the record on the
// main thread:
//
//     auto undo = BatchUndo::start(store, backups, log, record);  // main thread
//     runner.run({title, key, screen}, [undo](const JobContext& job) { undo->restoreFiles(job); },
//                [undo] { show(undo->finish()); });
class BatchUndo {
public:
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

    // Any thread, once: restores the batch's file backups in order. A stop request ends it
    // between two files; the files not reached are left for the next undo.
    void restoreFiles(const Work& work);

    // Main thread, once, after restoreFiles(): the record with `undoneAt` when nothing is
    // left, else with `undoLeft`, and the undo log appended after an empty line, saved. The
    // record moves out: the undo keeps nothing of it.
    BatchRecord finish();
    // After finish(): why the record could not be saved (what was put back stays put back; the
    // record on disk still offers the undo, which then changes nothing more); none when it was.
    const std::optional<QString>& saveError() const { return saveError_; }

    BatchUndo(const TagBackupStore& backups, const BatchLog& log, BatchRecord record);

private:
    static std::shared_ptr<BatchUndo> begin(CatalogStore& store, const TagBackupStore& backups, const BatchLog& log,
                                            BatchRecord saved, bool undoneHere, ToastSink* toasts);
    void restoreSongs(CatalogStore& store, ToastSink* toasts);
    void deleteCredits(CatalogStore& store, ToastSink* toasts);
    // Whether the file of the backup may be restored: it holds the tags the batch wrote, or
    // those of the backup already, or the record does not know what the batch wrote.
    bool unchangedSince(const TagBackupRecord& backup) const;

    TagBackupStore backups_;
    BatchLog log_;
    BatchRecord record_;
    std::optional<BatchUndoLeft> todo_;  // what this undo tries; none: everything
    BatchUndoLeft left_;
    QStringList lines_;
    std::optional<QString> saveError_;
};

namespace BatchEngine {

// The whole undo on the calling thread, which must own the store (the main thread). Blocks:
// for tests, the self-test and benchmarks; the batch screen runs BatchUndo as a job. Throws
// AppError as BatchUndo::start().
BatchRecord undo(CatalogStore& store, const TagBackupStore& backups, const BatchLog& log, const BatchRecord& record,
                 const Work& work = {});

}  // namespace BatchEngine
