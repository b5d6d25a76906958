#include "batch/batch_apply.h"

#include <QFile>
#include <algorithm>

#include "batch/batch_log_text.h"
#include "batch/batch_space.h"
#include "batch/batch_targets.h"
#include "batch/catalog_locked.h"
#include "batch/tag_checksum.h"
#include "platform/error.h"
#include "platform/folder_sync.h"
#include "platform/parallel.h"
#include "platform/safe_save.h"
#include "store/catalog_snapshot.h"
#include "store/catalog_store.h"
#include "store/store_edit.h"
#include "tagsync/master_files.h"

struct BatchApply::Private {};

namespace {

// The rows of the first group, which shows at once, and of the largest: each group's record
// goes out as one part of the record, flushed to disk (on a busy disk a flush takes about ten
// milliseconds: a part of many songs keeps that a small share of a batch over a whole
// catalogue), and its songs in steps of about a frame. While a group is made ready (its songs
// read and encoded into the record, a tenth to half a millisecond a row on a busy machine) the
// bar is told row by row, and a Stop waits for it: the largest group is ready within about half
// a second.
constexpr size_t kFirstGroup = 64;
constexpr size_t kLargestGroup = 1024;
// While a group is made ready, the bar moves this often at most (it is told row by row).
constexpr std::chrono::milliseconds kPreparingGap{100};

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
    Song base;  // the song `after` was made from: as stored, or as an earlier row of the group left it
    std::optional<Song> after;
    std::optional<Credit> credit;
    std::optional<size_t> recorded;  // index of the song in the record's songsBefore
    // A song recorded by an earlier row: its index and the after-state this row replaced.
    std::optional<std::pair<size_t, Song>> replacedAfter;
    bool gone = false;       // deleted since it was planned
    bool refreshed = false;  // made anew from the song as stored when its step came
    bool saved = false;
    std::optional<QString> error;

    bool unsaved() const { return after && !error && !saved; }
};

std::shared_ptr<BatchApply> BatchApply::start(CatalogStore& store, const TagBackupStore& backups, const BatchLog& log,
                                              std::vector<BatchRow> rows, const QString& name, Progress progress,
                                              ToastSink* toasts) {
    return startTaking(store, backups, log, rows, name, std::move(progress), toasts);
}

std::shared_ptr<BatchApply> BatchApply::startTaking(CatalogStore& store, const TagBackupStore& backups,
                                                    const BatchLog& log, std::vector<BatchRow>& rows,
                                                    const QString& name, Progress progress, ToastSink* toasts) {
    requireSpace(store, backups, log, rows);
    const auto changing =
        size_t(std::count_if(rows.begin(), rows.end(), [](const BatchRow& r) { return r.hasChanges(); }));
    // Its journal ready before the first file is replaced, and recorded before anything
    // changes; a failure leaves neither behind, and the rows as they were.
    EncodedRecord record(firstRecord(name, changing));
    makeFolderDurably(log.folder());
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
    std::vector<BatchRow> taken = std::exchange(rows, {});
    std::erase_if(taken, [](const BatchRow& row) { return !row.hasChanges(); });
    taken.shrink_to_fit();
    return std::make_shared<BatchApply>(Private{}, store, backups, log, std::move(taken), std::move(record),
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
      count_(rows_.size()),
      progress_(std::move(progress)),
      toasts_(toasts),
      record_(std::move(record)),
      batchID_(record_.record().id),
      reason_(QStringLiteral("Batch: ") + record_.record().name),
      journal_(std::move(journal)),
      shown_(std::make_shared<ShownRows>(ShownRows{progress_})),
      logLines_(record_.record().log) {
    // Room for every song the rows change, so that the record's lists never move whole while
    // the batch runs (a whole catalogue's songs, twice).
    record_.reserveSongs(
        size_t(std::count_if(rows_.begin(), rows_.end(), [](const BatchRow& row) { return !row.catalog.isEmpty(); })));
}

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
    // The rows that write a file, as one batch of writes: files written at once on the pool, a
    // file named twice in row order, durable together.
    std::vector<TagWriteRequest> requests;
    std::vector<size_t> rowOf;
    for (size_t i = 0; i < count_; ++i) {
        if (!writesFile(rows_[i])) continue;
        requests.push_back({*rows_[i].file, rows_[i].edit});
        rowOf.push_back(i);
    }
    // Stops when the work or cancel() asks; the writes under way finish first.
    const std::stop_callback cancelled(cancel_.get_token(), [this] { stop_.request_stop(); });
    const std::stop_callback workStopped(work.stop, [this] { stop_.request_stop(); });
    CatalogSteps steps(store_, toMainThread, stop_.get_token(), work.stop);
    size_t handed = 0;
    // Hands over the rows before `row` that write no file, unless asked to stop.
    const auto handUpTo = [&](size_t row) {
        for (; handed < row && !stopping(); ++handed) {
            handOver(FileOutcome{handed}, steps);
            work.report(handed + 1, count_);
        }
    };
    try {
        handUpTo(rowOf.empty() ? count_ : rowOf.front());
        if (!stopping()) {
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
                    handOver(std::move(file), steps);
                    work.report(++handed, count_);
                    // The rows up to the next one that writes a file, or to the end.
                    handUpTo(index + 1 < rowOf.size() ? rowOf[index + 1] : count_);
                    // No further group replaces its files before the catalogue has taken the
                    // songs of this one, nor while it waits for another program's lock: once the
                    // group's last file is in, its rows are applied at once.
                    if (endsJournalledGroup(index)) applyKept(steps);
                },
                stop_.get_token(),
                [&](const std::vector<TagWriter::ReplacingWrite>& writes) { journal(writes, requests); }, checkpoints_);
        }
        applyKept(steps);
    } catch (...) {
        applyKept(steps);
        finish(steps);
        throw;
    }
    finish(steps);
}

