#include "batch/batch_apply.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <chrono>

#include "batch/batch_log_text.h"
#include "batch/batch_space.h"
#include "batch/batch_targets.h"
#include "batch/catalog_locked.h"
#include "batch/tag_checksum.h"
#include "platform/error.h"
#include "platform/parallel.h"
#include "platform/safe_save.h"
#include "store/catalog_store.h"
#include "store/store_edit.h"
#include "store/write_lock_wait.h"
#include "tagsync/master_files.h"

struct BatchApply::Private {};

namespace {

// The least time between two drains of rows on the main thread.
constexpr std::chrono::milliseconds kDrainGap{100};

bool writesFile(const BatchRow& row) { return row.file && !row.edit.isEmpty(); }

BatchRecord firstRecord(const QString& name, size_t rows) {
    BatchRecord record;
    record.date = Date::now();
    record.id = BatchRecords::makeBatchID(record.date);
    record.name = name;
    record.log.append(BatchLogText::applyHeader(name, record.date, rows));
    return record;
}

// `current` with the row's planned catalogue values.
Song withBatchValues(Song current, const BatchRow& row) {
    for (const BatchCatalogTarget& target : kBatchCatalogTargets)
        if (!Text::equal(row.song.*target.member, row.newSong.*target.member))
            current.*target.member = row.newSong.*target.member;
    return current;
}

}  // namespace

// The catalogue part of one row: the song as it will be saved and the credit to create, or
// why nothing is saved.
struct BatchApply::CatalogChange {
    size_t row = 0;
    std::optional<Song> after;
    std::optional<Credit> credit;
    std::optional<size_t> recorded;  // index of the song in the record's songsBefore
    // A song recorded by an earlier row: its index and the after-state this row replaced.
    std::optional<std::pair<size_t, Song>> replacedAfter;
    bool gone = false;  // deleted since it was planned
    bool saved = false;
    std::optional<QString> error;

    bool unsaved() const { return after && !error && !saved; }
};

struct BatchApply::Waiting {
    std::vector<FileOutcome> outcomes;
    std::vector<CatalogChange> changes;
};

std::shared_ptr<BatchApply> BatchApply::start(CatalogStore& store, const TagBackupStore& backups, const BatchLog& log,
                                              std::vector<BatchRow> rows, const QString& name, Progress progress,
                                              ToastSink* toasts) {
    requireSpace(store, backups, log, rows);
    std::erase_if(rows, [](const BatchRow& row) { return !row.hasChanges(); });
    rows.shrink_to_fit();
    // Its journal ready before the first file is replaced, and recorded before anything
    // changes; a failure leaves neither behind.
    EncodedRecord record(firstRecord(name, rows.size()));
    QDir().mkpath(log.folder());
    auto journal = std::make_unique<BatchJournal>(log.journalFile(record.record().id));
    const QString& id = record.record().id;
    try {
        log.write(record);
    } catch (...) {
        journal->remove();
        QFile::remove(log.recordFile(id));  // one of the two files may have been written
        QFile::remove(log.textFile(id));
        throw;
    }
    return std::make_shared<BatchApply>(Private{}, store, backups, log, std::move(rows), std::move(record),
                                        std::move(journal), std::move(progress), toasts);
}

void BatchApply::requireSpace(const CatalogStore& store, const TagBackupStore& backups, const BatchLog& log,
                              const std::vector<BatchRow>& rows) {
    BatchSpace::require(rows, {store.folder(), backups.folder(), log.folder()});
}

BatchApply::BatchApply(Private, CatalogStore& store, const TagBackupStore& backups, const BatchLog& log,
                       std::vector<BatchRow> rows, EncodedRecord record, std::unique_ptr<BatchJournal> journal,
                       Progress progress, ToastSink* toasts)
    : store_(store),
      backups_(backups),
      log_(log),
      rows_(std::move(rows)),
      progress_(std::move(progress)),
      toasts_(toasts),
      record_(std::move(record)),
      batchID_(record_.record().id),
      reason_(QStringLiteral("Batch: ") + record_.record().name),
      journal_(std::move(journal)),
      catalogPath_(store.dbPath()) {}

BatchApply::~BatchApply() = default;

std::optional<QString> BatchApply::recordError() const {
    std::lock_guard lock(recordErrorMutex_);
    return recordError_;
}

void BatchApply::failRecord(const QString& error) {
    {
        std::lock_guard lock(recordErrorMutex_);
        if (!recordError_) recordError_ = error;
    }
    recordFailed_ = true;
    cancel_.request_stop();
}

