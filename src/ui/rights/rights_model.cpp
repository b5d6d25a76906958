/*
 * Keeps the rights table's rows, one per song, ordered by collated title and then catalogue
 * position, narrowed by the search and the problems switch, with the tile counts. Rows live in
 * slots: rows_, alive_ and, once made, searchTexts_ run in parallel by slot. slotOf_ maps a song
 * id to its slot, and freed slots are reused. sorted_ holds every live slot and shown_ holds the
 * filtered ones, both ordered by before(). A full load enters through adopt(); notices enter
 * through apply() and followSong(), which take a row's old share out of the counts, refill the
 * row, and re-place it in both orders.
 */
#include "ui/rights/rights_model.h"

#include <algorithm>

#include "model/search_form.h"
#include "model/split_rules.h"
#include "platform/parallel.h"
#include "store/catalog_reader.h"
#include "store/store_change.h"
#include "ui/kit/title_order.h"
#include "ui/rights/rights_load.h"

// ---- RightsRow ----

int RightsRow::splitStatus() const {
    // With no writer credits the status is 0 whatever the total, so such a song is never balanced.
    if (writers == 0) return 0;
    return SplitRules::balanced(total) ? 2 : 1;
}

bool RightsRow::needsAttention() const { return splitStatus() != 2 || openSamples > 0 || !validIswc; }

QString RightsRow::displayTitle() const { return title.isEmpty() ? QStringLiteral("Untitled") : QString(title); }

namespace {

// Yields null when the index has no position for the id or that position is not a live song;
// position is written only on success, so callers preset it.
const Song* songOf(const CatalogReader& catalog, const QString& id, std::int32_t* position = nullptr) {
    const std::optional<RecordSlot> at = catalog.index().songPosition(id);
    if (!at || !catalog.songs().contains(*at)) return nullptr;
    if (position) *position = at->value;
    return &catalog.songs()[*at];
}

}  // namespace

// ---- RightsModel ----

RightsModel::RightsModel()
    : collator_(ScreenSort::collator()),
      sorted_([this](int a, int b) { return before(a, b); }),
      shown_([this](int a, int b) { return before(a, b); }) {}

RightsRow RightsModel::makeRow(const CatalogReader& catalog, const Song& song) {
    RightsRow row;
    std::int32_t position = 0;
    // A song the index cannot find keeps position 0.
    songOf(catalog, song.id, &position);
    WriterRoles roles;
    RightsLoad::fill(row, RightsLoad::Sources(catalog), song, position, roles);
    return row;
}

// The collator runs only when the stored titles differ; titles it finds equal fall through to the
// catalogue position.
bool RightsModel::before(int a, int b) const {
    const RightsRow& u = rows_[size_t(a)];
    const RightsRow& v = rows_[size_t(b)];
    if (u.title != v.title) {
        if (const int order = collator_.compare(QString(u.title), QString(v.title)); order != 0) return order < 0;
    }
    return u.position < v.position;
}

// The load uses the current query, so the search texts are made in the same pass when a search is
// set.
void RightsModel::rebuild(const CatalogReader& catalog) { adopt(load(catalog, query_), catalog); }

void RightsModel::adopt(Loaded loaded, const CatalogReader& catalog) {
    rows_ = std::move(loaded.rows);
    alive_ = std::move(loaded.alive);
    slotOf_ = std::move(loaded.slotOf);
    searchTexts_ = std::move(loaded.searchTexts);
    searchTextsMade_ = loaded.searched;
    openSamples_ = std::move(loaded.openSamples);
    // Slots the load marked dead, such as songs with a repeated id, become reusable.
    freeSlots_.clear();
    for (size_t slot = 0; slot < alive_.size(); ++slot)
        if (!alive_[slot]) freeSlots_.push_back(int(slot));
    sorted_.assign(std::move(loaded.order));
    counts_ = loaded.counts;
    // A search typed while the rows were read.
    if (!query_.isEmpty()) ensureSearchTexts(catalog);
    // Rebuilds shown_ and the balanced count, which the load leaves out.
    refilter();
}

bool RightsModel::wantsRebuild(const StoreChange& change) const {
    return change.all || OrderedRows<int>::prefersReload(change.songIds.size(), qsizetype(slotOf_.size()));
}

void RightsModel::apply(const CatalogReader& catalog, const StoreChange& change, RowListener& listener) {
    const RecordKinds relevant = RecordKind::songs | RecordKind::credits | RecordKind::samples;
    // Notices about other record kinds leave rows and counts alone.
    if (!(change.kinds & relevant)) return;
    if (change.kinds.testFlag(RecordKind::samples)) {
        // Every named clearance is dropped first and re-added only if it is still unresolved and
        // belongs to a named song, so a resolved or deleted one leaves the set.
        for (const QString& id : change.sampleIds()) openSamples_.remove(RecordId(id));
        const RecordList<SampleClearance>& samples = catalog.samples();
        for (const QString& songId : change.songIds)
            for (const RecordSlot at : catalog.index().positionsOf<SampleClearance>(songId))
                if (change.sampleIds().contains(samples[at].id) && !samples[at].isResolved())
                    openSamples_.insert(samples[at].id);
        counts_.openClearances = int(openSamples_.size());
    }
    for (const QString& id : change.songIds) followSong(catalog, id, listener);
    // Taken from the catalogue, not from the number of rows.
    counts_.songs = int(catalog.songs().size());
}