void BatchApply::handOver(FileOutcome&& outcome, CatalogSteps& steps) {
    if (abandoned_) return;
    kept_.push_back(std::move(outcome));
    // Each group as large as all before it, within bounds: the first rows show at once, and a
    // group is never so large that the progress stands still while it is made ready.
    if (kept_.size() >= std::clamp(applied_, kFirstGroup, kLargestGroup)) applyKept(steps);
}

void BatchApply::applyKept(CatalogSteps& steps) {
    if (abandoned_) return;
    std::vector<FileOutcome> outcomes = std::exchange(kept_, {});
    std::vector<CatalogChange> changes;
    cutOnStop(outcomes, changes, 0);
    if (outcomes.empty()) return;
    const auto changesCatalog = [this](const FileOutcome& o) { return !rows_[o.row].catalog.isEmpty(); };
    if (std::any_of(outcomes.begin(), outcomes.end(), changesCatalog)) {
        // The songs as stored now, read here. The snapshot goes before the first song is saved:
        // the store would copy a list that a snapshot still holds when it changes it.
        // The first row shows before its song is read and recorded, as a row-by-row run shows it.
        CatalogSnapshotPtr snapshot;
        const auto read = [&] {
            showProgress(outcomes.front());
            snapshot = store_.snapshot();
        };
        if (!steps.run(read)) {
            abandon();
            return;
        }
        nextTold_ = std::chrono::steady_clock::now() + kPreparingGap;
        changes = prepareCatalog(outcomes, *snapshot, steps);
    }
    // Recorded before the catalogue changes too: a crash from here on leaves a record that
    // undoes them (songs not changed yet are put back as they are). Once the record could not
    // be saved, no song changes any more.
    const bool changesSongs =
        std::any_of(changes.begin(), changes.end(), [](const CatalogChange& c) { return c.after.has_value(); });
    if (changesSongs && (recordFailed_ || !save())) {
        for (CatalogChange& change : changes)
            if (change.after && !change.error) change.error = BatchLogText::notChangedForRecord();
    }
    size_t from = 0;
    size_t firstChange = 0;
    for (;;) {
        cutOnStop(outcomes, changes, from);
        if (from == outcomes.size()) break;
        const size_t to = std::min(outcomes.size(), from + steps.size());
        size_t endChange = firstChange;
        while (endChange < changes.size() && changes[endChange].row <= outcomes[to - 1].row) ++endChange;
        const std::span<CatalogChange> part(changes.data() + firstChange, endChange - firstChange);
        if (!applyStep(outcomes, from, to, part, steps)) {
            abandon();
            return;
        }
        followRefreshed(part);
        from = to;
        firstChange = endChange;
    }
    completeRows(outcomes, changes);
    // A group that changed no song is recorded now; one that did, with the next group's songs
    // or when the batch finishes.
    if (!changesSongs) save();
}

