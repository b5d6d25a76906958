#include "batch/batch_undo.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "batch/batch_log_text.h"
#include "batch/batch_targets.h"
#include "batch/catalog_locked.h"
#include "batch/catalog_steps.h"
#include "platform/error.h"
#include "platform/work_stopped.h"
#include "store/catalog_store.h"
#include "store/journal_files.h"
#include "store/store_edit.h"
#include "tagsync/master_files.h"

namespace {

bool sameSecond(const Date& a, const Date& b) {
    return std::floor(a.secondsSince1970) == std::floor(b.secondsSince1970);
}

// Whether two values of a field are the same, dates to the second (the record keeps no more).
template <class T>
bool same(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, Date>) {
        return sameSecond(a, b);
    } else if constexpr (std::is_same_v<T, std::optional<Date>>) {
        return a.has_value() == b.has_value() && (!a || sameSecond(*a, *b));
    } else {
        return a == b;
    }
}

// The song as recorded, with each date that the stored song holds to the same second taken
// from the stored song: the record keeps whole seconds only.
Song withStoredPrecision(Song before, const Song& stored) {
    for (const auto& field : Song::fields()) {
        std::visit(
            [&](auto member) {
                auto& mine = before.*member;
                const auto& theirs = stored.*member;
                using T = std::decay_t<decltype(mine)>;
                if constexpr (std::is_same_v<T, Date> || std::is_same_v<T, std::optional<Date>>)
                    if (same(mine, theirs)) mine = theirs;
            },
            field.member);
    }
    return before;
}

// The name of a field in the log: the batch field's label where it is one.
QString fieldLabel(const Field<Song>& field) {
    for (const BatchCatalogTarget& target : kBatchCatalogTargets)
        if (std::holds_alternative<CompactText Song::*>(field.member) &&
            std::get<CompactText Song::*>(field.member) == target.member)
            return QString::fromUtf16(target.label);
    return QString::fromLatin1(field.name);
}

struct SongUndo {
    Song song;              // the song to save
    bool changes = false;   // whether it differs from the stored song
    QStringList conflicts;  // fields changed since the batch, left as they are
};

// The stored song with every field the batch changed put back, where it still holds what
// the batch wrote; without the song after the batch, the song before it, whole.
SongUndo undoFields(const Song& before, const Song* after, const Song& stored) {
    if (!after) return {withStoredPrecision(before, stored), true, {}};
    SongUndo undo{stored, false, {}};
    for (const auto& field : Song::fields()) {
        if (std::holds_alternative<Date Song::*>(field.member) &&
            std::get<Date Song::*>(field.member) == &Song::updatedAt)
            continue;  // stamped by every save
        std::visit(
            [&](auto member) {
                if (same(before.*member, (*after).*member) || same(stored.*member, before.*member)) return;
                if (same(stored.*member, (*after).*member)) {
                    undo.song.*member = before.*member;
                    undo.changes = true;
                } else {
                    undo.conflicts.append(fieldLabel(field));
                }
            },
            field.member);
    }
    return undo;
}

QStringList listOr(const std::optional<BatchUndoLeft>& todo, QStringList BatchUndoLeft::*list, const QStringList& all) {
    return todo ? (*todo).*list : all;
}

// The share of an undo spent reading the record, which counts one item per song it holds, beside
// the items the undo then tries as the summary tells them (what an earlier undo left, else every
// song and file; the credits it does not tell count for little beside them).
double readingShareOf(const BatchSummary& batch) {
    const auto reading = double(batch.songs);
    const auto rest = double(batch.undoLeft ? batch.undoLeft->songIDs.size() + batch.undoLeft->creditIDs.size() +
                                                  batch.undoLeft->backupIDs.size() + batch.undoLeft->files.size()
                                            : qsizetype(batch.songs) + batch.filesWritten.size());
    return reading + rest > 0 ? reading / (reading + rest) : 0;
}

}  // namespace

BatchUndo::BatchUndo(const TagBackupStore& backups, const BatchLog& log, BatchRecord record)
    : backups_(backups), log_(log), record_(std::move(record)), todo_(record_.undoLeft) {}

