#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "audio/writer/tag_backup_store.h"
#include "audio/writer/tag_writer.h"
#include "batch/batch_journal.h"
#include "batch/batch_log.h"
#include "batch/batch_log_text.h"
#include "batch/batch_record.h"
#include "batch/batch_row.h"
#include "platform/error.h"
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
//
// A group's catalogue save that finds the catalogue locked by another program waits: the
// progress says so, no further file is replaced, and the writing thread waits for the lock
// to go (WriteLockWait, off the main thread) and has the group saved again, its songs as
// they are stored then. So that no file follows a group whose save meets the lock, the rows
// of a group whose files were replaced are applied as soon as its last file is reported,
// before the next group replaces any. A stop while it waits gives up: one last try, then the songs it
// could not save are logged as not changed and leave the record, so the files, the catalogue
// and the record agree also for a batch stopped there.
//
// The record is saved on the main thread, a little after the files it names were replaced; so
// that a kill in between loses none of them, the writer first appends each group's files and
// backup ids to the batch's journal (BatchJournal), flushed, just before they are replaced, and
// the journal is removed once the finished record is saved (BatchLog reads a record left
// without its finishing line together with its journal, as interrupted). A record or journal
// that cannot be saved stops the batch before it changes another file or song: the writes
// under way replace nothing, and recordError() says why.
class BatchApply : public std::enable_shared_from_this<BatchApply> {
public:
    // (row index, rows, song title) before each row; (rows, rows, "Done") at the end. Main thread.
    using Progress = std::function<void(size_t index, size_t total, const QString& text)>;
    // Runs a step on the main thread after every step handed over before it.
    using ToMainThread = std::function<void(std::function<void()>)>;

    // Main thread. Checks that the disks it writes have room for the batch (requireSpace()),
    // keeps the rows that have changes, makes the batch id and the record with its first log
    // line, saves the record and opens the batch's journal. Throws FreeSpace::NotEnoughSpace
    // or SaveError, having changed nothing. A catalogue change that fails is logged and, when
    // `toasts` is given, shown there as it happens. Rows handed over with std::move are not
    // copied (a preview of the whole catalogue is large).
    static std::shared_ptr<BatchApply> start(CatalogStore& store, const TagBackupStore& backups, const BatchLog& log,
                                             std::vector<BatchRow> rows, const QString& name, Progress progress = {},
                                             ToastSink* toasts = nullptr);
    // Throws FreeSpace::NotEnoughSpace, with the figures, when a disk the batch of these rows
    // writes (its masters', the tag backups', the catalogue's and the log's) has less room than
    // the batch needs there (BatchSpace). Main thread; reads no file.
    static void requireSpace(const CatalogStore& store, const TagBackupStore& backups, const BatchLog& log,
                             const std::vector<BatchRow>& rows);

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
    // Main thread: why the record or the journal could not be saved (SaveError's text), which
    // stopped the batch; none while every save succeeded.
    std::optional<QString> recordError() const;

    // For tests: the checkpoints of the writes (none by default). Before writeFiles().
    void setCheckpoints(const WriteCheckpoints* checkpoints) { checkpoints_ = checkpoints; }
    // Main thread, once finished: the record, moved out, with the rows let go (a batch over a
    // large catalogue holds much), so the apply keeps nothing.
    BatchRecord takeRecord();

    // Not for callers: use start().
    struct Private;
    BatchApply(Private, CatalogStore& store, const TagBackupStore& backups, const BatchLog& log,
               std::vector<BatchRow> rows, EncodedRecord record, std::unique_ptr<BatchJournal> journal,
               Progress progress, ToastSink* toasts);
    ~BatchApply();

private:
    struct FileOutcome {
        size_t row = 0;
        std::optional<TagWriteResult> written;
        std::optional<QString> tagChecksum;  // of the file written
        std::optional<QString> error;
        QString logLine;  // of the write or its failure
    };
    struct CatalogChange;
    struct Waiting;
    enum class Saved { done, locked };