bool BatchApply::applyStep(const std::vector<FileOutcome>& outcomes, size_t from, size_t to,
                           std::span<CatalogChange> changes, CatalogSteps& steps) {
    const auto saveStep = [&](bool givingUp) {
        for (size_t i = from; i < to; ++i) showProgress(outcomes[i]);
        const Saved saved = saveCatalog(changes);
        if (saved == Saved::locked && givingUp)
            for (CatalogChange& change : changes)
                if (change.unsaved()) change.error = BatchLogText::notChangedWhileLocked();
        return saved;
    };
    const auto waiting = [&](bool waits) {
        if (waits && progress_)
            steps.run([&] { progress_(outcomes[from].row, count_, BatchLogText::waitingForCatalog()); });
    };
    const auto untilSaved = [&] {
        return saveStep(false) == Saved::locked ? CatalogSteps::Changed::locked : CatalogSteps::Changed::done;
    };
    if (!stopping() && steps.untilMade(untilSaved, waiting)) return true;
    // Stopped (before, or while it waited for the lock): one last try, and then the songs
    // another program's lock still holds back are not changed.
    return steps.run([&] { saveStep(true); });
}

void BatchApply::showProgress(const FileOutcome& outcome) {
    if (outcome.row >= shown_->next) shown_->show(outcome.row, count_, rows_[outcome.row].song.displayTitle());
}

bool BatchApply::tellPreparing(std::span<const FileOutcome> outcomes, CatalogSteps& steps) {
    const auto now = std::chrono::steady_clock::now();
    if (!progress_ || now < nextTold_) return false;
    nextTold_ = now + kPreparingGap;
    std::vector<std::pair<size_t, QString>> told;
    told.reserve(outcomes.size());
    for (const FileOutcome& outcome : outcomes) told.emplace_back(outcome.row, rows_[outcome.row].song.displayTitle());
    steps.hand([shown = shown_, rows = count_, told = std::move(told)] {
        for (const auto& [row, title] : told) shown->show(row, rows, title);
    });
    return true;
}

void BatchApply::abandon() {
    abandoned_ = true;
    stop_.request_stop();
    kept_.clear();
}

void BatchApply::cutOnStop(std::vector<FileOutcome>& outcomes, std::vector<CatalogChange>& changes, size_t from) {
    if (!stopping()) return;
    size_t keep = from;
    for (size_t i = from; i < outcomes.size(); ++i)
        if (outcomes[i].written) keep = i + 1;
    if (keep == outcomes.size()) return;
    // Newest first, as they were recorded.
    const size_t firstCut = outcomes[keep].row;
    while (!changes.empty() && changes.back().row >= firstCut) {
        forget(changes.back());
        changes.pop_back();
    }
    outcomes.resize(keep);
}

void BatchApply::completeRows(const std::vector<FileOutcome>& outcomes, std::vector<CatalogChange>& changes) {
    size_t next = 0;
    for (const FileOutcome& outcome : outcomes) {
        const BatchRow& row = rows_[outcome.row];
        if (next < changes.size() && changes[next].row == outcome.row) {
            const CatalogChange& change = changes[next++];
            const QString title = row.song.displayTitle();
            if (change.gone)
                addLogLine(BatchLogText::catalogSongGone(title));
            else if (change.error)
                addLogLine(BatchLogText::catalogFailed(title, *change.error));
            else
                addLogLine(BatchLogText::catalogChanged(title, row.catalog));
        }
        logFile(outcome);
        ++applied_;
    }
    // Songs and credits whose save failed (or that went meanwhile) leave the record again.
    for (auto it = changes.rbegin(); it != changes.rend(); ++it)
        if (it->error || it->gone) forget(*it);
}

