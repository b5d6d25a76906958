#pragma once

#include <QHash>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "audio/writer/tag_backup_store.h"
#include "audio/writer/tag_writer.h"
#include "batch/batch_journal.h"
#include "batch/batch_log.h"
#include "batch/batch_log_lines.h"
#include "batch/batch_log_text.h"
#include "batch/batch_record.h"
#include "batch/batch_row.h"
#include "batch/catalog_steps.h"
#include "platform/error.h"
#include "platform/toast_sink.h"
#include "platform/work.h"

class CatalogReader;
class CatalogStore;

// Applies a planned batch: for every row with changes, in row order, the catalogue changes
// (saved onto the song as stored at that moment, changing only the planned fields; a song
// deleted meanwhile stays deleted), the writer credit, and the tag write of its master file
// through the verified write pipeline (backed up under the batch's id), each logged. The
// batch is recorded in the batch log before the first row.
//
// All but the catalogue's changes runs on the thread that calls writeFiles() (a job's, as the
// batch screen runs it), so that a batch over a whole catalogue never holds the window: the
// files are written as one batch of writes (TagWriter::writeAll: different files at once on
// the pool, rows naming the same file one after the other in row order, durable together), and
// the rows handed over are applied in groups. A group is applied once a group of files is in
// (see below), once as many rows wait as were applied before (within bounds: a group of the
// first rows is small, so that they show at once, and no group is so large that the progress
// stands still while it is made ready), and at the end. For each group this thread reads the
// songs as a snapshot of the catalogue holds them, puts them into the record and appends them
// to its record in the log (BatchLog::append: a batch over a whole catalogue writes each song
// once); then hands the catalogue's changes to the main thread in steps of about a frame
// (CatalogSteps), each with the progress of its rows and one store notice, and waits for each;
// then logs the rows. The log, `filesWritten` and the record come out exactly as a row-by-row
// run makes them.
//
//     runner.run({title, key, screen},
//         [rows = std::move(rows)](const JobContext& job) mutable {
//             auto batch = BatchApply::start(store, backups, log, std::move(rows), name, progress);
//             batch->writeFiles(job, [&job](auto step) { job.post(step); });
//             return batch->takeRecord();
//         },
//         [](BatchRecord record) { show(record); });
//
// Starting it checks the room on the disks and writes the record, which for a whole catalogue
// takes a while: it runs on any thread, the job's too, so that the window turns meanwhile.
//
// What the record gained is saved before a group's songs change (with the log of the groups
// before it), or after the group when it changes none, and once more when the batch finishes,
// each part flushed to disk before the changes it records, and the catalogue's journal flushed
// before the finishing part: a batch cut short by a crash or a power cut can still be undone for
// what it did (file backups carry the batch id in any case). A song that changed in the
// catalogue after the snapshot is saved as it is stored when its step comes, with the batch's
// values, and the record takes it as that (a crash before the next save leaves the earlier state
// in the record, which an undo compares field by field).
//
// Stop it with cancel(): the rows not started stay as they are, and those whose files were
// written are applied, so that the files, the catalogue and the record agree; writing stops at
// a row boundary and the record is finished. A job cancelled through the runner drops the steps
// not yet run: the batch then changes nothing more and leaves its record unfinished, with its
// journal (the next reading of the log takes it as interrupted, with the files it replaced).
//
// A step whose save finds the catalogue locked by another program waits: the progress says
// so, no further file is replaced, and the writing thread waits for the lock to go
// (WriteLockWait) and hands the step over again, its songs as they are stored then. So that no
// file follows a group whose save meets the lock, the rows of a group whose files were replaced
// are applied as soon as its last file is reported, before the next group replaces any. A stop
// while it waits gives up: one last try, then the songs it could not save are logged as not
// changed and leave the record, so the files, the catalogue and the record agree also for a
// batch stopped there.
//
// The record is saved a little after the files it names were replaced; so that a kill in
// between loses none of them, the writer first appends each group's files and backup ids to
// the batch's journal (BatchJournal), flushed, just before they are replaced, and the journal
// is removed once the finished record is saved (BatchLog reads a record left without its
// finishing line together with its journal, as interrupted). A record or journal that cannot
// be saved stops the batch before it changes another file or song: the writes under way
// replace nothing, and recordError() says why.
class BatchApply {
public:
    // (row index, rows, song title) before each row; (rows, rows, "Done") at the end. Main thread.
    using Progress = std::function<void(size_t index, size_t total, const QString& text)>;
    // Runs a step on the main thread after every step handed over before it, or drops it
    // (destroys it unrun: the other side has gone).
    using ToMainThread = HandedStep::Post;

