#include "ui/health/tools_tally.h"

#include "store/catalog_reader.h"
#include "ui/health/tools_figures.h"

namespace {

// Whether a file of the kind "Master Audio" is linked to the song: what the health rules
// call having a master, so that these figures and the health screen's "No master audio
// linked" count the same songs (and a kind is cheap to compare for every song).
bool hasMaster(const CatalogReader& catalog, const Song& song) {
    static const QString master = QStringLiteral("Master Audio");
    for (const RecordSlot at : catalog.index().positionsOf<FileLink>(song.id))
        if (catalog.files()[at].kind == master) return true;
    return false;
}

}  // namespace

ToolsTally::ToolsTally(const CatalogReader& catalog)
    : catalog_(catalog), loudness_([this](Slot a, Slot b) {
          // Loudest first, ties in stored order; by the values the rows were last taken with.
          const double la = rows_.find(a)->lufs;
          const double lb = rows_.find(b)->lufs;
          return la != lb ? la > lb : a < b;
      }) {}

void ToolsTally::take(Slot, const Song& song, Row& row) const {
    row.id = song.id;
    row.master = hasMaster(catalog_, song);
    row.fingerprinted = row.master && !song.audioSHA.isEmpty();
    row.measured = row.master && ToolsFigures::measured(song);
    row.noIsrc = song.isrc.isEmpty();
    row.lufs = song.lufs;
}

void ToolsTally::count(const Row& row, int sign) {
    counts_.songs += sign;
    counts_.withMaster += row.master ? sign : 0;
    counts_.fingerprinted += row.fingerprinted ? sign : 0;
    counts_.measured += row.measured ? sign : 0;
    counts_.withoutISRC += row.noIsrc ? sign : 0;
}

void ToolsTally::reload() {
    counts_ = {};
    const RecordList<Song>& songs = catalog_.songs();
    rows_.reserveFor(songs);
    std::vector<Slot> measured;
    for (auto it = songs.begin(); it != songs.end(); ++it) {
        Row& row = rows_.place(it.slot().value);
        take(it.slot().value, *it, row);
        count(row, +1);
        if (row.measured) measured.push_back(it.slot().value);
    }
    loudness_.assignSorted(std::move(measured));
}

void ToolsTally::update(const QSet<QString>& songIds, RowListener& listener) {
    const auto shownAt = [this](Slot slot) {
        const Row* row = rows_.find(slot);
        return row && !row->id.isEmpty() && row->measured ? loudness_.find(slot) : std::nullopt;
    };
    rows_.follow(
        catalog_, songIds,
        [&](Slot slot) {
            const std::optional<qsizetype> from = shownAt(slot);
            Row& row = *rows_.find(slot);
            count(row, -1);
            loudness_.place(slot, from, false, listener);
            row = Row{};
        },
        [&](Slot slot, const Song& song) {
            const std::optional<qsizetype> from = shownAt(slot);
            Row& row = rows_.place(slot);
            if (!row.id.isEmpty()) count(row, -1);
            take(slot, song, row);
            count(row, +1);
            loudness_.place(slot, from, row.measured, listener);
        });
}
