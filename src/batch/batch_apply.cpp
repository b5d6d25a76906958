#include "batch/batch_apply.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <chrono>

#include "batch/batch_log_text.h"
#include "batch/batch_targets.h"
#include "batch/row_gate.h"
#include "platform/error.h"
#include "platform/parallel.h"
#include "store/catalog_store.h"
#include "store/store_edit.h"
#include "tagsync/master_files.h"

struct BatchApply::Private {};

namespace {

// Files written at once. More would not help: every write reads, writes and flushes whole files.
constexpr int kFilesInFlight = 4;
// Rows taken up ahead of the oldest row not yet handed over: a few more than are written at
// once, so that one slow file holds up fewer writers, but not so many that rows waiting for
// their turn occupy the pool threads the writes flush their files on.
constexpr int kRowsAhead = kFilesInFlight + 2;
// The least time between two drains of rows on the main thread.
constexpr std::chrono::milliseconds kDrainGap{100};

bool writesFile(const BatchRow& row) { return row.file && !row.edit.isEmpty(); }

// For each row that writes a file, the nearest earlier row writing the same file (also when
// the two name it by different paths).
std::vector<std::optional<size_t>> earlierWriterOfSameFile(const std::vector<BatchRow>& rows) {
    std::vector<std::optional<size_t>> earlier(rows.size());
    QHash<QString, size_t> lastWriter;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!writesFile(rows[i])) continue;
        const QString canonical = QFileInfo(*rows[i].file).canonicalFilePath();
        const QString key = canonical.isEmpty() ? *rows[i].file : canonical;
        if (const auto it = lastWriter.constFind(key); it != lastWriter.cend()) earlier[i] = *it;
        lastWriter.insert(key, i);
    }
    return earlier;
}

QString fileName(const QString& path) { return QFileInfo(path).fileName(); }

BatchRecord firstRecord(const QString& name, size_t rows) {
    BatchRecord record;
    record.date = Date::now();
    record.id = BatchRecords::makeBatchID(record.date);
    record.name = name;
    record.log.append(BatchLogText::applyHeader(name, record.date, rows));
    return record;
}

}  // namespace

// The catalogue part of one row: the song as it will be saved and the credit to create, or
// why nothing is saved.
struct BatchApply::CatalogChange {
    size_t row = 0;
    std::optional<Song> after;
    std::optional<Credit> credit;
    std::optional<size_t> recorded;  // index of the song in the record's songsBefore
    bool gone = false;               // deleted since it was planned
    std::optional<QString> error;
};

std::shared_ptr<BatchApply> BatchApply::start(CatalogStore& store, const TagBackupStore& backups, const BatchLog& log,
                                              const std::vector<BatchRow>& rows, const QString& name,
                                              Progress progress) {
    std::vector<BatchRow> kept;
    for (const BatchRow& row : rows)
        if (row.hasChanges()) kept.push_back(row);
    return std::make_shared<BatchApply>(Private{}, store, backups, log, std::move(kept), name, std::move(progress));
}

BatchApply::BatchApply(Private, CatalogStore& store, const TagBackupStore& backups, const BatchLog& log,
                       std::vector<BatchRow> rows, const QString& name, Progress progress)
    : store_(store),
      backups_(backups),
      log_(log),
      rows_(std::move(rows)),
      progress_(std::move(progress)),
      record_(firstRecord(name, rows_.size())),
      batchID_(record_.record().id),
      reason_(QStringLiteral("Batch: ") + name) {
    save();
}

void BatchApply::writeFiles(const Work& work, const ToMainThread& toMainThread) {
    const size_t count = rows_.size();
    const auto earlier = earlierWriterOfSameFile(rows_);
    const std::stop_token cancelled = cancel_.get_token();
    const auto stopping = [&] { return work.stopped() || cancelled.stop_requested(); };
    RowGate gate(count, kFilesInFlight);
    std::vector<FileOutcome> outcomes(count);
    size_t handed = 0;
    try {
        Parallel::ordered(
            count, kRowsAhead,
            [&](size_t i) {
                struct Done {
                    RowGate& gate;
                    size_t row;
                    ~Done() { gate.done(row); }
                } done{gate, i};
                outcomes[i].row = i;
                const bool writes = writesFile(rows_[i]);
                if (!gate.enter(i, writes, stopping) || !writes) return;
                if (earlier[i]) gate.waitDone(*earlier[i]);
                outcomes[i] = writeRow(i);
            },
            [&](size_t i) {
                if (!gate.admitted(i)) return;
                try {
                    handOver(std::move(outcomes[i]), toMainThread);
                } catch (...) {
                    gate.abandon();  // rows still waiting in the gate must not hold up the end
                    throw;
                }
                work.report(++handed, count);
            });
    } catch (...) {
        toMainThread([self = shared_from_this()] { self->finish(); });
        throw;
    }
    toMainThread([self = shared_from_this()] { self->finish(); });
}

