#include "batch/batch_undo.h"

#include <QSet>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "batch/batch_log_text.h"
#include "batch/batch_targets.h"
#include "batch/tag_checksum.h"
#include "platform/error.h"
#include "platform/handed_step.h"
#include "store/catalog_store.h"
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

// The catalogue's part of an undo goes to the main thread in steps of about this long, of
// this many songs or credits at first, and within these bounds.
constexpr std::chrono::milliseconds kStepTime{16};
constexpr size_t kFirstStep = 64;
constexpr size_t kSmallestStep = 8;
constexpr size_t kLargestStep = 4096;

QStringList listOr(const std::optional<BatchUndoLeft>& todo, QStringList BatchUndoLeft::*list, const QStringList& all) {
    return todo ? (*todo).*list : all;
}

}  // namespace

BatchUndo::BatchUndo(const TagBackupStore& backups, const BatchLog& log, BatchRecord record)
    : backups_(backups), log_(log), record_(std::move(record)), todo_(record_.undoLeft) {}

void BatchUndo::refuseUndone(const BatchRecord& saved, bool undoneHere) {
    if (saved.undoneAt || undoneHere) throw AppError(AppError::Domain::data, BatchLogText::alreadyUndone(saved.name));
}

std::shared_ptr<BatchUndo> BatchUndo::load(const TagBackupStore& backups, const BatchLog& log,
                                           const BatchSummary& batch) {
    std::optional<BatchRecord> saved = log.load(batch.id);
    if (!saved) throw AppError(AppError::Domain::data, BatchLogText::recordUnreadable(batch.name));
    refuseUndone(*saved, batch.undoneAt.has_value());
    auto undo = std::make_shared<BatchUndo>(backups, log, std::move(*saved));
    undo->lines_.append(BatchLogText::undoHeader(undo->record_.name, Date::now()));
    return undo;
}

std::shared_ptr<BatchUndo> BatchUndo::start(CatalogStore& store, const TagBackupStore& backups, const BatchLog& log,
                                            const BatchRecord& record, ToastSink* toasts) {
    return begin(store, backups, log, log.load(record.id).value_or(record), record.undoneAt.has_value(), toasts);
}

std::shared_ptr<BatchUndo> BatchUndo::startSaved(CatalogStore& store, const TagBackupStore& backups,
                                                 const BatchLog& log, const BatchSummary& batch, ToastSink* toasts) {
    std::optional<BatchRecord> saved = log.load(batch.id);
    if (!saved) throw AppError(AppError::Domain::data, BatchLogText::recordUnreadable(batch.name));
    return begin(store, backups, log, std::move(*saved), batch.undoneAt.has_value(), toasts);
}

