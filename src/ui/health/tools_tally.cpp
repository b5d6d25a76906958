#include "ui/health/tools_tally.h"

#include <atomic>
#include <mutex>

#include "model/catalog_index.h"
#include "platform/parallel.h"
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
// links (cheaper than looking up the links of every song), spread over the pool.
std::vector<std::uint8_t> songsWithMaster(const CatalogReader& catalog) {
    const RecordList<Song>& songs = catalog.songs();
    if (songs.empty()) return {};
    const std::int32_t first = songs.begin().slot().value;
    std::vector<std::uint8_t> out(size_t(songs.slotAt(songs.size() - 1).value - first) + 1);
    const RecordList<FileLink>& files = catalog.files();
    const std::int32_t firstLink = files.firstSlot().value;
    Parallel::forRanges(
        size_t(files.endSlot().value - firstLink),
        [&](size_t begin, size_t end) {
            for (size_t at = begin; at < end; ++at) {
                const RecordSlot slot{firstLink + std::int32_t(at)};
                if (!files.contains(slot) || files[slot].kind != masterKind()) continue;
                // Two links of one song may be in two ranges.
                if (const RecordSlot* song = catalog.index().songPos.find(files[slot].songId.canonical()))
                    std::atomic_ref(out[size_t(song->value - first)]).store(1, std::memory_order_relaxed);
            }
        },
        {.minChunk = 4096});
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

void ToolsTally::tally(Counts& counts, const Row& row, int sign) {
    counts.songs += sign;
    counts.withMaster += row.master ? sign : 0;
    counts.fingerprinted += row.fingerprinted ? sign : 0;
    counts.measured += row.measured ? sign : 0;
    counts.withoutISRC += row.noIsrc ? sign : 0;
}

void ToolsTally::count(const Row& row, int sign) { tally(counts_, row, sign); }

void ToolsTally::reload() {
    counts_ = {};
    rows_.clear();
    const RecordList<Song>& songs = catalog_.songs();
    if (songs.empty()) {
        loudness_.assign({});
        return;
    }
    // Every slot's row made first, so that the pool fills them in place; each range of
    // slots counts on its own, then adds its figures and measured songs to the whole.
    const Slot first = songs.firstSlot().value;
    rows_.reserveFor(songs);
    rows_.place(first);
    rows_.place(songs.endSlot().value - 1);
    const std::vector<std::uint8_t> masters = songsWithMaster(catalog_);
    std::vector<Slot> measured;
    std::mutex joining;
    Parallel::forRanges(size_t(songs.endSlot().value - first),
                        [&](size_t begin, size_t end) {
                            Counts counts;
                            std::vector<Slot> measuredHere;
                            for (size_t at = begin; at < end; ++at) {
                                const RecordSlot slot{first + Slot(at)};
                                if (!songs.contains(slot)) continue;
                                Row& row = *rows_.find(slot.value);
                                take(songs[slot], masters[size_t(slot.value - songs.begin().slot().value)] != 0, row);
                                tally(counts, row, +1);
                                if (row.measured) measuredHere.push_back(slot.value);
                            }
                            const std::lock_guard lock(joining);
                            counts_ += counts;
                            measured.insert(measured.end(), measuredHere.begin(), measuredHere.end());
                        },
                        {.minChunk = 4096});
    loudness_.assignSorted(std::move(measured));  // in the report's order, whatever order the ranges ended in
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