void BatchApply::journal(const std::vector<TagWriter::ReplacingWrite>& writes,
                         const std::vector<TagWriteRequest>& requests) {
    if (recordFailed_) throw AppError(AppError::Domain::file, BatchLogText::notWrittenForRecord());
    // Each new file's tags, so that after a kill the files it replaced are known from those it
    // did not reach; and what the record keeps as written.
    std::vector<BatchJournal::Entry> entries(writes.size());
    Parallel::forEach(writes.size(), [&](size_t i) {
        const TagWriter::ReplacingWrite& write = writes[i];
        const QString& path = requests[write.index].url;
        entries[i] = {write.backupID, path, TagChecksum::ofFileAs(write.newFile, path).value_or(QString())};
    });
    try {
        journal_->append(entries);
    } catch (const SaveError& error) {
        failRecord(error.text());
        throw;
    }
    std::lock_guard lock(journalledMutex_);
    for (const BatchJournal::Entry& entry : entries)
        if (!entry.tags.isEmpty()) journalledTags_.insert(entry.backupID, entry.tags);
    for (const TagWriter::ReplacingWrite& write : writes)
        lastJournalled_ = std::max(lastJournalled_.value_or(write.index), write.index);
}

bool BatchApply::endsJournalledGroup(size_t request) {
    std::lock_guard lock(journalledMutex_);
    if (lastJournalled_ != request) return false;
    lastJournalled_.reset();
    return true;
}

std::optional<QString> BatchApply::journalledTags(const QString& backupID) {
    std::lock_guard lock(journalledMutex_);
    const auto it = journalledTags_.constFind(backupID);
    if (it == journalledTags_.cend()) return std::nullopt;
    QString tags = *it;
    journalledTags_.erase(it);
    return tags;
}

void BatchApply::writeFiles(const Work& work, const ToMainThread& toMainThread) {
    const size_t count = rows_.size();
    // The rows that write a file, as one batch of writes: files written at once on the pool, a
    // file named twice in row order, durable together.
    std::vector<TagWriteRequest> requests;
    std::vector<size_t> rowOf;
    for (size_t i = 0; i < count; ++i) {
        if (!writesFile(rows_[i])) continue;
        requests.push_back({*rows_[i].file, rows_[i].edit});
        rowOf.push_back(i);
    }
    // Stops when the work or cancel() asks; the writes under way finish first.
    std::stop_source stop;
    const std::stop_callback cancelled(cancel_.get_token(), [&stop] { stop.request_stop(); });
    const std::stop_callback workStopped(work.stop, [&stop] { stop.request_stop(); });
    const auto stopping = [&] { return stop.stop_requested(); };
    size_t handed = 0;
    // Hands over the rows before `row` that write no file (unless asked to stop), then `written`.
    const auto handUpTo = [&](size_t row, std::optional<FileOutcome> written) {
        for (; handed < row; ++handed) {
            if (stopping()) return false;
            handOver(FileOutcome{handed, std::nullopt, std::nullopt}, toMainThread);
            work.report(handed + 1, count);
        }
        if (written) {
            handOver(std::move(*written), toMainThread);
            work.report(++handed, count);
        }
        return true;
    };
    try {
        if (handUpTo(rowOf.empty() ? count : rowOf.front(), std::nullopt) && !stopping()) {
            MasterFiles::writeAll(
                requests, reason_, batchID_, backups_,
                [&](size_t index, TagWriteOutcome&& outcome, const MasterFiles::Report& report) {
                    FileOutcome file{rowOf[index], std::nullopt, std::nullopt, std::nullopt, report.logLine};
                    if (outcome.result) {
                        file.written = std::move(outcome.result);
                        // What the batch wrote, so that its undo can tell whether the file was
                        // retagged since: as journalled, taken from the new file before it
                        // replaced the master.
                        file.tagChecksum = journalledTags(file.written->backup.id);
                    } else {
                        file.error = report.toast;
                    }
                    // A row that writes a file is handed over even when a stop was asked for
                    // meanwhile: its file is written.
                    handOver(std::move(file), toMainThread);
                    work.report(++handed, count);
                    // The rows up to the next one that writes a file, or to the end.
                    handUpTo(index + 1 < rowOf.size() ? rowOf[index + 1] : count, std::nullopt);
                    // No further group replaces its files before the catalogue has taken the
                    // songs of this one, nor while it waits for another program's lock: once the
                    // group's last file is in, its rows are applied at once, not at the next drain.
                    if (endsJournalledGroup(index)) {
                        const auto applyHanded = [this] { drain(true); };
                        onMainThread(toMainThread, applyHanded, stop.get_token());
                    }
                    waitForCatalog(toMainThread, stop.get_token());
                },
                stop.get_token(),
                [&](const std::vector<TagWriter::ReplacingWrite>& writes) { journal(writes, requests); }, checkpoints_);
        }
        // Every row handed over is applied before the batch finishes, waiting for the
        // catalogue for as long as another program holds it.
        const auto applyAllHanded = [this] { drain(true); };
        if (!stopping() && onMainThread(toMainThread, applyAllHanded, stop.get_token()))
            waitForCatalog(toMainThread, stop.get_token());
    } catch (...) {
        toMainThread([self = shared_from_this()] { self->finish(); });
        throw;
    }
    toMainThread([self = shared_from_this()] { self->finish(); });
}

