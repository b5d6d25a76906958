#pragma once

#include <QMetaType>
#include <QSet>
#include <QString>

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
// - all: the whole catalogue may have changed (loads, reloads, restores, erases,
//   bundle inserts, undoing a deletion, a new reporting currency, file status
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
};

Q_DECLARE_METATYPE(StoreChange)
