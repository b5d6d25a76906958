// Deleting songs and releases with undo, and inserting bundles of records.
#include <algorithm>

#include "store/catalog_store.h"
#include "store/sqlite_db.h"

namespace {

template <class R>
std::vector<R> takeWhere(std::vector<R>& list, const std::function<bool(const R&)>& matches) {
    std::vector<R> taken;
    for (const R& r : list)
        if (matches(r)) taken.push_back(r);
    return taken;
}

template <class R>
void eraseWhere(std::vector<R>& list, const std::function<bool(const R&)>& matches) {
    list.erase(std::remove_if(list.begin(), list.end(), matches), list.end());
}

}  // namespace

void CatalogStore::deleteSongs(const QSet<QString>& songIds) {
    if (songIds.isEmpty()) return;

    QString label;
    if (songIds.size() == 1) {
        const std::optional<Song> found = song(*songIds.constBegin());
        label = QStringLiteral("“") + (found ? found->displayTitle() : QStringLiteral("Song")) + QStringLiteral("”");
    } else {
        label = QString::number(songIds.size()) + QStringLiteral(" songs");
    }

    const auto ownSong = [&](const Song& s) { return songIds.contains(s.id); };
    const auto child = [&](const auto& r) { return songIds.contains(r.songId); };
    DeletedBundle bundle;
    bundle.label = label;
    bundle.songs = takeWhere<Song>(songs_, ownSong);
    bundle.credits = takeWhere<Credit>(credits_, child);
    bundle.tracks = takeWhere<ReleaseTrack>(tracks_, child);
    bundle.samples = takeWhere<SampleClearance>(samples_, child);
    bundle.syncDeals = takeWhere<SyncDeal>(syncDeals_, child);
    bundle.royalties = takeWhere<RoyaltyEntry>(royalties_, child);
    bundle.files = takeWhere<FileLink>(files_, child);

    try {
        db_->transaction([&] {
            const QString songId = QStringLiteral("songId");
            for (const QString& id : songIds) {
                db_->deleteById<Song>(id);
                db_->deleteWhere<Credit>(songId, id);
                db_->deleteWhere<ReleaseTrack>(songId, id);
                db_->deleteWhere<SampleClearance>(songId, id);
                db_->deleteWhere<SyncDeal>(songId, id);
                db_->deleteWhere<RoyaltyEntry>(songId, id);
                db_->deleteWhere<FileLink>(songId, id);
            }
        });
    } catch (const std::exception& error) {
        report(error);
        return;
    }

    eraseWhere<Song>(songs_, ownSong);
    listChanged(List::songs);
    eraseWhere<Credit>(credits_, child);
    listChanged(List::credits);
    eraseWhere<ReleaseTrack>(tracks_, child);
    listChanged(List::tracks);
    eraseWhere<SampleClearance>(samples_, child);
    listChanged(List::samples);
    eraseWhere<SyncDeal>(syncDeals_, child);
    listChanged(List::syncDeals);
    eraseWhere<RoyaltyEntry>(royalties_, child);
    listChanged(List::royalties);
    eraseWhere<FileLink>(files_, child);
    listChanged(List::files);
    recomputeEarnings();

    undoStack_.push_back(std::move(bundle));
    if (undoStack_.size() > size_t(undoLimit)) undoStack_.erase(undoStack_.begin());
    emit undoStackChanged();
    emit changed();
    notify(QStringLiteral("Deleted ") + label, true);
}

void CatalogStore::deleteRelease(const Release& release) {
    DeletedBundle bundle;
    bundle.label = QStringLiteral("release “") + release.title + QStringLiteral("”");
    bundle.releases = {release};
    const QList<ReleaseTrack> placements = tracksFor(release.id);
    bundle.tracks.assign(placements.begin(), placements.end());

    try {
        db_->transaction([&] {
            db_->deleteById<Release>(release.id);
            db_->deleteWhere<ReleaseTrack>(QStringLiteral("releaseId"), release.id);
        });
    } catch (const std::exception& error) {
        report(error);
        return;
    }

    eraseWhere<Release>(releases_, [&](const Release& r) { return r.id == release.id; });
    listChanged(List::releases);
    eraseWhere<ReleaseTrack>(tracks_, [&](const ReleaseTrack& t) { return t.releaseId == release.id; });
    listChanged(List::tracks);

    const QString label = bundle.label;
    undoStack_.push_back(std::move(bundle));  // only a song deletion trims the stack
    emit undoStackChanged();
    emit changed();
    notify(QStringLiteral("Deleted ") + label, true);
}

void CatalogStore::undoLastDelete() {
    if (undoStack_.empty()) return;
    const DeletedBundle& bundle = undoStack_.back();
    try {
        db_->transaction([&] {
            db_->saveAll(bundle.songs);
            db_->saveAll(bundle.credits);
            db_->saveAll(bundle.tracks);
            db_->saveAll(bundle.samples);
            db_->saveAll(bundle.syncDeals);
            db_->saveAll(bundle.royalties);
            db_->saveAll(bundle.files);
            db_->saveAll(bundle.releases);
        });
    } catch (const std::exception& error) {
        report(error);  // the bundle stays on the stack, so the undo can be tried again
        return;
    }
    const QString label = bundle.label;
    undoStack_.pop_back();
    emit undoStackChanged();
    emit changed();
    try {
        loadAll();
    } catch (const std::exception& error) {
        report(error);
        return;
    }
    notify(QStringLiteral("Restored ") + label);
}

// A large set of rows into a table that holds fewer: the table's column indexes are
// dropped and built again afterwards, in one sorted pass instead of row by row.
template <class R>
void CatalogStore::writeRows(const std::vector<R>& rows, size_t existingRows) {
    constexpr size_t kRebuildFrom = 5000;
    const bool rebuild = !R::indexed().isEmpty() && rows.size() >= kRebuildFrom && rows.size() > existingRows;
    if (rebuild)
        for (const QString& column : R::indexed())
            db_->exec("DROP INDEX IF EXISTS idx_" + std::string(R::table) + "_" + column.toStdString() + ";");
    db_->saveAll(rows);
    if (rebuild) db_->createTable<R>();  // creates the dropped indexes again
}

void CatalogStore::writeBundle(const DeletedBundle& bundle, bool tablesEmpty) {
    const auto existing = [tablesEmpty](size_t inMemory) { return tablesEmpty ? size_t(0) : inMemory; };
    writeRows(bundle.songs, existing(songs_.size()));
    writeRows(bundle.credits, existing(credits_.size()));
    writeRows(bundle.releases, existing(releases_.size()));
    writeRows(bundle.tracks, existing(tracks_.size()));
    writeRows(bundle.samples, existing(samples_.size()));
    writeRows(bundle.syncDeals, existing(syncDeals_.size()));
    writeRows(bundle.royalties, existing(royalties_.size()));
    writeRows(bundle.files, existing(files_.size()));
}

void CatalogStore::insert(const DeletedBundle& bundle) {
    bulkTransaction([&] { writeBundle(bundle); });
    besideCheckpoint([this] { reloadAll(); });
}