void BatchApply::waitForCatalog(const ToMainThread& toMainThread, std::stop_token stop) {
    for (;;) {
        {
            std::lock_guard lock(catalogMutex_);
            if (!catalogWaits_) return;
        }
        if (!WriteLockWait::untilFree(catalogPath_, stop)) return;
        const auto saveAgain = [this] { retryWaiting(); };
        if (!onMainThread(toMainThread, saveAgain, stop)) return;
    }
}

bool BatchApply::onMainThread(const ToMainThread& toMainThread, std::function<void()> step, std::stop_token stop) {
    std::uint64_t ticket = 0;
    {
        std::lock_guard lock(catalogMutex_);
        ticket = ++mainStepsAsked_;
    }
    toMainThread([self = shared_from_this(), step = std::move(step), ticket] {
        step();
        {
            std::lock_guard lock(self->catalogMutex_);
            self->mainStepsRun_ = std::max(self->mainStepsRun_, ticket);
        }
        self->catalogSignal_.notify_all();
    });
    std::unique_lock lock(catalogMutex_);
    return catalogSignal_.wait(lock, stop, [&] { return mainStepsRun_ >= ticket; });
}

void BatchApply::setWaiting(bool waits) {
    {
        std::lock_guard lock(catalogMutex_);
        catalogWaits_ = waits;
    }
    catalogSignal_.notify_all();
}

void BatchApply::handOver(FileOutcome&& outcome, const ToMainThread& toMainThread) {
    bool post = false;
    {
        std::lock_guard lock(arrivedMutex_);
        arrived_.push_back(std::move(outcome));
        post = !drainPosted_;
        drainPosted_ = true;
    }
    if (post) toMainThread([self = shared_from_this()] { self->drain(); });
}

void BatchApply::drain(bool last) {
    const auto now = std::chrono::steady_clock::now();
    std::vector<FileOutcome> outcomes;
    {
        std::lock_guard lock(arrivedMutex_);
        drainPosted_ = false;
        // Rows are applied in order: none while a group waits for the catalogue.
        if (waiting_) return;
        // Every drain saves the whole record, which grows with the batch: rows that arrive in
        // quick succession are applied together, the next row to arrive asks again, and
        // finish() takes whatever is left.
        if (!last && now < nextDrain_) return;
        outcomes.swap(arrived_);
    }
    if (outcomes.empty()) return;
    applyRows(outcomes);
    nextDrain_ = std::chrono::steady_clock::now() + kDrainGap;
}

void BatchApply::applyRows(std::vector<FileOutcome>& outcomes) {
    if (progress_)
        for (const FileOutcome& o : outcomes) progress_(o.row, rows_.size(), rows_[o.row].song.displayTitle());
    std::vector<CatalogChange> changes = prepareCatalog(outcomes);
    // Recorded before the catalogue changes too: a crash from here on leaves a record that
    // undoes them (songs not changed yet are put back as they are). Once the record could not
    // be saved, no song changes any more.
    const bool changesSongs =
        std::any_of(changes.begin(), changes.end(), [](const CatalogChange& c) { return c.after.has_value(); });
    if (changesSongs && !recordFailed_ && save()) {
        if (saveCatalog(changes) == Saved::locked) {
            if (!givingUp_) {
                waiting_ = std::make_unique<Waiting>(Waiting{std::move(outcomes), std::move(changes)});
                settleWaiting();
                return;
            }
            for (CatalogChange& change : changes)
                if (change.unsaved()) change.error = BatchLogText::notChangedWhileLocked();
        }
    } else {
        for (CatalogChange& change : changes)
            if (change.after && !change.error) change.error = BatchLogText::notChangedForRecord();
    }
    completeRows(outcomes, changes);
}