    // Hands a row's outcome to the main thread, where drain() takes every outcome waiting.
    void handOver(FileOutcome&& outcome, const ToMainThread& toMainThread);
    void drain(bool last = false);
    void applyRows(std::vector<FileOutcome>& outcomes);
    std::vector<CatalogChange> prepareCatalog(const std::vector<FileOutcome>& outcomes);
    // Saves the changes not saved yet; `locked` when another program holds the catalogue
    // (those not saved then stay unsaved, without an error).
    Saved saveCatalog(std::vector<CatalogChange>& changes);
    // After a lock: each song not saved yet as it is stored now, with the batch's values.
    void refresh(std::vector<CatalogChange>& changes);
    // Logs the rows of a group whose catalogue part is done, and saves the record.
    void completeRows(std::vector<FileOutcome>& outcomes, std::vector<CatalogChange>& changes);
    // Main thread: the waiting group saved again (or, once giving up, failed).
    void retryWaiting();
    // Main thread: the waiting group goes on waiting while a song of it is unsaved (the
    // progress says so); else its rows are completed, and those that arrived meanwhile applied.
    void settleWaiting();
    void setWaiting(bool waits);
    // Writing thread: returns once no group waits for the catalogue (or on a stop), having
    // waited for the lock and had the main thread save the group again as often as needed.
    void waitForCatalog(const ToMainThread& toMainThread, std::stop_token stop);
    // Writing thread: runs `step` on the main thread and waits for it; false on a stop.
    bool onMainThread(const ToMainThread& toMainThread, std::function<void()> step, std::stop_token stop);
    void forget(const CatalogChange& change);
    void logFile(const FileOutcome& outcome);
    void finish();
    // Saves the record; false, having stopped the batch, when it could not be saved.
    bool save();
    // Any thread: the record or journal could not be saved; stops the batch.
    void failRecord(const QString& error);
    // The writer's step just before a group's files are replaced: journals them, or refuses
    // once the batch has stopped for its record.
    void journal(const std::vector<TagWriter::ReplacingWrite>& writes, const std::vector<TagWriteRequest>& requests);
    // The tag checksum journalled for a backup's new file, handed out once.
    std::optional<QString> journalledTags(const QString& backupID);
    // Whether the write of this request is the last of the group journalled last (once).
    bool endsJournalledGroup(size_t request);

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
    std::unique_ptr<BatchJournal> journal_;  // the writing thread appends, the main thread removes
    std::mutex journalledMutex_;
    QHash<QString, QString> journalledTags_;  // backup id → its new file's tag checksum, until written
    std::optional<size_t> lastJournalled_;    // the last request of the group journalled last
    const WriteCheckpoints* checkpoints_ = nullptr;
    std::atomic<bool> recordFailed_{false};
    mutable std::mutex recordErrorMutex_;
    std::optional<QString> recordError_;

    // Main thread only.
    QHash<QString, size_t> recordedSongs_;  // ids in songsBefore → their index there
    size_t applied_ = 0;
    bool finished_ = false;
    std::unique_ptr<Waiting> waiting_;  // the group whose catalogue save waits for a lock
    bool givingUp_ = false;             // finishing: a lock still held fails what waits for it

    // The catalogue's file, for waiting on its lock off the main thread.
    const QString catalogPath_;
    std::mutex catalogMutex_;
    std::condition_variable_any catalogSignal_;
    bool catalogWaits_ = false;  // waiting_ is set, as the writing thread sees it
    std::uint64_t mainStepsAsked_ = 0;
    std::uint64_t mainStepsRun_ = 0;

    std::chrono::steady_clock::time_point nextDrain_{};

    std::mutex arrivedMutex_;
    std::vector<FileOutcome> arrived_;
    bool drainPosted_ = false;
};

// A batch that stopped because its record could not be saved: the record as far as it got
// (every file it changed is in it, or in its journal) and, in text(), why.
class BatchStopped : public AppError {
public:
    BatchStopped(BatchRecord record, const QString& why)
        : AppError(Domain::file, BatchLogText::stoppedForRecord(why)), record_(std::move(record)) {}
    const BatchRecord& record() const { return record_; }

private:
    BatchRecord record_;
};

namespace BatchEngine {

// The whole batch on the calling thread, which must own the store (the main thread), with
// the files written on the pool meanwhile. Blocks until done: for tests, the self-test and
// benchmarks; the batch screen runs BatchApply as a job. Throws what BatchApply::start()
// throws, and BatchStopped when the record could not be saved on the way.
BatchRecord apply(CatalogStore& store, const TagBackupStore& backups, const BatchLog& log,
                  const std::vector<BatchRow>& rows, const QString& name, BatchApply::Progress progress = {},
                  const Work& work = {});

}  // namespace BatchEngine