void BatchUndo::refuseUndone(const BatchRecord& saved, bool undoneHere) {
    if (saved.undoneAt || undoneHere) throw AppError(AppError::Domain::data, BatchLogText::alreadyUndone(saved.name));
}

std::shared_ptr<BatchUndo> BatchUndo::load(const TagBackupStore& backups, const BatchLog& log,
                                           const BatchSummary& batch, Report report, std::stop_token stop) {
    const double reading = readingShareOf(batch);
    const auto read = [&](double share) {
        // Heard a few hundred times over the record: a stop ends the reading there.
        if (stop.stop_requested()) throw WorkStopped();
        // The songs read so far, as many as the share of the record read.
        if (report)
            report({Progress::Step::reading, size_t(share * double(batch.songs)), batch.songs, share * reading});
    };
    read(0);
    BatchRecordPart journalled;
    std::optional<BatchRecord> saved = log.load(batch.id, &backups, read, &journalled);
    if (!saved) throw AppError(AppError::Domain::data, BatchLogText::recordUnreadable(batch.name));
    refuseUndone(*saved, batch.undoneAt.has_value());
    auto undo = std::make_shared<BatchUndo>(backups, log, std::move(*saved));
    undo->unsaved_ = std::move(journalled);
    undo->lines_.append(BatchLogText::undoHeader(undo->record_.name, Date::now()));
    undo->report_ = std::move(report);
    undo->readingShare_ = reading;
    return undo;
}

std::shared_ptr<BatchUndo> BatchUndo::start(CatalogStore& store, const TagBackupStore& backups, const BatchLog& log,
                                            const BatchRecord& record, ToastSink* toasts) {
    BatchRecordPart journalled;
    std::optional<BatchRecord> saved = log.load(record.id, &backups, {}, &journalled);
    if (!saved) return begin(store, backups, log, record, std::nullopt, record.undoneAt.has_value(), toasts);
    return begin(store, backups, log, std::move(*saved), std::move(journalled), record.undoneAt.has_value(), toasts);
}

std::shared_ptr<BatchUndo> BatchUndo::startSaved(CatalogStore& store, const TagBackupStore& backups,
                                                 const BatchLog& log, const BatchSummary& batch, ToastSink* toasts) {
    BatchRecordPart journalled;
    std::optional<BatchRecord> saved = log.load(batch.id, &backups, {}, &journalled);
    if (!saved) throw AppError(AppError::Domain::data, BatchLogText::recordUnreadable(batch.name));
    return begin(store, backups, log, std::move(*saved), std::move(journalled), batch.undoneAt.has_value(), toasts);
}

std::shared_ptr<BatchUndo> BatchUndo::begin(CatalogStore& store, const TagBackupStore& backups, const BatchLog& log,
                                            BatchRecord saved, std::optional<BatchRecordPart> unsaved, bool undoneHere,
                                            ToastSink* toasts) {
    refuseUndone(saved, undoneHere);
    auto undo = std::make_shared<BatchUndo>(backups, log, std::move(saved));
    undo->unsaved_ = std::move(unsaved);
    undo->lines_.append(BatchLogText::undoHeader(undo->record_.name, Date::now()));
    undo->restoreSongs(store, undo->songsToRestore(), toasts, OnLock::fail);
    undo->logSongs();
    undo->deleteCredits(store, undo->creditsToDelete(store), toasts, OnLock::fail);
    // On disk before finish() records them (this way of undoing blocks in any case).
    JournalFiles::flush(store.dbPath());
    return undo;
}

std::vector<size_t> BatchUndo::songsToRestore() const {
    const QStringList ids = listOr(todo_, &BatchUndoLeft::songIDs, {});
    const QSet<QString> wanted(ids.begin(), ids.end());
    std::vector<size_t> indexes;
    for (size_t i = 0; i < record_.songsBefore.size(); ++i)
        if (!todo_ || wanted.contains(record_.songsBefore[i].id)) indexes.push_back(i);
    return indexes;
}

std::vector<Credit> BatchUndo::creditsToDelete(const CatalogReader& catalog) const {
    const QStringList ids = listOr(todo_, &BatchUndoLeft::creditIDs, record_.createdCreditIDs);
    const QSet<QString> wanted(ids.begin(), ids.end());
    std::vector<Credit> credits;
    if (wanted.isEmpty()) return credits;
    for (const Credit& credit : catalog.credits())
        if (wanted.contains(credit.id)) credits.push_back(credit);
    return credits;
}

