#include "ui/health/tools_tally.h"

#include "model/catalog_index.h"
#include "store/catalog_reader.h"
#include "ui/health/tools_figures.h"

namespace {

// Having a master is having a file of the kind "Master Audio" linked: what the health rules
// call it, so that these figures and the health screen's "No master audio linked" count the
// same songs.
const CompactText& masterKind() {
    static const CompactText kind = CompactText::literal<"Master Audio">();
    return kind;
}

bool hasMaster(const CatalogReader& catalog, const Song& song) {
    for (const RecordSlot at : catalog.index().positionsOf<FileLink>(song.id))
        if (catalog.files()[at].kind == masterKind()) return true;
    return false;
}

// Which songs have a master, by slot from the first song's, found in one pass over the
// links (cheaper than looking up the links of every song).
std::vector<bool> songsWithMaster(const CatalogReader& catalog) {
    const RecordList<Song>& songs = catalog.songs();
    if (songs.empty()) return {};
    const std::int32_t first = songs.begin().slot().value;
    std::vector<bool> out(size_t(songs.slotAt(songs.size() - 1).value - first) + 1);
    for (const FileLink& link : catalog.files())
        if (link.kind == masterKind())
            if (const RecordSlot* at = catalog.index().songPos.find(link.songId.canonical()))
                out[size_t(at->value - first)] = true;
    return out;
}

}  // namespace

ToolsTally::ToolsTally(const CatalogReader& catalog)
    : catalog_(catalog), loudness_([this](Slot a, Slot b) {
          // Loudest first, ties in stored order; by the values the rows were last taken with.
          const double la = rows_.find(a)->lufs;
          const double lb = rows_.find(b)->lufs;
          return la != lb ? la > lb : a < b;
      }) {}

void ToolsTally::take(const Song& song, bool master, Row& row) {
    row.id = song.id;
    row.master = master;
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
    const std::vector<bool> masters = songsWithMaster(catalog_);
    for (auto it = songs.begin(); it != songs.end(); ++it) {
        Row& row = rows_.place(it.slot().value);
        take(*it, masters[size_t(it.slot().value - songs.begin().slot().value)], row);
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
            take(song, hasMaster(catalog_, song), row);
            count(row, +1);
            loudness_.place(slot, from, row.measured, listener);
        });
}
