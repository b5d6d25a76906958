// Deleting songs and releases (their undo is kept by RecordBundles), and writing
// bundles of records.
#include <algorithm>
#include <array>

#include "store/catalog_store.h"
#include "store/catalog_store_operation.h"
#include "store/sqlite_db.h"

namespace {

template <class R>
std::vector<R> recordsAt(const RecordList<R>& list, const std::vector<RecordSlot>& at) {
    std::vector<R> out;
    out.reserve(at.size());
    for (RecordSlot p : at) out.push_back(list[p]);
    return out;
}

// The ascending slots of the records grouped under the keys (the index groups by
// canonical id) whose `field` equals one of `wanted` exactly.
template <class R>
std::vector<RecordSlot> positionsUnder(const CatalogIndex& index, const RecordList<R>& list, const QSet<QString>& keys,
                                       RecordId R::*field, const QSet<QString>& wanted) {
    std::vector<RecordSlot> at;
    QSet<QString> seen;  // canonical keys already walked
    for (const QString& key : keys) {
        if (seen.contains(Text::canonical(key))) continue;
        seen.insert(Text::canonical(key));
        for (RecordSlot p : index.positionsOf<R>(key))
            if (wanted.contains(list[p].*field)) at.push_back(p);
    }
    std::sort(at.begin(), at.end());
    return at;
}

}  // namespace

void CatalogStore::deleteSongs(const QSet<QString>& songIds) {
    if (songIds.isEmpty() || !mayWrite()) return;

    QString label;
    if (songIds.size() == 1) {
        const std::optional<Song> found = song(*songIds.constBegin());
        label = QStringLiteral("“") + (found ? found->displayTitle() : QStringLiteral("Song")) + QStringLiteral("”");
    } else {
        label = QString::number(songIds.size()) + QStringLiteral(" songs");
    }

    // What goes, found through the index: the songs by id, their children by songId.
    const CatalogIndex& idx = index();
    std::array<std::vector<RecordSlot>, CatalogRecordTypes::size> positionsIn;  // per list, ascending
    DeletedBundle bundle;
    bundle.label = label;
    forEachRecordType([&]<class R>() {
        std::vector<RecordSlot>& at = positionsIn[CatalogRecordTypes::indexOf<R>()];
        if constexpr (std::is_same_v<R, Song>) {
            // Through the index (by canonical id), so a delete never builds the exact-id
            // lookup; only a song whose id differs from the one asked for in form only
            // sends it to that lookup.
            for (const QString& id : songIds) {
                const std::optional<RecordSlot> slot = idx.songPosition(id);
                if (!slot) continue;
                if (songs().contains(*slot) && songs()[*slot].id == id)
                    at.push_back(*slot);
                else if (const auto exact = positions<Song>().find(songs(), id))
                    at.push_back(*exact);
            }
            std::sort(at.begin(), at.end());
        } else if constexpr (std::is_same_v<R, ReleaseTrack>) {
            // Tracks are grouped by release: those of the releases the songs are on.
            QSet<QString> releases;
            for (const QString& id : songIds) releases.unite(idx.releaseIDsOf(id));
            at = positionsUnder(idx, tracks(), releases, &ReleaseTrack::songId, songIds);
        } else if constexpr (belongsToSong<R>) {
            at = positionsUnder(idx, list<R>(), songIds, &R::songId, songIds);
        }
        bundle.list<R>() = recordsAt(list<R>(), at);
    });

    try {
        db_->transaction([&] {
            const QString songId = QStringLiteral("songId");
            for (const QString& id : songIds) {
                db_->deleteById<Song>(id);
                forEachRecordType([&]<class R>() {
                    if constexpr (belongsToSong<R>) db_->deleteWhere<R>(songId, id);
                });
            }
        });
    } catch (const std::exception& error) {
        report(error);
        return;
    }

    {
        // Records keep their slots: taking these out moves no other record.
        Operation operation(*this);
        forEachRecordType([&]<class R>() {
            if constexpr (std::is_same_v<R, Song> || belongsToSong<R>)
                eraseAt<R>(positionsIn[CatalogRecordTypes::indexOf<R>()]);
        });
    }
    bundles_.pushUndo(std::move(bundle), true);
    notify(QStringLiteral("Deleted ") + label, true);
}

void CatalogStore::deleteRelease(Release release) {
    if (!mayWrite()) return;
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

    {
        Operation operation(*this);
        eraseIds<Release>({release.id});
        eraseAt<ReleaseTrack>(positionsUnder(index(), tracks(), {release.id}, &ReleaseTrack::releaseId, {release.id}));
    }
    const QString label = bundle.label;
    bundles_.pushUndo(std::move(bundle), false);  // only a song deletion trims the stack
    notify(QStringLiteral("Deleted ") + label, true);
}

// A large set of rows into a table that holds fewer: the table's column indexes are
// dropped and built again afterwards, in one sorted pass instead of row by row.
template <class R>
void CatalogStore::writeRows(SQLiteDB& db, const std::vector<R>& rows, size_t existingRows) {
    constexpr size_t kRebuildFrom = 5000;
    const bool rebuild = !R::indexed().isEmpty() && rows.size() >= kRebuildFrom && rows.size() > existingRows;
    if (rebuild)
        for (const QString& column : R::indexed())
            db.exec("DROP INDEX IF EXISTS idx_" + std::string(R::table) + "_" + column.toStdString() + ";");
    db.saveAll(rows);
    if (rebuild) db.createTable<R>();  // creates the dropped indexes again
}

void CatalogStore::writeBundle(SQLiteDB& db, const DeletedBundle& bundle,
                               const std::array<qint64, CatalogRecordTypes::size>& rows) {
    forEachRecordType(
        [&]<class R>() { writeRows(db, bundle.list<R>(), size_t(rows[CatalogRecordTypes::indexOf<R>()])); });
}

void CatalogStore::writeBundle(const DeletedBundle& bundle, bool tablesEmpty) {
    std::array<qint64, CatalogRecordTypes::size> rows{};
    if (!tablesEmpty)
        forEachRecordType([&]<class R>() { rows[CatalogRecordTypes::indexOf<R>()] = qint64(list<R>().size()); });
    writeBundle(*db_, bundle, rows);
}