bool BatchUndo::givesUpOn(const std::exception& error, OnLock onLock) {
    return onLock == OnLock::giveUp && lockedByAnother(error);
}

BatchUndo::Changed BatchUndo::restoreSongs(CatalogStore& store, const std::vector<size_t>& indexes, ToastSink* toasts,
                                           OnLock onLock) {
    struct Pending {
        QString id;
        QString title;
        Song song;
    };
    // This step's part, counted once the step is done: a step that gives up for a lock is
    // handed over again, and then finds what it saved before the lock as put back already.
    SongsDone step;
    std::vector<Pending> saves;
    QSet<QString> conflicted;  // this step's songs left for a field changed since
    for (const size_t i : indexes) {
        const Song& before = record_.songsBefore[i];
        ++step.tried;
        const auto stored = store.song(before.id);
        if (!stored) continue;  // deleted since: nothing to put back
        SongUndo undo = undoFields(before, record_.songAfter(i), *stored);
        if (!undo.conflicts.isEmpty()) {
            step.conflicts.append(BatchLogText::catalogChangedSince(stored->displayTitle(), undo.conflicts));
            step.left.append(before.id);
            conflicted.insert(before.id);
        }
        if (undo.changes)
            saves.push_back({before.id, stored->displayTitle(), std::move(undo.song)});
        else if (undo.conflicts.isEmpty())
            ++step.restored;  // already as it was
    }
    const auto leftHere = [&](const QString& id) { return conflicted.contains(id); };
    if (!saves.empty()) {
        try {
            // Everything in one transaction and one notice.
            store.edit([&](StoreEdit& edit) {
                for (const Pending& pending : saves) edit.save(pending.song);
            });
            for (const Pending& pending : saves) step.restored += leftHere(pending.id) ? 0 : 1;
        } catch (const std::exception& error) {
            if (givesUpOn(error, onLock)) return Changed::locked;
            // One by one, to keep what can be kept and name what cannot.
            for (const Pending& pending : saves) {
                try {
                    store.edit([&](StoreEdit& edit) { edit.save(pending.song); });
                    step.restored += leftHere(pending.id) ? 0 : 1;
                } catch (const std::exception& failure) {
                    if (givesUpOn(failure, onLock)) return Changed::locked;
                    step.failures.append(BatchLogText::catalogFailed(pending.title, errorText(failure)));
                    if (!leftHere(pending.id)) step.left.append(pending.id);
                    if (toasts) toasts->report(failure);
                }
            }
        }
    }
    songs_.tried += step.tried;
    songs_.restored += step.restored;
    songs_.conflicts.append(step.conflicts);
    songs_.failures.append(step.failures);
    left_.songIDs.append(step.left);
    return Changed::done;
}

void BatchUndo::logSongs() {
    if (songs_.tried > 0) lines_.append(BatchLogText::catalogRestored(songs_.restored));
    lines_.append(songs_.conflicts);
    lines_.append(songs_.failures);
    songs_ = {};
}

BatchUndo::Changed BatchUndo::deleteCredits(CatalogStore& store, const std::vector<Credit>& credits, ToastSink* toasts,
                                            OnLock onLock) {
    if (credits.empty()) return Changed::done;
    QStringList failures;
    QStringList left;
    try {
        store.edit([&](StoreEdit& edit) {
            for (const Credit& credit : credits) edit.remove(credit);
        });
    } catch (const std::exception& error) {
        if (givesUpOn(error, onLock)) return Changed::locked;
        for (const Credit& credit : credits) {
            try {
                store.edit([&](StoreEdit& edit) { edit.remove(credit); });
            } catch (const std::exception& failure) {
                if (givesUpOn(failure, onLock)) return Changed::locked;
                failures.append(BatchLogText::catalogFailed(credit.name, errorText(failure)));
                left.append(credit.id);
                if (toasts) toasts->report(failure);
            }
        }
    }
    lines_.append(failures);
    left_.creditIDs.append(left);
    return Changed::done;
}

double BatchUndo::shareOf(size_t done, size_t total) const {
    return readingShare_ + (1 - readingShare_) * (total == 0 ? 1.0 : double(done) / double(total));
}

