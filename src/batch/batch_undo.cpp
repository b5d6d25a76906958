#include "batch/batch_undo.h"

#include <QSet>
#include <cmath>

#include "batch/batch_log_text.h"
#include "batch/batch_targets.h"
#include "batch/tag_checksum.h"
#include "platform/error.h"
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

QStringList listOr(const std::optional<BatchUndoLeft>& todo, QStringList BatchUndoLeft::*list, const QStringList& all) {
    return todo ? (*todo).*list : all;
}

}  // namespace

BatchUndo::BatchUndo(const TagBackupStore& backups, const BatchLog& log, BatchRecord record)
    : backups_(backups), log_(log), record_(std::move(record)), todo_(record_.undoLeft) {}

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
    if (saved.undoneAt || undoneHere) throw AppError(AppError::Domain::data, BatchLogText::alreadyUndone(saved.name));
    auto undo = std::make_shared<BatchUndo>(backups, log, std::move(saved));
    undo->lines_.append(BatchLogText::undoHeader(undo->record_.name, Date::now()));
    undo->restoreSongs(store, toasts);
    undo->deleteCredits(store, toasts);
    return undo;
}

void BatchUndo::restoreSongs(CatalogStore& store, ToastSink* toasts) {
    const QStringList ids = listOr(todo_, &BatchUndoLeft::songIDs, {});
    const QSet<QString> wanted(ids.begin(), ids.end());
    struct Pending {
        QString id;
        QString title;
        Song song;
    };
    std::vector<Pending> saves;
    size_t tried = 0;
    size_t restored = 0;
    QStringList conflicts;
    for (size_t i = 0; i < record_.songsBefore.size(); ++i) {
        const Song& before = record_.songsBefore[i];
        if (todo_ && !wanted.contains(before.id)) continue;
        ++tried;
        const auto stored = store.song(before.id);
        if (!stored) continue;  // deleted since: nothing to put back
        SongUndo undo = undoFields(before, record_.songAfter(i), *stored);
        if (!undo.conflicts.isEmpty()) {
            conflicts.append(BatchLogText::catalogChangedSince(stored->displayTitle(), undo.conflicts));
            left_.songIDs.append(before.id);
        }
        if (undo.changes)
            saves.push_back({before.id, stored->displayTitle(), std::move(undo.song)});
        else if (undo.conflicts.isEmpty())
            ++restored;  // already as it was
    }

    QStringList failures;
    try {
        // Everything in one transaction and one notice.
        store.edit([&](StoreEdit& edit) {
            for (const Pending& pending : saves) edit.save(pending.song);
        });
        for (const Pending& pending : saves) restored += left_.songIDs.contains(pending.id) ? 0 : 1;
    } catch (const std::exception&) {
        // One by one, to keep what can be kept and name what cannot.
        for (const Pending& pending : saves) {
            try {
                store.edit([&](StoreEdit& edit) { edit.save(pending.song); });
                restored += left_.songIDs.contains(pending.id) ? 0 : 1;
            } catch (const std::exception& error) {
                failures.append(BatchLogText::catalogFailed(pending.title, errorText(error)));
                if (!left_.songIDs.contains(pending.id)) left_.songIDs.append(pending.id);
                if (toasts) toasts->report(error);
            }
        }
    }
    if (tried > 0) lines_.append(BatchLogText::catalogRestored(restored));
    lines_.append(conflicts);
    lines_.append(failures);
}

void BatchUndo::deleteCredits(CatalogStore& store, ToastSink* toasts) {
    const QStringList ids = listOr(todo_, &BatchUndoLeft::creditIDs, record_.createdCreditIDs);
    const QSet<QString> wanted(ids.begin(), ids.end());
    std::vector<Credit> credits;
    for (const Credit& credit : store.credits())
        if (wanted.contains(credit.id)) credits.push_back(credit);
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

bool BatchUndo::unchangedSince(const TagBackupRecord& backup) const {
    const auto written = record_.tagsWritten.constFind(backup.id);
    if (written == record_.tagsWritten.cend()) return true;
    const auto now = TagChecksum::ofFile(backup.path);
    // A file that cannot be read is left to the restore, which names why.
    if (!now || *now == *written) return true;
    return now == TagChecksum::ofBackup(backups_, backup);
}

void BatchUndo::restoreFiles(const Work& work) {
    QList<TagBackupRecord> backups = backups_.batch(record_.id);
    if (todo_) {
        const QSet<QString> wanted(todo_->backupIDs.begin(), todo_->backupIDs.end());
        backups.removeIf([&](const TagBackupRecord& backup) { return !wanted.contains(backup.id); });
    }
    const QString reason = QStringLiteral("Before undoing batch ") + record_.name;
    for (qsizetype i = 0; i < backups.size(); ++i) {
        if (work.stopped()) {
            lines_.append(BatchLogText::undoStopped(size_t(i), size_t(backups.size())));
            for (qsizetype j = i; j < backups.size(); ++j) left_.backupIDs.append(backups[j].id);
            return;
        }
        const TagBackupRecord& backup = backups[i];
        if (!unchangedSince(backup)) {
            lines_.append(BatchLogText::fileChangedSince(backup.fileName));
            left_.backupIDs.append(backup.id);
        } else {
            try {
                lines_.append(MasterFiles::restore(backups_, backup, std::nullopt, reason).report.logLine);
            } catch (const std::exception& error) {
                lines_.append(MasterFiles::restoreFailed(backup, errorText(error)).logLine);
                left_.backupIDs.append(backup.id);
            }
        }
        work.report(size_t(i) + 1, size_t(backups.size()));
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
