#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "audio/writer/tag_backup_store.h"
#include "batch/batch_log.h"
#include "batch/batch_record.h"
#include "platform/work.h"

class CatalogStore;

// Undoes a batch: puts back every song of `songsBefore` that still exists (whole, as it was
// before the batch; dates that agree to the second with the song as stored keep the stored
// precision, which the record's whole-second dates lack), deletes the credits it created,
// and restores every tag backup carrying the batch's id, newest first, each file at its own
// path. Logs what it really did and saves the record with `undoneAt` set.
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
    // Main thread: restores the songs, deletes the created credits, begins the undo log.
    static std::shared_ptr<BatchUndo> start(CatalogStore& store, const TagBackupStore& backups, const BatchLog& log,
                                            const BatchRecord& record);

    // Any thread, once: restores the batch's file backups in order. A stop request ends it
    // between two files; the record then stays not undone, so undoing it again completes it.
    void restoreFiles(const Work& work);

    // Main thread, after restoreFiles(): the record with `undoneAt` (unless stopped) and
    // the undo log appended after an empty line, saved.
    BatchRecord finish();

    BatchUndo(const TagBackupStore& backups, const BatchLog& log, BatchRecord record)
        : backups_(backups), log_(log), record_(std::move(record)) {}

private:
    void restoreCatalog(CatalogStore& store);

    TagBackupStore backups_;
    BatchLog log_;
    BatchRecord record_;
    QStringList lines_;
    bool stopped_ = false;
};

namespace BatchEngine {

// The whole undo on the calling thread, which must own the store (the main thread). Blocks:
// for tests, the self-test and benchmarks; the batch screen runs BatchUndo as a job.
BatchRecord undo(CatalogStore& store, const TagBackupStore& backups, const BatchLog& log, const BatchRecord& record,
                 const Work& work = {});

}  // namespace BatchEngine