void BatchUndo::tell(Progress::Step step, size_t done, size_t total, double share) const {
    if (report_) report_({step, done, total, share});
}

BatchRecord BatchUndo::run(CatalogStore& store, CatalogSnapshotPtr snapshot, const Work& work,
                           const ToMainThread& toMainThread, ToastSink* toasts) {
    const std::vector<size_t> songs = songsToRestore();
    std::vector<Credit> credits = creditsToDelete(*snapshot);
    snapshot.reset();
    // The files, as many as there are to try; which backup puts back each is read once the
    // songs are back.
    const QStringList filePaths = BatchUndoFiles::paths(record_, todo_, {});
    songsToTry_ = songs.size();
    filesToTry_ = size_t(filePaths.size());
    const size_t creditsToTry = credits.size();
    const size_t total = songs.size() + creditsToTry + filesToTry_;
    size_t done = 0;
    const auto advance = [&](Progress::Step step, size_t stepDone, size_t stepTotal) {
        work.report(shareOf(done, total));
        tell(step, stepDone, stepTotal, shareOf(done, total));
    };
    // Stops between steps, or while it waits for the catalogue, when the work or cancel() asks.
    std::stop_source stop;
    const std::stop_callback cancelled(cancel_.get_token(), [&stop] { stop.request_stop(); });
    const std::stop_callback workStopped(work.stop, [&stop] { stop.request_stop(); });
    CatalogSteps steps(store, toMainThread, stop.get_token(), work.stop);
    // Hands `change` to the main thread and waits for it, again after each wait for another
    // program's lock; false when it was stopped (or dropped) first, and then never made.
    const auto onMainThread = [&](Progress::Step step, size_t stepDone, size_t stepTotal,
                                  const std::function<Changed()>& change) {
        return steps.untilMade(change, [&](bool waits) {
            advance(waits ? Progress::Step::waitingForCatalog : step, stepDone, stepTotal);
        });
    };

    advance(Progress::Step::songs, 0, songs.size());
    logLinesMade_ = 0;
    size_t next = 0;
    while (next < songs.size() && !stopping(work)) {
        const std::vector<size_t> part(songs.begin() + std::ptrdiff_t(next),
                                       songs.begin() + std::ptrdiff_t(std::min(songs.size(), next + steps.size())));
        // The log's lines a share at a time, as the songs go: made before the step is handed over.
        makeLogLines(qsizetype(double(record_.log.size()) * double(next + part.size()) / double(songs.size())));
        const auto restore = [&] { return restoreSongs(store, part, toasts, OnLock::giveUp); };
        if (!onMainThread(Progress::Step::songs, next, songs.size(), restore)) break;
        next += part.size();
        songsTried_ = next;
        done += part.size();
        advance(Progress::Step::songs, next, songs.size());
    }
    logSongs();
    if (next < songs.size()) {
        stopped_ = true;
        lines_.append(BatchLogText::stopped(next, songs.size()));
        for (size_t i = next; i < songs.size(); ++i) left_.songIDs.append(record_.songsBefore[songs[i]].id);
    }

    size_t credit = 0;
    while (!stopped_ && credit < credits.size() && !stopping(work)) {
        std::vector<Credit> part(credits.begin() + std::ptrdiff_t(credit),
                                 credits.begin() + std::ptrdiff_t(std::min(credits.size(), credit + steps.size())));
        const size_t count = part.size();
        const auto remove = [&] {
            // Only those still there: one deleted since (by hand, or with its song) is gone anyway.
            std::erase_if(part, [&](const Credit& c) {
                const QList<Credit> now = store.creditsFor(c.songId);
                return std::none_of(now.begin(), now.end(), [&](const Credit& n) { return n.id == c.id; });
            });
            return deleteCredits(store, part, toasts, OnLock::giveUp);
        };
        if (!onMainThread(Progress::Step::credits, credit, credits.size(), remove)) break;
        credit += count;
        done += count;
        advance(Progress::Step::credits, credit, credits.size());
    }
    if (credit < credits.size()) {
        stopped_ = true;
        for (size_t i = credit; i < credits.size(); ++i) left_.creditIDs.append(credits[i].id);
    }
    std::vector<Credit>().swap(credits);

    if (stopped_) {
        // The files are left as the batch made them, for the next undo, as the songs not reached.
        if (!filePaths.isEmpty()) lines_.append(BatchLogText::undoStopped(0, size_t(filePaths.size())));
        left_.files.append(filePaths);
        if (todo_) left_.backupIDs.append(todo_->backupIDs);
    } else {
        const std::vector<FileItem> files = BatchUndoFiles::toTry(record_, todo_, backups_);
        filesToTry_ = files.size();
        restoreItems(work, files, done, songs.size() + creditsToTry + files.size());
    }
    // The record about to say what was put back never outlives the songs put back in a power cut.
    steps.flushChanges();
    return finish();
}

