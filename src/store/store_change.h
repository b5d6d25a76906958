#pragma once

#include <QMetaType>
#include <QSet>
#include <QString>
#include <array>
#include <bit>

#include "model/record_set.h"

// What one operation of the catalogue store changed, sent once per operation with
// CatalogStore::changed after memory is updated (see there).
//
// - kinds: the record lists the operation wrote to (a removal that matched nothing
//   counts: it still ran).
// - songIds: the songs whose row or derived values (children, health, earnings,
//   placement on releases) may have changed. A child record maps to its song, a
//   release to the songs placed on it; a song sharing an ISRC with a changed song is
//   included, since its health depends on the count. Ids as the records carry them.
// - ids(kind): the records of that list that were written or removed (a removal of an
//   unknown id names nothing), so a view of releases, deals or lines can follow the
//   records themselves rather than their songs. With `all`, only an import names what
//   it added; other whole-catalogue changes name nothing.
// - all: the whole catalogue may have changed (loads, reloads, restores, erases,
//   large imports, undoing a deletion, a new reporting currency, file status
//   refreshed, new health rules); songIds is then empty and kinds may be empty too.
// - revision: the store's revision after the operation.
struct StoreChange {
    RecordKinds kinds;
    QSet<QString> songIds;
    bool all = false;
    qint64 revision = 0;

    bool touches(RecordKind kind) const { return all || kinds.testFlag(kind); }
    // Whether the song's row or derived values may have changed.
    bool affects(const QString& songId) const { return all || songIds.contains(songId); }

    const QSet<QString>& ids(RecordKind kind) const { return ids_[slot(kind)]; }
    QSet<QString>& ids(RecordKind kind) { return ids_[slot(kind)]; }
    template <class R>
    const QSet<QString>& idsOf() const {
        return ids(recordKind<R>());
    }
    const QSet<QString>& creditIds() const { return ids(RecordKind::credits); }
    const QSet<QString>& releaseIds() const { return ids(RecordKind::releases); }
    const QSet<QString>& trackIds() const { return ids(RecordKind::tracks); }
    const QSet<QString>& sampleIds() const { return ids(RecordKind::samples); }
    const QSet<QString>& dealIds() const { return ids(RecordKind::syncDeals); }
    const QSet<QString>& royaltyIds() const { return ids(RecordKind::royalties); }
    const QSet<QString>& fileIds() const { return ids(RecordKind::files); }
    // Whether this record may have changed: named, or the whole catalogue changed.
    bool touchesRecord(RecordKind kind, const QString& id) const { return all || ids(kind).contains(id); }

private:
    static size_t slot(RecordKind kind) { return size_t(std::countr_zero(unsigned(kind))); }
    std::array<QSet<QString>, CatalogRecordTypes::size> ids_;
};

Q_DECLARE_METATYPE(StoreChange)
