#pragma once

#include <cstdint>

#include "model/catalog_index.h"
#include "model/credit.h"
#include "model/sample_clearance.h"
#include "model/song.h"
#include "ui/rights/rights_model.h"
#include "ui/rights/writer_roles.h"

class CatalogReader;

// Reading a song's rights row and search text out of a catalogue: the one place that says
// what they hold, for a whole load spread over the pool (RightsModel::load) and for the
// single songs a notice names.
namespace RightsLoad {

// What reading a row needs of a catalogue, taken on the thread that owns it: the lists and
// their index, which any thread may read while nothing writes them.
struct Sources {
    const RecordList<Credit>& credits;
    const RecordList<SampleClearance>& samples;
    const CatalogIndex& index;

    explicit Sources(const CatalogReader& catalog);
};

// Fills a row from its song at `position` in the catalogue; `roles` answers which credits
// are writers' (one per thread).
void fill(RightsRow& row, const Sources& from, const Song& song, std::int32_t position, WriterRoles& roles);
RightsModel::SearchText searchText(const Sources& from, const Song& song);

}  // namespace RightsLoad
