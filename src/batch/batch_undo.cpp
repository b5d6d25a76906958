#include "batch/batch_undo.h"

#include <QFileInfo>
#include <QSet>
#include <cmath>

#include "batch/batch_log_text.h"
#include "platform/error.h"
#include "store/catalog_store.h"
#include "store/store_edit.h"
#include "tagsync/master_files.h"

namespace {

bool sameSecond(const Date& a, const Date& b) {
    return std::floor(a.secondsSince1970) == std::floor(b.secondsSince1970);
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
                if constexpr (std::is_same_v<T, Date>) {
                    if (sameSecond(mine, theirs)) mine = theirs;
                } else if constexpr (std::is_same_v<T, std::optional<Date>>) {
                    if (mine && theirs && sameSecond(*mine, *theirs)) mine = theirs;
                }
            },
            field.member);
    }
    return before;
}

QString undoStopped(size_t done, size_t total) {
    return QStringLiteral("Stopped after ") + QString::number(done) + QStringLiteral(" of ") + QString::number(total) +
           QStringLiteral(" file(s).");
}

}  // namespace

std::shared_ptr<BatchUndo> BatchUndo::start(CatalogStore& store, const TagBackupStore& backups, const BatchLog& log,
                                            const BatchRecord& record) {
    auto undo = std::make_shared<BatchUndo>(backups, log, record);
    undo->lines_.append(BatchLogText::undoHeader(record.name, Date::now()));
    undo->restoreCatalog(store);
    return undo;
}

void BatchUndo::restoreCatalog(CatalogStore& store) {
    std::vector<Song> songs;
    for (const Song& before : record_.songsBefore)
        if (const auto stored = store.song(before.id)) songs.push_back(withStoredPrecision(before, *stored));
    const QSet<QString> creditIDs(record_.createdCreditIDs.begin(), record_.createdCreditIDs.end());
    std::vector<Credit> credits;
    for (const Credit& credit : store.credits())
        if (creditIDs.contains(credit.id)) credits.push_back(credit);

    size_t restored = 0;
    QStringList failures;
    try {
        // Everything in one transaction and one notice.
        store.edit([&](StoreEdit& edit) {
            for (const Song& song : songs) edit.save(song);
            for (const Credit& credit : credits) edit.remove(credit);
        });
        restored = songs.size();
    } catch (const std::exception&) {
        // One by one, to keep what can be kept and name what cannot.
        for (const Song& song : songs) {
            try {
                store.edit([&](StoreEdit& edit) { edit.save(song); });
                ++restored;
            } catch (const std::exception& error) {
                failures.append(BatchLogText::catalogFailed(song.displayTitle(), errorText(error)));
                store.report(error);
            }
        }
        for (const Credit& credit : credits) {
            try {
                store.edit([&](StoreEdit& edit) { edit.remove(credit); });
            } catch (const std::exception& error) {
                failures.append(BatchLogText::catalogFailed(credit.name, errorText(error)));
                store.report(error);
            }
        }
    }
    if (!record_.songsBefore.empty())
        lines_.append(QStringLiteral("✓ Catalog: ") + QString::number(restored) + QStringLiteral(" song(s) restored"));
    lines_.append(failures);
}

void BatchUndo::restoreFiles(const Work& work) {
    const QList<TagBackupRecord> backups = backups_.batch(record_.id);
    const QString reason = QStringLiteral("Before undoing batch ") + record_.name;
    for (qsizetype i = 0; i < backups.size(); ++i) {
        if (work.stopped()) {
            stopped_ = true;
            lines_.append(undoStopped(size_t(i), size_t(backups.size())));
            return;
        }
        const TagBackupRecord& backup = backups[i];
        try {
            const QString path = MasterFiles::restore(backups_, backup, std::nullopt, reason);
            lines_.append(QStringLiteral("✓ File restored: ") + QFileInfo(path).fileName());
        } catch (const std::exception& error) {
            lines_.append(QStringLiteral("✗ ") + backup.fileName + QStringLiteral(": ") + errorText(error));
        }
        work.report(size_t(i) + 1, size_t(backups.size()));
    }
}

BatchRecord BatchUndo::finish() {
    if (!stopped_) record_.undoneAt = Date::now();
    record_.log.append(QString());
    record_.log.append(lines_);
    lines_.clear();
    log_.save(record_);
    return record_;
}

namespace BatchEngine {

BatchRecord undo(CatalogStore& store, const TagBackupStore& backups, const BatchLog& log, const BatchRecord& record,
                 const Work& work) {
    auto run = BatchUndo::start(store, backups, log, record);
    run->restoreFiles(work);
    return run->finish();
}

}  // namespace BatchEngine
