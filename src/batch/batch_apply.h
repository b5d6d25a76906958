#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "audio/writer/tag_backup_store.h"
#include "audio/writer/tag_writer.h"
#include "batch/batch_log.h"
#include "batch/batch_record.h"
#include "batch/batch_row.h"
#include "platform/toast_sink.h"
#include "platform/work.h"

class CatalogStore;

// Applies a planned batch: for every row with changes, in row order, the catalogue changes
// (saved onto the song as stored at that moment, changing only the planned fields; a song
// deleted meanwhile stays deleted), the writer credit, and the tag write of its master file
// through the verified write pipeline (backed up under the batch's id), each logged. The
// batch is recorded in the batch log before the first row; rows are applied on the main thread
// in groups (the rows that arrived since the last group, at most ten groups a second, as a row
// by row run would apply them), and the record is saved before a group's catalogue changes are
// made and after the group, so that a batch cut short by a crash can still be undone for what
// it did (file backups carry the batch id in any case).
//
// The work is split for a job (JobRunner): the files are written off the main thread by
// writeFiles() — as one batch of writes (TagWriter::writeAll: different files at once on the
// pool, rows naming the same file one after the other in row order, durable together) — while
// the catalogue, the log and the record are kept on the main thread by steps that writeFiles()
// hands over in row order. The log, `filesWritten` and the record come out exactly as a
// row-by-row run makes them.
//
//     auto batch = BatchApply::start(store, backups, log, rows, name, progress);  // main thread
//     runner.run({title, key, screen},
//         [batch](const JobContext& job) { batch->writeFiles(job, [&job](auto step) { job.post(step); }); },
//         [batch] { show(batch->record()); });
//
// Stop it with cancel(): writing stops at a row boundary and the record is finished. A job
// cancelled through the runner drops the steps not yet run: the rows whose files were
// written by then are missing from the log, but their backups carry the batch id, so undo
// still restores them.
class BatchApply : public std::enable_shared_from_this<BatchApply> {
public:
    // (row index, rows, song title) before each row; (rows, rows, "Done") at the end. Main thread.
    using Progress = std::function<void(size_t index, size_t total, const QString& text)>;
    // Runs a step on the main thread after every step handed over before it.
    using ToMainThread = std::function<void(std::function<void()>)>;

    // Main thread. Keeps the rows that have changes, makes the batch id and the record with
    // its first log line, and saves the record. A catalogue change that fails is logged and,
    // when `toasts` is given, shown there as it happens. Rows handed over with std::move are
    // not copied (a preview of the whole catalogue is large).
    static std::shared_ptr<BatchApply> start(CatalogStore& store, const TagBackupStore& backups, const BatchLog& log,
                                             std::vector<BatchRow> rows, const QString& name, Progress progress = {},
                                             ToastSink* toasts = nullptr);

    const QString& id() const { return batchID_; }
    // The rows with changes, which are the batch's rows.
    size_t count() const { return rows_.size(); }

    // Any one thread, once: writes the rows' files and hands a step per row, then a finishing
    // step, to `toMainThread`. Reports the share of rows handed over. Ends early, at a row
    // boundary, when the work or cancel() asks it to stop.
    void writeFiles(const Work& work, const ToMainThread& toMainThread);
    // Any thread: asks writeFiles() to stop at the next row boundary.
    void cancel() { cancel_.request_stop(); }

    // Main thread: the record as saved last; whole once finished() is true.
    const BatchRecord& record() const { return record_.record(); }
    bool finished() const { return finished_; }
    // Main thread, once finished: the record, moved out, with the rows let go (a batch over a
    // large catalogue holds much), so the apply keeps nothing.
    BatchRecord takeRecord();

    // Not for callers: use start().
    struct Private;
    BatchApply(Private, CatalogStore& store, const TagBackupStore& backups, const BatchLog& log,
               std::vector<BatchRow> rows, const QString& name, Progress progress, ToastSink* toasts);

private:
    struct FileOutcome {
        size_t row = 0;
        std::optional<TagWriteResult> written;
        std::optional<QString> tagChecksum;  // of the file written
        std::optional<QString> error;
        QString logLine;  // of the write or its failure
    };
    struct CatalogChange;

    // Hands a row's outcome to the main thread, where drain() takes every outcome waiting.
    void handOver(FileOutcome&& outcome, const ToMainThread& toMainThread);
    void drain(bool last = false);
    void applyRows(std::vector<FileOutcome>& outcomes);
    std::vector<CatalogChange> prepareCatalog(const std::vector<FileOutcome>& outcomes);
    void saveCatalog(std::vector<CatalogChange>& changes);
    void forget(const CatalogChange& change);
    void logFile(const FileOutcome& outcome);
    void finish();
    void save();

    CatalogStore& store_;
    TagBackupStore backups_;
    BatchLog log_;
    std::vector<BatchRow> rows_;
    Progress progress_;
    ToastSink* toasts_;
    // Main thread only, but for its id and name, which never change.
    EncodedRecord record_;
    const QString batchID_;  // read by the writing threads
    const QString reason_;   // "Batch: " + name
    std::stop_source cancel_;

    // Main thread only.
    QHash<QString, size_t> recordedSongs_;  // ids in songsBefore → their index there
    size_t applied_ = 0;
    bool finished_ = false;

    std::chrono::steady_clock::time_point nextDrain_{};

    std::mutex arrivedMutex_;
    std::vector<FileOutcome> arrived_;
    bool drainPosted_ = false;
};

namespace BatchEngine {

// The whole batch on the calling thread, which must own the store (the main thread), with
// the files written on the pool meanwhile. Blocks until done: for tests, the self-test and
// benchmarks; the batch screen runs BatchApply as a job.
BatchRecord apply(CatalogStore& store, const TagBackupStore& backups, const BatchLog& log,
                  const std::vector<BatchRow>& rows, const QString& name, BatchApply::Progress progress = {},
                  const Work& work = {});

}  // namespace BatchEngine
