#pragma once

#include <QSet>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/catalog_index.h"
#include "model/record_id.h"
#include "store/catalog_reader.h"
#include "store/slot_vector.h"

// What a screen keeps per song, stored by the song's slot in the catalogue (its place in
// the stored order, see RecordSlot): no hash of 100,000 ids to build when the screen is
// shown, and rows that come out in stored order.
//
// `Row` has a RecordId `id`, empty while no song is at the slot. follow() sorts out what a
// store notice means for the rows: a named song that left its slot (deleted, or put at
// another one) is gone from its old row, and a named song that is in the catalogue now is
// (re)taken at its slot. Finding the old row of a song that left costs one pass over the
// rows, so only notices with such a song pay it. Main thread.
template <class Row>
class SongSlots {
public:
    using Slot = std::int32_t;

    void clear() { rows_.clear(); }
    // Room for the slots of every song of the catalogue.
    void reserveFor(const RecordList<Song>& songs) { rows_.reserveFor(songs); }

    Row* find(Slot slot) { return rows_.find(slot); }
    const Row* find(Slot slot) const { return rows_.find(slot); }
    bool has(Slot slot) const {
        const Row* row = find(slot);
        return row && !row->id.isEmpty();
    }
    // The row of the slot, made (empty) if it was not there.
    Row& place(Slot slot) { return rows_.place(slot); }

    // Calls `each(slot, row)` for every row with a song, in stored order.
    template <class Each>
    void forEach(Each each) {
        for (size_t i = 0; i < rows_.size(); ++i)
            if (!rows_[i].id.isEmpty()) each(rows_.slotAt(i), rows_[i]);
    }
    template <class Each>
    void forEach(Each each) const {
        for (size_t i = 0; i < rows_.size(); ++i)
            if (!rows_[i].id.isEmpty()) each(rows_.slotAt(i), rows_[i]);
    }

    // Sorts out a change of the named songs: `gone(slot)` for each row whose song is no
    // longer at its slot, then `present(slot, song)` for each named song in the catalogue.
    template <class Gone, class Present>
    void follow(const CatalogReader& catalog, const QSet<QString>& songIds, Gone gone, Present present) {
        const RecordList<Song>& songs = catalog.songs();
        bool sweep = false;
        std::vector<Slot> here;
        for (const QString& id : songIds) {
            const std::optional<RecordSlot> at = catalog.index().songPosition(id);
            if (!at || !songs.contains(*at)) {
                sweep = true;  // gone: its row is found below
                continue;
            }
            // New, or moved from another slot (whose row is found below).
            const Row* row = find(at->value);
            if (!row || row->id != songs[*at].id) sweep = true;
            here.push_back(at->value);
        }
        if (sweep)
            for (size_t i = 0; i < rows_.size(); ++i) {
                if (rows_[i].id.isEmpty()) continue;
                const RecordSlot at{rows_.slotAt(i)};
                if (!songs.contains(at) || songs[at].id != rows_[i].id) gone(at.value);
            }
        for (const Slot slot : here) present(slot, songs[RecordSlot{slot}]);
    }

private:
    SlotVector<Row> rows_;
};