std::vector<BatchApply::CatalogChange> BatchApply::prepareCatalog(const std::vector<FileOutcome>& outcomes,
                                                                  const CatalogReader& catalog, CatalogSteps& steps) {
    std::vector<CatalogChange> changes;
    QHash<QString, size_t> earlierInRun;  // a song named by two rows builds on the first
    size_t told = 1;                      // the rows shown: the first was, as the snapshot was read
    // A stop leaves out the rows after the last whose file was written (cutOnStop()): they are
    // not made ready, so that a Stop never waits for a whole large group.
    size_t needed = 0;
    for (size_t i = 0; i < outcomes.size(); ++i)
        if (outcomes[i].written) needed = i + 1;
    for (size_t i = 0; i < outcomes.size(); ++i) {
        if (i >= needed && stopping()) break;
        if (i >= told && tellPreparing({outcomes.data() + told, i + 1 - told}, steps)) told = i + 1;
        const FileOutcome& outcome = outcomes[i];
        const BatchRow& row = rows_[outcome.row];
        if (row.catalog.isEmpty()) continue;
        CatalogChange change{outcome.row};
        std::optional<Song> current;
        if (const auto it = earlierInRun.constFind(row.song.id); it != earlierInRun.cend())
            current = changes[*it].after;
        if (!current) current = catalog.song(row.song.id);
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
        change.base = std::move(*current);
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

BatchApply::Saved BatchApply::saveCatalog(std::span<CatalogChange> changes) {
    // Each song as stored now: one changed since the snapshot was read gets the batch's values
    // anew (and the record follows it), and one deleted since stays deleted.
    std::vector<CatalogChange*> pending;
    QHash<QString, const CatalogChange*> earlierInStep;  // a song named by two rows builds on the first
    for (CatalogChange& change : changes) {
        if (!change.unsaved()) continue;
        const BatchRow& row = rows_[change.row];
        std::optional<Song> current;
        if (const auto it = earlierInStep.constFind(row.song.id); it != earlierInStep.cend())
            current = (*it)->after;
        else
            current = store_.song(row.song.id);
        if (!current) {
            change.gone = true;
            change.after.reset();
            continue;
        }
        if (*current != change.base) {
            change.after = withBatchValues(*current, row);
            change.base = std::move(*current);
            change.refreshed = true;
        }
        earlierInStep.insert(row.song.id, &change);
        pending.push_back(&change);
    }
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

void BatchApply::followRefreshed(std::span<CatalogChange> changes) {
    for (CatalogChange& change : changes) {
        if (!std::exchange(change.refreshed, false) || !change.after) continue;
        // A song that cannot be encoded keeps its earlier state in the record, which an undo
        // compares field by field with the song as stored.
        try {
            if (change.recorded) {
                record_.setSongBefore(*change.recorded, change.base);
                record_.setSongAfter(*change.recorded, *change.after);
            } else if (change.replacedAfter) {
                record_.setSongAfter(change.replacedAfter->first, *change.after);
            }
        } catch (const std::exception&) {
        }
    }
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
        addLogLine(outcome.logLine);
    } else if (outcome.error) {
        addLogLine(outcome.logLine);
    } else if (row.fileNote && row.edit.isEmpty()) {
        addLogLine(BatchLogText::fileSkipped(row.song.displayTitle(), *row.fileNote));
    }
}

void BatchApply::finish(CatalogSteps& steps) {
    if (abandoned_ || finished_) return;
    if (const auto error = recordError()) addLogLine(BatchLogText::recordFailed(*error));
    if (applied_ < count_) addLogLine(BatchLogText::stopped(applied_, count_));
    addLogLine(BatchLogText::finished(record().songsBefore.size(), size_t(record().filesWritten.size())));
    finished_ = true;
    // The finishing part says the songs changed: not before the catalogue holds them on disk.
    steps.flushChanges();
    // The record names every file now; until it is saved, the journal names them too.
    if (save()) journal_->remove();
    journal_.reset();
    if (progress_) steps.run([this] { progress_(count_, count_, QStringLiteral("Done")); });
}

BatchRecord BatchApply::takeRecord() {
    // A whole catalogue's rows take a while to free: on the pool, while the record is shown.
    Parallel::detachOrRunHere(
        [rows = std::make_shared<std::vector<BatchRow>>(std::move(rows_)),
         recorded = std::make_shared<QHash<QString, size_t>>(std::move(recordedSongs_))]() mutable {
            rows.reset();
            recorded.reset();
        });
    rows_ = {};
    recordedSongs_ = {};
    return record_.take();
}

BatchLogLines BatchApply::takeLogLines() { return std::exchange(logLines_, {}); }

void BatchApply::addLogLine(const QString& text) {
    record_.addLogLine(text);
    logLines_.append(record_.record().log.constLast());
}

// What the record gained since the last save, appended to it and flushed to disk before the
// songs it records change: after a power cut the catalogue holds no change of the batch that its
// record does not name. Once a part could not be saved, none is: the record on disk stays as it
// was then, and its journal names the files written since.
bool BatchApply::save() {
    if (recordFailed_) return false;
    try {
        log_.append(batchID_, record_.takePart());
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