std::shared_ptr<BatchUndo> BatchUndo::begin(CatalogStore& store, const TagBackupStore& backups, const BatchLog& log,
                                            BatchRecord saved, bool undoneHere, ToastSink* toasts) {
    refuseUndone(saved, undoneHere);
    auto undo = std::make_shared<BatchUndo>(backups, log, std::move(saved));
    undo->lines_.append(BatchLogText::undoHeader(undo->record_.name, Date::now()));
    undo->restoreSongs(store, undo->songsToRestore(), toasts);
    undo->logSongs();
    undo->deleteCredits(store, undo->creditsToDelete(store), toasts);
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

void BatchUndo::restoreSongs(CatalogStore& store, const std::vector<size_t>& indexes, ToastSink* toasts) {
    struct Pending {
        QString id;
        QString title;
        Song song;
    };
    std::vector<Pending> saves;
    QSet<QString> conflicted;  // this step's songs left for a field changed since
    for (const size_t i : indexes) {
        const Song& before = record_.songsBefore[i];
        ++songs_.tried;
        const auto stored = store.song(before.id);
        if (!stored) continue;  // deleted since: nothing to put back
        SongUndo undo = undoFields(before, record_.songAfter(i), *stored);
        if (!undo.conflicts.isEmpty()) {
            songs_.conflicts.append(BatchLogText::catalogChangedSince(stored->displayTitle(), undo.conflicts));
            left_.songIDs.append(before.id);
            conflicted.insert(before.id);
        }
        if (undo.changes)
            saves.push_back({before.id, stored->displayTitle(), std::move(undo.song)});
        else if (undo.conflicts.isEmpty())
            ++songs_.restored;  // already as it was
    }
    if (saves.empty()) return;
    const auto leftHere = [&](const QString& id) { return conflicted.contains(id); };
    try {
        // Everything in one transaction and one notice.
        store.edit([&](StoreEdit& edit) {
            for (const Pending& pending : saves) edit.save(pending.song);
        });
        for (const Pending& pending : saves) songs_.restored += leftHere(pending.id) ? 0 : 1;
    } catch (const std::exception&) {
        // One by one, to keep what can be kept and name what cannot.
        for (const Pending& pending : saves) {
            try {
                store.edit([&](StoreEdit& edit) { edit.save(pending.song); });
                songs_.restored += leftHere(pending.id) ? 0 : 1;
            } catch (const std::exception& error) {
                songs_.failures.append(BatchLogText::catalogFailed(pending.title, errorText(error)));
                if (!leftHere(pending.id)) left_.songIDs.append(pending.id);
                if (toasts) toasts->report(error);
            }
        }
    }
}

void BatchUndo::logSongs() {
    if (songs_.tried > 0) lines_.append(BatchLogText::catalogRestored(songs_.restored));
    lines_.append(songs_.conflicts);
    lines_.append(songs_.failures);
    songs_ = {};
}

void BatchUndo::deleteCredits(CatalogStore& store, const std::vector<Credit>& credits, ToastSink* toasts) {
    if (credits.empty()) return;
    try {
        store.edit([&](StoreEdit& edit) {
            for (const Credit& credit : credits) edit.remove(credit);
        });
    } catch (const std::exception&) {
        for (const Credit& credit : credits) {
            try {
                store.edit([&](StoreEdit& edit) { edit.remove(credit); });
            } catch (const std::exception& error) {
                lines_.append(BatchLogText::catalogFailed(credit.name, errorText(error)));
                left_.creditIDs.append(credit.id);
                if (toasts) toasts->report(error);
            }
        }
    }
}

BatchRecord BatchUndo::run(CatalogStore& store, const CatalogReader& snapshot, const Work& work,
                           const ToMainThread& toMainThread, ToastSink* toasts) {
    const std::vector<size_t> songs = songsToRestore();
    std::vector<Credit> credits = creditsToDelete(snapshot);
    const QList<TagBackupRecord> files = backupsToRestore();
    songsToTry_ = songs.size();
    filesToTry_ = size_t(files.size());
    const size_t total = songs.size() + credits.size() + size_t(files.size());
    size_t done = 0;
    // Each step as long as about one frame: the step's size follows the time the last took.
    size_t stepSize = kFirstStep;
    const auto onMainThread = [&](const std::function<void()>& step) {
        const auto began = std::chrono::steady_clock::now();
        if (!HandedStep::runAndWait(toMainThread, step, work.stop)) return false;
        const auto took = std::chrono::steady_clock::now() - began;
        if (took < kStepTime / 2)
            stepSize = std::min(stepSize * 2, kLargestStep);
        else if (took > kStepTime * 2)
            stepSize = std::max(stepSize / 2, kSmallestStep);
        return true;
    };

    size_t next = 0;
    while (next < songs.size() && !stopping(work)) {
        const std::vector<size_t> part(songs.begin() + std::ptrdiff_t(next),
                                       songs.begin() + std::ptrdiff_t(std::min(songs.size(), next + stepSize)));
        if (!onMainThread([&] { restoreSongs(store, part, toasts); })) break;
        next += part.size();
        songsTried_ = next;
        work.report(done += part.size(), total);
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
                                 credits.begin() + std::ptrdiff_t(std::min(credits.size(), credit + stepSize)));
        const size_t count = part.size();
        const bool ran = onMainThread([&] {
            // Only those still there: one deleted since (by hand, or with its song) is gone anyway.
            std::erase_if(part, [&](const Credit& c) {
                const QList<Credit> now = store.creditsFor(c.songId);
                return std::none_of(now.begin(), now.end(), [&](const Credit& n) { return n.id == c.id; });
            });
            deleteCredits(store, part, toasts);
        });
        if (!ran) break;
        credit += count;
        work.report(done += count, total);
    }
    if (credit < credits.size()) {
        stopped_ = true;
        for (size_t i = credit; i < credits.size(); ++i) left_.creditIDs.append(credits[i].id);
    }
    std::vector<Credit>().swap(credits);

    if (stopped_) {
        // The files are left as the batch made them, for the next undo, as the songs not reached.
        if (!files.isEmpty()) lines_.append(BatchLogText::undoStopped(0, size_t(files.size())));
        for (const TagBackupRecord& backup : files) left_.backupIDs.append(backup.id);
    } else {
        restoreBackups(work, files, done, total);
    }
    return finish();
}