void RightsModel::followSong(const CatalogReader& catalog, const QString& id, RowListener& listener) {
    std::int32_t position = 0;
    const Song* song = songOf(catalog, id, &position);
    const auto found = slotOf_.constFind(RecordId(id));
    // A song that is neither in the catalogue nor in the model needs nothing.
    if (!song && found == slotOf_.cend()) return;

    // Where the row stands under its old values, and its old part of the counts.
    int slot = -1;
    std::optional<qsizetype> shownAt, sortedAt;
    if (found != slotOf_.cend()) {
        slot = *found;
        // Both old places are found before the refill, because place() moves the row from where it
        // stood under its old values.
        shownAt = shows(slot) ? shown_.find(slot) : std::nullopt;
        sortedAt = sorted_.find(slot);
        // Removes the row's old share of the counts; count(slot, +1) after the refill adds the new
        // one back.
        count(slot, -1);
    }
    // The song is gone: its row leaves both orders (only shown_ reports to the listener), and the
    // slot is cleared and freed.
    if (!song) {
        shown_.place(slot, shownAt, false, listener);
        sorted_.place(slot, sortedAt, false, RowListener::none());
        slotOf_.remove(rows_[size_t(slot)].id);
        rows_[size_t(slot)] = RightsRow{};
        alive_[size_t(slot)] = false;
        if (searchTextsMade_) searchTexts_[size_t(slot)] = SearchText{};
        freeSlots_.push_back(slot);
        return;
    }
    if (slot < 0) {
        slot = addSlot();
        slotOf_.insert(song->id, slot);
    }
    WriterRoles roles;
    const RightsLoad::Sources from(catalog);
    RightsLoad::fill(rows_[size_t(slot)], from, *song, position, roles);
    if (searchTextsMade_) searchTexts_[size_t(slot)] = RightsLoad::searchText(from, *song);
    count(slot, +1);
    // sorted_ changes silently; only the visible order's moves reach the listener.
    sorted_.place(slot, sortedAt, true, RowListener::none());
    shown_.place(slot, shownAt, shows(slot), listener);
}

int RightsModel::addSlot() {
    if (!freeSlots_.empty()) {
        const int slot = freeSlots_.back();
        freeSlots_.pop_back();
        alive_[size_t(slot)] = true;
        return slot;
    }
    rows_.emplace_back();
    alive_.push_back(true);
    // Search texts grow with the slots only once they exist.
    if (searchTextsMade_) searchTexts_.emplace_back();
    return int(rows_.size() - 1);
}

void RightsModel::count(int slot, int sign) {
    const RightsRow& row = rows_[size_t(slot)];
    if (row.validIswc) counts_.validIswc += sign;
    if (row.registered()) counts_.registered += sign;
    // Only rows that match the search count as balanced, as in refilter().
    if (row.balanced() && matches(slot)) counts_.balanced += sign;
}

// ---- Search and problems ----

void RightsModel::setSearch(const CatalogReader& catalog, const QString& search) {
    const QString query = Text::searchForm(search);
    // The same normalised query changes nothing, so the view does not reset.
    if (query == query_) return;
    query_ = query;
    if (!query_.isEmpty()) ensureSearchTexts(catalog);
    refilter();
}

void RightsModel::setProblemsOnly(bool on) {
    if (on == problemsOnly_) return;
    problemsOnly_ = on;
    refilter();
}

bool RightsModel::matches(int slot) const {
    // An empty query matches every row without reading searchTexts_, which may not be made yet.
    if (query_.isEmpty()) return true;
    const SearchText& text = searchTexts_[size_t(slot)];
    // A substring test, so "ann" matches a title containing it or any writer whose name contains
    // it.
    if (text.fields.contains(query_)) return true;
    return std::any_of(text.writers.begin(), text.writers.end(),
                       [&](const QString& name) { return name.contains(query_); });
}

bool RightsModel::shows(int slot) const {
    return matches(slot) && (!problemsOnly_ || rows_[size_t(slot)].needsAttention());
}

// Walks sorted_ so shown keeps title order; balanced rows are counted whatever the problems
// switch.
void RightsModel::refilter() {
    std::vector<int> shown;
    shown.reserve(size_t(sorted_.size()));
    counts_.balanced = 0;
    for (const int slot : sorted_.keys()) {
        if (!matches(slot)) continue;
        if (rows_[size_t(slot)].balanced()) ++counts_.balanced;
        if (!problemsOnly_ || rows_[size_t(slot)].needsAttention()) shown.push_back(slot);
    }
    shown_.assign(std::move(shown));
}

void RightsModel::ensureSearchTexts(const CatalogReader& catalog) {
    if (searchTextsMade_) return;
    searchTextsMade_ = true;
    // One empty text per slot, so dead slots and songs the index cannot find keep an empty text.
    searchTexts_.assign(rows_.size(), SearchText{});
    // On the pool, reading only the lists and index taken here.
    const RightsLoad::Sources from(catalog);
    const RecordList<Song>& songs = catalog.songs();
    // Each range writes only its own slots, so the chunks never write the same entry.
    Parallel::forRanges(rows_.size(),
                        [&](size_t begin, size_t end) {
                            for (size_t slot = begin; slot < end; ++slot) {
                                if (!alive_[slot]) continue;
                                const std::optional<RecordSlot> at = from.index.songPosition(rows_[slot].id);
                                if (at && songs.contains(*at))
                                    searchTexts_[slot] = RightsLoad::searchText(from, songs[*at]);
                            }
                        },
                        {.minChunk = 1024});
}

// ---- Reading ----

std::optional<qsizetype> RightsModel::rowOf(const QString& songId) const {
    const auto found = slotOf_.constFind(RecordId(songId));
    // An unknown id or a filtered-out row has no place in the table.
    if (found == slotOf_.cend() || !shows(*found)) return std::nullopt;
    return shown_.find(*found);
}

QStringList RightsModel::shownIds() const {
    QStringList ids;
    ids.reserve(shown_.size());
    for (const int slot : shown_.keys()) ids.append(rows_[size_t(slot)].id);
    return ids;
}