void BatchApply::retryWaiting() {
    if (!waiting_) return;
    // Saved again after a wait: the songs may have changed meanwhile, and the record names
    // them as they will be saved before they are.
    refresh(waiting_->changes);
    if (recordFailed_ || !save()) {
        for (CatalogChange& change : waiting_->changes)
            if (change.unsaved()) change.error = BatchLogText::notChangedForRecord();
    } else if (saveCatalog(waiting_->changes) == Saved::locked && givingUp_) {
        for (CatalogChange& change : waiting_->changes)
            if (change.unsaved()) change.error = BatchLogText::notChangedWhileLocked();
    }
    settleWaiting();
}

void BatchApply::settleWaiting() {
    if (std::any_of(waiting_->changes.begin(), waiting_->changes.end(),
                    [](const CatalogChange& change) { return change.unsaved(); })) {
        setWaiting(true);
        if (progress_) progress_(applied_, rows_.size(), BatchLogText::waitingForCatalog());
        return;
    }
    const std::unique_ptr<Waiting> group = std::move(waiting_);
    setWaiting(false);
    completeRows(group->outcomes, group->changes);
    drain(true);  // the rows that arrived meanwhile
}

void BatchApply::completeRows(std::vector<FileOutcome>& outcomes, std::vector<CatalogChange>& changes) {
    size_t next = 0;
    for (const FileOutcome& outcome : outcomes) {
        const BatchRow& row = rows_[outcome.row];
        if (next < changes.size() && changes[next].row == outcome.row) {
            const CatalogChange& change = changes[next++];
            const QString title = row.song.displayTitle();
            if (change.gone)
                record_.addLogLine(BatchLogText::catalogSongGone(title));
            else if (change.error)
                record_.addLogLine(BatchLogText::catalogFailed(title, *change.error));
            else
                record_.addLogLine(BatchLogText::catalogChanged(title, row.catalog));
        }
        logFile(outcome);
        ++applied_;
    }
    // Songs and credits whose save failed (or that went meanwhile) leave the record again.
    for (auto it = changes.rbegin(); it != changes.rend(); ++it)
        if (it->error || it->gone) forget(*it);
    save();
}

void BatchApply::refresh(std::vector<CatalogChange>& changes) {
    QHash<QString, size_t> earlierInRun;
    for (size_t i = 0; i < changes.size(); ++i) {
        CatalogChange& change = changes[i];
        const QString& id = rows_[change.row].song.id;
        if (change.unsaved()) {
            std::optional<Song> current;
            if (const auto it = earlierInRun.constFind(id); it != earlierInRun.cend()) current = changes[*it].after;
            if (!current) current = store_.song(id);
            if (!current) {
                change.gone = true;
                change.after.reset();
                continue;
            }
            change.after = withBatchValues(*current, rows_[change.row]);
            if (change.recorded) record_.setSongAfter(*change.recorded, *change.after);
            if (change.replacedAfter) record_.setSongAfter(change.replacedAfter->first, *change.after);
        }
        if (change.after && !change.error) earlierInRun.insert(id, i);
    }
}

std::vector<BatchApply::CatalogChange> BatchApply::prepareCatalog(const std::vector<FileOutcome>& outcomes) {
    std::vector<CatalogChange> changes;
    QHash<QString, size_t> earlierInRun;  // a song named by two rows builds on the first
    for (const FileOutcome& outcome : outcomes) {
        const BatchRow& row = rows_[outcome.row];
        if (row.catalog.isEmpty()) continue;
        CatalogChange change{outcome.row};
        std::optional<Song> current;
        if (const auto it = earlierInRun.constFind(row.song.id); it != earlierInRun.cend())
            current = changes[*it].after;
        if (!current) current = store_.song(row.song.id);
        if (!current) {
            change.gone = true;
            changes.push_back(std::move(change));
            continue;
        }
        Song after = withBatchValues(*current, row);
        // Each song is recorded once, as it was before the batch first changed it, with what
        // the batch made of it last.
        try {
            if (const auto it = recordedSongs_.constFind(row.song.id); it == recordedSongs_.cend()) {
                record_.addSong(*current, after);
                change.recorded = record_.record().songsBefore.size() - 1;
                recordedSongs_.insert(row.song.id, *change.recorded);
            } else if (const Song* previous = record_.record().songAfter(*it)) {
                change.replacedAfter.emplace(*it, *previous);
                record_.setSongAfter(*it, after);
            }
        } catch (const std::exception& error) {
            change.error = errorText(error);  // not recorded, so not changed either
            changes.push_back(std::move(change));
            continue;
        }
        change.after = std::move(after);
        if (row.addWriter) {
            Credit credit;
            credit.songId = row.song.id;
            credit.name = *row.addWriter;
            credit.role = QStringLiteral("Writer");
            credit.split = 100;
            credit.pro = QStringLiteral("None");
            record_.addCreditID(credit.id);
            change.credit = std::move(credit);
        }
        earlierInRun.insert(row.song.id, changes.size());
        changes.push_back(std::move(change));
    }
    return changes;
}