    // Any thread: of the store it reads only its folder's name, and the batch uses the store
    // on the main thread alone. Checks that the disks it writes have room for the batch
    // (requireSpace()), makes the batch id and the record with its first log line, saves the
    // record, opens the batch's journal and keeps the rows that have changes. Throws
    // FreeSpace::NotEnoughSpace or SaveError, having changed nothing. A catalogue change that
    // fails is logged and, when `toasts` is given, shown there as it happens. Rows handed over
    // with std::move are not copied (a preview of the whole catalogue is large).
    static std::shared_ptr<BatchApply> start(CatalogStore& store, const TagBackupStore& backups, const BatchLog& log,
                                             std::vector<BatchRow> rows, const QString& name, Progress progress = {},
                                             ToastSink* toasts = nullptr);
    // The same, taking `rows` (left empty) only once the batch has started: a refusal leaves
    // them as they were, for a preview that stays.
    static std::shared_ptr<BatchApply> startTaking(CatalogStore& store, const TagBackupStore& backups,
                                                   const BatchLog& log, std::vector<BatchRow>& rows,
                                                   const QString& name, Progress progress = {},
                                                   ToastSink* toasts = nullptr);
    // Throws FreeSpace::NotEnoughSpace, with the figures, when a disk the batch of these rows
    // writes (its masters', the tag backups', the catalogue's and the log's) has less room than
    // the batch needs there (BatchSpace). Any thread; reads no file's content (a master that
    // planning did not measure is asked for its size).
    static void requireSpace(const CatalogStore& store, const TagBackupStore& backups, const BatchLog& log,
                             const std::vector<BatchRow>& rows);

    const QString& id() const { return batchID_; }
    // The rows with changes, which are the batch's rows.
    size_t count() const { return count_; }

    // Any one thread but the main thread's (which it waits for), once: writes the rows' files
    // and applies the rows, handing the catalogue's steps to `toMainThread` and waiting for
    // each, then finishes the record. Reports the share of rows handed over. Ends early, at a
    // row boundary, when the work or cancel() asks it to stop, and at once, unfinished, when a
    // step is dropped. On the main thread itself only with a `toMainThread` that runs each
    // step at once (BatchEngine::apply).
    void writeFiles(const Work& work, const ToMainThread& toMainThread);
    // Any thread: asks writeFiles() to stop at the next row boundary.
    void cancel() { cancel_.request_stop(); }

    // Once writeFiles() has returned: the record as saved last, whole when finished() is true.
    const BatchRecord& record() const { return record_.record(); }
    bool finished() const { return finished_; }
    // Any thread: why the record or the journal could not be saved (SaveError's text), which
    // stopped the batch; none while every save succeeded.
    std::optional<QString> recordError() const;

    // For tests: the checkpoints of the writes (none by default). Before writeFiles().
    void setCheckpoints(const WriteCheckpoints* checkpoints) { checkpoints_ = checkpoints; }
    // Once writeFiles() has returned, on any one thread: the record, moved out, with the rows
    // let go of on the pool (a batch over a large catalogue holds much, which takes a while to
    // free), so the apply keeps nothing.
    BatchRecord takeRecord();
    // Once writeFiles() has returned, on any one thread: the lines of the record's log as a
    // screen keeps them, moved out. They are made as the batch logs them, so that a batch over
    // a whole catalogue shows its log without a long wait once it is done.
    BatchLogLines takeLogLines();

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
    enum class Saved { done, locked };