BatchApply::FileOutcome BatchApply::writeRow(size_t row) const {
    FileOutcome outcome{row, std::nullopt, std::nullopt};
    const BatchRow& r = rows_[row];
    if (!writesFile(r)) return outcome;
    try {
        outcome.written = MasterFiles::write(*r.file, r.edit, reason_, batchID_, backups_);
    } catch (const std::exception& error) {
        outcome.error = errorText(error);
    }
    return outcome;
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
    // undoes them (songs not changed yet are put back as they are).
    if (std::any_of(changes.begin(), changes.end(), [](const CatalogChange& c) { return c.after.has_value(); })) save();
    saveCatalog(changes);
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
    // Songs and credits whose save failed leave the record again.
    for (auto it = changes.rbegin(); it != changes.rend(); ++it)
        if (it->error) forget(*it);
    save();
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
        Song after = *current;
        for (const BatchCatalogTarget& target : kBatchCatalogTargets)
            if (!Text::equal(row.song.*target.member, row.newSong.*target.member))
                after.*target.member = row.newSong.*target.member;
        // Each song is recorded once, as it was before the batch first changed it.
        if (!recordedSongs_.contains(row.song.id)) {
            try {
                record_.addSong(*current);
            } catch (const std::exception& error) {
                change.error = errorText(error);  // not recorded, so not changed either
                changes.push_back(std::move(change));
                continue;
            }
            change.recorded = record_.record().songsBefore.size() - 1;
            recordedSongs_.insert(row.song.id);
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

void BatchApply::saveCatalog(std::vector<CatalogChange>& changes) {
    std::vector<CatalogChange*> pending;
    for (CatalogChange& change : changes)
        if (change.after && !change.error) pending.push_back(&change);
    if (pending.empty()) return;
    const auto write = [](StoreEdit& edit, const CatalogChange& change) {
        edit.save(*change.after);
        if (change.credit) edit.save(*change.credit);
    };
    // All in one transaction and one notice; row by row only to find the rows that fail.
    try {
        store_.edit([&](StoreEdit& edit) {
            for (const CatalogChange* change : pending) write(edit, *change);
        });
        return;
    } catch (const std::exception& error) {
        if (pending.size() == 1) {
            pending.front()->error = errorText(error);
            store_.report(error);
            return;
        }
    }
    for (CatalogChange* change : pending) {
        try {
            store_.edit([&](StoreEdit& edit) { write(edit, *change); });
        } catch (const std::exception& error) {
            change->error = errorText(error);
            store_.report(error);
        }
    }
}

void BatchApply::forget(const CatalogChange& change) {
    if (change.recorded) {
        recordedSongs_.remove(record_.record().songsBefore[*change.recorded].id);
        record_.removeSong(*change.recorded);
    }
    if (change.credit) record_.removeCreditID(change.credit->id);
}

void BatchApply::logFile(const FileOutcome& outcome) {
    const BatchRow& row = rows_[outcome.row];
    if (outcome.written) {
        record_.addFile(*row.file);
        record_.addLogLine(BatchLogText::fileWritten(fileName(*row.file), outcome.written->changes));
    } else if (outcome.error) {
        record_.addLogLine(BatchLogText::fileFailed(fileName(*row.file), *outcome.error));
    } else if (row.fileNote && row.edit.isEmpty()) {
        record_.addLogLine(BatchLogText::fileSkipped(row.song.displayTitle(), *row.fileNote));
    }
}

void BatchApply::finish() {
    if (finished_) return;
    drain(true);
    const size_t count = rows_.size();
    if (applied_ < count) record_.addLogLine(BatchLogText::stopped(applied_, count));
    if (progress_) progress_(count, count, QStringLiteral("Done"));
    record_.addLogLine(BatchLogText::finished(record().songsBefore.size(), size_t(record().filesWritten.size())));
    finished_ = true;
    save();
}

// The first and the last save are flushed to disk; those between are left to the system.
void BatchApply::save() { log_.save(record_, finished_ || applied_ == 0); }

namespace BatchEngine {

BatchRecord apply(CatalogStore& store, const TagBackupStore& backups, const BatchLog& log,
                  const std::vector<BatchRow>& rows, const QString& name, BatchApply::Progress progress,
                  const Work& work) {
    auto batch = BatchApply::start(store, backups, log, rows, name, std::move(progress));
    batch->writeFiles(work, [](const std::function<void()>& step) { step(); });
    return batch->record();
}

}  // namespace BatchEngine