BatchApply::Saved BatchApply::saveCatalog(std::vector<CatalogChange>& changes) {
    std::vector<CatalogChange*> pending;
    for (CatalogChange& change : changes)
        if (change.unsaved()) pending.push_back(&change);
    if (pending.empty()) return Saved::done;
    const auto write = [](StoreEdit& edit, const CatalogChange& change) {
        edit.save(*change.after);
        if (change.credit) edit.save(*change.credit);
    };
    // All in one transaction and one notice; row by row only to find the rows that fail.
    try {
        store_.edit([&](StoreEdit& edit) {
            for (const CatalogChange* change : pending) write(edit, *change);
        });
        for (CatalogChange* change : pending) change->saved = true;
        return Saved::done;
    } catch (const std::exception& error) {
        if (lockedByAnother(error)) return Saved::locked;
        if (pending.size() == 1) {
            pending.front()->error = errorText(error);
            if (toasts_) toasts_->report(error);
            return Saved::done;
        }
    }
    for (CatalogChange* change : pending) {
        try {
            store_.edit([&](StoreEdit& edit) { write(edit, *change); });
            change->saved = true;
        } catch (const std::exception& error) {
            if (lockedByAnother(error)) return Saved::locked;
            change->error = errorText(error);
            if (toasts_) toasts_->report(error);
        }
    }
    return Saved::done;
}

void BatchApply::forget(const CatalogChange& change) {
    if (change.recorded) {
        recordedSongs_.remove(record_.record().songsBefore[*change.recorded].id);
        record_.removeSong(*change.recorded);
        for (auto it = recordedSongs_.begin(); it != recordedSongs_.end(); ++it)
            if (*it > *change.recorded) --*it;
    }
    if (change.replacedAfter) record_.setSongAfter(change.replacedAfter->first, change.replacedAfter->second);
    if (change.credit) record_.removeCreditID(change.credit->id);
}

void BatchApply::logFile(const FileOutcome& outcome) {
    const BatchRow& row = rows_[outcome.row];
    if (outcome.written) {
        record_.addFile(*row.file);
        if (outcome.tagChecksum) record_.addTagsWritten(outcome.written->backup.id, *outcome.tagChecksum);
        record_.addLogLine(outcome.logLine);
    } else if (outcome.error) {
        record_.addLogLine(outcome.logLine);
    } else if (row.fileNote && row.edit.isEmpty()) {
        record_.addLogLine(BatchLogText::fileSkipped(row.song.displayTitle(), *row.fileNote));
    }
}

void BatchApply::finish() {
    if (finished_) return;
    // Stopped (or ended) while the catalogue was locked: one last try, then the songs not
    // saved are logged as not changed.
    givingUp_ = true;
    retryWaiting();
    drain(true);
    const size_t count = rows_.size();
    if (const auto error = recordError()) record_.addLogLine(BatchLogText::recordFailed(*error));
    if (applied_ < count) record_.addLogLine(BatchLogText::stopped(applied_, count));
    if (progress_) progress_(count, count, QStringLiteral("Done"));
    record_.addLogLine(BatchLogText::finished(record().songsBefore.size(), size_t(record().filesWritten.size())));
    finished_ = true;
    // The record names every file now; until it is saved, the journal names them too.
    if (save()) journal_->remove();
    journal_.reset();
}

BatchRecord BatchApply::takeRecord() {
    std::vector<BatchRow>().swap(rows_);
    recordedSongs_ = {};
    return record_.take();
}

// The first and the last save are flushed to disk; those between are left to the system.
bool BatchApply::save() {
    try {
        log_.write(record_, finished_ || applied_ == 0);
        return true;
    } catch (const std::exception& error) {
        failRecord(errorText(error));
        return false;
    }
}

namespace BatchEngine {

BatchRecord apply(CatalogStore& store, const TagBackupStore& backups, const BatchLog& log,
                  const std::vector<BatchRow>& rows, const QString& name, BatchApply::Progress progress,
                  const Work& work) {
    auto batch = BatchApply::start(store, backups, log, rows, name, std::move(progress));
    batch->writeFiles(work, [](const std::function<void()>& step) { step(); });
    if (const auto error = batch->recordError()) throw BatchStopped(batch->record(), *error);
    return batch->record();
}

}  // namespace BatchEngine