    // Writing thread: keeps a row's outcome for the next group, and applies the rows kept when
    // they are due.
    void handOver(FileOutcome&& outcome, CatalogSteps& steps);
    // Writing thread: applies the rows kept as a group.
    void applyKept(CatalogSteps& steps);
    // Main thread: the progress before the row, unless it was shown already.
    void showProgress(const FileOutcome& outcome);
    // Writing thread, while it makes a group ready (which takes a while): the progress before
    // each of these rows, handed to the main thread without waiting, a few times a second at
    // most; false when it is not time yet.
    bool tellPreparing(std::span<const FileOutcome> outcomes, CatalogSteps& steps);
    // Writing thread: a step was dropped; nothing changes any more.
    void abandon();
    // Writing thread: the songs the rows change, as `catalog` holds them (or as an earlier row
    // of the group leaves them), recorded; once a stop comes, only those of the rows up to the
    // last whose file was written.
    std::vector<CatalogChange> prepareCatalog(const std::vector<FileOutcome>& outcomes, const CatalogReader& catalog,
                                              CatalogSteps& steps);
    // Writing thread: the rows [from, to) of the group in one step on the main thread, waiting
    // for another program's lock as long as no stop comes; false when a step was dropped.
    bool applyStep(const std::vector<FileOutcome>& outcomes, size_t from, size_t to, std::span<CatalogChange> changes,
                   CatalogSteps& steps);
    // Main thread: saves the changes not saved yet, each onto its song as stored now (or none,
    // deleted since); `locked` when another program holds the catalogue (those not saved then
    // stay unsaved, without an error).
    Saved saveCatalog(std::span<CatalogChange> changes);
    // Writing thread: the record takes the songs a step saved as stored then.
    void followRefreshed(std::span<CatalogChange> changes);
    // Writing thread: on a stop, the rows after the last whose file was written go, unapplied,
    // with their changes (left out of the record again); from `from` on.
    void cutOnStop(std::vector<FileOutcome>& outcomes, std::vector<CatalogChange>& changes, size_t from);
    // Logs the rows of a group whose catalogue part is done.
    void completeRows(const std::vector<FileOutcome>& outcomes, std::vector<CatalogChange>& changes);
    void forget(const CatalogChange& change);
    void logFile(const FileOutcome& outcome);
    // A line into the record's log and logLines_.
    void addLogLine(const QString& text);
    // Writing thread: the finishing lines and the last save, then "Done"; nothing once abandoned.
    void finish(CatalogSteps& steps);
    // Appends what the record gained to it; false, having stopped the batch, when it could not
    // be saved (then or before).
    bool save();
    bool stopping() const { return stop_.stop_requested(); }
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
    const size_t count_;
    Progress progress_;
    ToastSink* toasts_;
    // The writing thread's, but for its id and name, which never change.
    EncodedRecord record_;
    const QString batchID_;  // read by the writing threads
    const QString reason_;   // "Batch: " + name
    std::stop_source cancel_;
    // Asked by cancel(), the work, a record that cannot be saved, or a step dropped.
    std::stop_source stop_;
    std::unique_ptr<BatchJournal> journal_;  // the writer appends; removed once finished
    std::mutex journalledMutex_;
    QHash<QString, QString> journalledTags_;  // backup id → its new file's tag checksum, until written
    std::optional<size_t> lastJournalled_;    // the last request of the group journalled last
    const WriteCheckpoints* checkpoints_ = nullptr;
    std::atomic<bool> recordFailed_{false};
    mutable std::mutex recordErrorMutex_;
    std::optional<QString> recordError_;
    std::atomic<bool> finished_{false};

    // The writing thread's.
    QHash<QString, size_t> recordedSongs_;  // ids in songsBefore → their index there
    std::vector<FileOutcome> kept_;         // the rows handed over since the last group
    size_t applied_ = 0;
    bool abandoned_ = false;  // a step was dropped: nothing more changes
    // The rows shown in the progress: the main thread's, shared with the steps handed over
    // without waiting (which may run after the batch has gone).
    struct ShownRows {
        Progress progress;
        size_t next = 0;  // the rows before this one were shown

        void show(size_t row, size_t rows, const QString& title) {
            if (row < next) return;
            next = row + 1;
            if (progress) progress(row, rows, title);
        }
    };
    std::shared_ptr<ShownRows> shown_;
    // The record's log as a screen keeps it (the writing thread's).
    BatchLogLines logLines_;
    // The writing thread's: when tellPreparing() may hand the next progress over.
    std::chrono::steady_clock::time_point nextTold_{};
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