QList<TagBackupRecord> BatchUndo::backupsToRestore() const {
    QList<TagBackupRecord> backups = backups_.batch(record_.id);
    if (todo_) {
        const QSet<QString> wanted(todo_->backupIDs.begin(), todo_->backupIDs.end());
        backups.removeIf([&](const TagBackupRecord& backup) { return !wanted.contains(backup.id); });
    }
    return backups;
}

BatchUndo::FileVerdict BatchUndo::judge(const TagBackupRecord& backup, const QSet<QString>& filesWritten) const {
    // A record that keeps nothing of what was written (an earlier version's, a health fix's, a
    // tag import's) is undone whole.
    if (record_.tagsWritten.isEmpty()) return FileVerdict::restore;
    const auto now = TagChecksum::ofFile(backup.path);
    // A file that cannot be read is left to the restore, which names why.
    if (!now) return FileVerdict::restore;
    const auto written = record_.tagsWritten.constFind(backup.id);
    if (written != record_.tagsWritten.cend() && *now == *written) return FileVerdict::restore;
    if (now == TagChecksum::ofBackup(backups_, backup))
        // Holds the backup's tags: put back already, or never replaced (a batch cut short
        // after backing the file up, before it took the new file).
        return filesWritten.contains(backup.path) ? FileVerdict::restore : FileVerdict::neverReplaced;
    return FileVerdict::changedSince;
}

void BatchUndo::restoreFiles(const Work& work) {
    const QList<TagBackupRecord> backups = backupsToRestore();
    filesToTry_ = size_t(backups.size());
    restoreBackups(work, backups, 0, size_t(backups.size()));
}

void BatchUndo::restoreBackups(const Work& work, const QList<TagBackupRecord>& backups, size_t doneBefore,
                               size_t total) {
    const QString reason = QStringLiteral("Before undoing batch ") + record_.name;
    const QSet<QString> filesWritten(record_.filesWritten.begin(), record_.filesWritten.end());
    for (qsizetype i = 0; i < backups.size(); ++i) {
        if (stopping(work)) {
            stopped_ = true;
            lines_.append(BatchLogText::undoStopped(size_t(i), size_t(backups.size())));
            for (qsizetype j = i; j < backups.size(); ++j) left_.backupIDs.append(backups[j].id);
            return;
        }
        const TagBackupRecord& backup = backups[i];
        switch (judge(backup, filesWritten)) {
            case FileVerdict::neverReplaced:
                break;
            case FileVerdict::changedSince:
                lines_.append(BatchLogText::fileChangedSince(backup.fileName));
                left_.backupIDs.append(backup.id);
                break;
            case FileVerdict::restore:
                try {
                    lines_.append(MasterFiles::restore(backups_, backup, std::nullopt, reason).report.logLine);
                } catch (const std::exception& error) {
                    lines_.append(MasterFiles::restoreFailed(backup, errorText(error)).logLine);
                    left_.backupIDs.append(backup.id);
                }
                break;
        }
        filesTried_ = size_t(i) + 1;
        work.report(doneBefore + size_t(i) + 1, total);
    }
}

BatchRecord BatchUndo::finish() {
    if (left_.empty()) {
        record_.undoneAt = Date::now();
        record_.undoLeft.reset();
    } else {
        record_.undoLeft = left_;
    }
    record_.log.append(QString());
    for (const QString& line : lines_) record_.log.append(BatchLogText::oneLine(line));
    lines_.clear();
    try {
        log_.write(EncodedRecord(record_));
    } catch (const std::exception& error) {
        saveError_ = errorText(error);
    }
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
