/*
 * Reads the catalogue into the rows of the rights section. RightsModel::load collects every song's
 * slot, then fills one RightsRow per song in parallel ranges with fill (writer count and split
 * total, open samples, code flags). When a query is given, it also builds each song's searchText.
 * It then drops repeated ids, counts the live rows and orders them by title. Sources gathers the
 * catalogue's credits, samples and index once for all the ranges.
 */
#include "ui/rights/rights_load.h"

#include "model/code_check.h"
#include "model/search_form.h"
#include "platform/parallel.h"
#include "store/catalog_reader.h"
#include "ui/kit/title_order.h"

namespace RightsLoad {

Sources::Sources(const CatalogReader& catalog)
    : credits(catalog.credits()), samples(catalog.samples()), index(catalog.index()) {}

void fill(RightsRow& row, const Sources& from, const Song& song, std::int32_t position, WriterRoles& roles) {
    row.id = song.id;
    row.title = song.title;
    row.version = song.version;
    row.iswc = song.iswc;
    row.position = position;
    // The counters start at zero here, so the result does not depend on what the row held before.
    row.total = 0;
    row.writers = 0;
    // Summed in the index's order, as the writers are listed.
    for (const RecordSlot at : from.index.positionsOf<Credit>(song.id)) {
        const Credit& credit = from.credits[at];
        // Only credits whose role `roles` accepts count as writers and add their split.
        if (!roles.contains(credit)) continue;
        ++row.writers;
        row.total += credit.split;
    }
    row.openSamples = 0;
    for (const RecordSlot at : from.index.positionsOf<SampleClearance>(song.id))
        if (!from.samples[at].isResolved()) ++row.openSamples;
    // An empty ISWC counts as invalid without being checked.
    row.validIswc = !song.iswc.isEmpty() && CodeCheck::iswc(song.iswc).isValid();
    row.srNumber = !song.srNumber.isEmpty();
    row.paNumber = !song.paNumber.isEmpty();
}

RightsModel::SearchText searchText(const Sources& from, const Song& song) {
    RightsModel::SearchText text;
    // One text, so a query can span two neighbouring fields.
    text.fields = Text::searchForm(song.title + u' ' + song.artist + u' ' + song.iswc + u' ' + song.isrc);
    for (const RecordSlot at : from.index.positionsOf<Credit>(song.id))
        if (const Credit& credit = from.credits[at]; credit.isWriter())
            text.writers.append(Text::searchForm(credit.name));
    return text;
}

}  // namespace RightsLoad

RightsModel::Loaded RightsModel::load(const CatalogReader& catalog, const QString& query) {
    const RecordList<Song>& songs = catalog.songs();
    // Rows follow the songs' iteration order, indexed from 0; `at` keeps each song's store slot,
    // whose value becomes row.position.
    std::vector<RecordSlot> at;
    at.reserve(songs.size());
    for (auto it = songs.begin(); it != songs.end(); ++it) at.push_back(it.slot());
    Loaded loaded;
    loaded.rows.resize(at.size());
    loaded.alive.assign(at.size(), true);
    loaded.searched = !query.isEmpty();
    if (loaded.searched) loaded.searchTexts.resize(at.size());
    std::vector<QString> titles(at.size());
    const RightsLoad::Sources from(catalog);
    Parallel::forRanges(at.size(),
                        [&](size_t begin, size_t end) {
                            // One WriterRoles per range, so ranges never share one; each index i
                            // writes only its own row, title and search text.
                            WriterRoles roles;
                            for (size_t i = begin; i < end; ++i) {
                                const Song& song = songs[at[i]];
                                RightsLoad::fill(loaded.rows[i], from, song, at[i].value, roles);
                                titles[i] = song.title;
                                if (loaded.searched) loaded.searchTexts[i] = RightsLoad::searchText(from, song);
                            }
                        },
                        {.minChunk = 1024});

    // A second song with an id already seen has no row (the first one keeps it).
    loaded.slotOf.reserve(qsizetype(at.size()));
    for (size_t slot = 0; slot < loaded.rows.size(); ++slot) {
        const RightsRow& row = loaded.rows[slot];
        // This runs in order after the parallel pass, so the earliest song keeps the id; a
        // repeated one is marked dead and left out of the counts.
        if (loaded.slotOf.contains(row.id)) {
            loaded.alive[slot] = false;
            continue;
        }
        loaded.slotOf.insert(row.id, int(slot));
        if (row.validIswc) ++loaded.counts.validIswc;
        if (row.registered()) ++loaded.counts.registered;
    }
    // The catalogue's order breaks the ties of the title order.
    loaded.order = ScreenSort::byTitle(titles);
    // Dead rows are taken out of the order, so it lists each id once.
    std::erase_if(loaded.order, [&](int slot) { return !loaded.alive[size_t(slot)]; });

    for (const SampleClearance& sample : catalog.samples())
        if (!sample.isResolved()) loaded.openSamples.insert(sample.id);
    loaded.counts.openClearances = int(loaded.openSamples.size());
    // songs counts every song in the catalogue, repeated ids included, unlike the rows and the
    // other counts.
    loaded.counts.songs = int(songs.size());
    return loaded;
}