void BatchUndo::restoreFiles(const Work& work) {
    const std::vector<FileItem> files = BatchUndoFiles::toTry(record_, todo_, backups_);
    filesToTry_ = files.size();
    restoreItems(work, files, 0, files.size());
}

void BatchUndo::leave(const std::vector<FileItem>& items) {
    for (const FileItem& item : items) {
        if (item.backup) left_.backupIDs.append(item.backup->id);
        left_.files.append(item.path);
    }
}

void BatchUndo::restoreItems(const Work& work, const std::vector<FileItem>& items, size_t doneBefore, size_t total) {
    const QString reason = QStringLiteral("Before undoing batch ") + record_.name;
    for (size_t i = 0; i < items.size(); ++i) {
        if (stopping(work)) {
            stopped_ = true;
            lines_.append(BatchLogText::undoStopped(i, items.size()));
            leave({items.begin() + std::ptrdiff_t(i), items.end()});
            return;
        }
        const FileItem& item = items[i];
        const auto leaveNamed = [&](const QString& line) {
            lines_.append(line);
            leave({item});
        };
        if (!item.backup) {
            leaveNamed(BatchLogText::fileBackupMissing(QFileInfo(item.path).fileName()));
        } else if (!BatchUndoFiles::mayRestore(record_, backups_, item)) {
            leaveNamed(BatchLogText::fileChangedSince(item.backup->fileName));
        } else {
            try {
                lines_.append(MasterFiles::restore(backups_, *item.backup, std::nullopt, reason).report.logLine);
            } catch (const std::exception& error) {
                leaveNamed(MasterFiles::restoreFailed(*item.backup, errorText(error)).logLine);
            }
        }
        filesTried_ = i + 1;
        const double share = shareOf(doneBefore + i + 1, total);
        work.report(share);
        tell(Progress::Step::files, i + 1, items.size(), share);
    }
}

void BatchUndo::makeLogLines(qsizetype upTo) {
    const QStringList& log = record_.log;
    const qsizetype end = std::min(log.size(), upTo);
    for (qsizetype i = *logLinesMade_; i < end; ++i) logLines_.append(log[i]);
    logLinesMade_ = end;
}

BatchRecord BatchUndo::finish() {
    report_ = {};
    left_.files.removeDuplicates();
    if (left_.empty()) {
        record_.undoneAt = Date::now();
        record_.undoLeft.reset();
    } else {
        record_.undoLeft = left_;
    }
    record_.log.append(QString());
    for (const QString& line : lines_) record_.log.append(BatchLogText::oneLine(line));
    try {
        if (unsaved_) {
            // Added to the record as saved: what its journal added when it was read, and the undo.
            BatchRecordPart part = std::move(*unsaved_);
            part.log.append(QString());
            part.log.append(lines_);
            part.undoneAt.emplace(record_.undoneAt);
            part.undoLeft.emplace(record_.undoLeft);
            log_.append(record_.id, part);
        } else {
            log_.write(EncodedRecord(record_));
        }
    } catch (const std::exception& error) {
        saveError_ = errorText(error);
    }
    lines_.clear();
    if (logLinesMade_) makeLogLines(record_.log.size());
    return std::move(record_);
}

namespace BatchEngine {

BatchRecord undo(CatalogStore& store, const TagBackupStore& backups, const BatchLog& log, const BatchRecord& record,
                 const Work& work) {
    auto run = BatchUndo::start(store, backups, log, record);
    run->restoreFiles(work);
    return run->finish();
}

}  // namespace BatchEngine
