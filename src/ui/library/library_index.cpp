#include "ui/library/library_index.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>

#include "platform/parallel.h"
#include "store/catalog_reader.h"

namespace {

// How often the slice builders look at the clock.
constexpr int kClockStride = 128;

std::optional<LibraryRow::TextColumn> textColumnOf(LibraryColumn column) {
    switch (column) {
        case LibraryColumn::title:
            return LibraryRow::titleText;
        case LibraryColumn::artist:
            return LibraryRow::artistText;
        case LibraryColumn::version:
            return LibraryRow::versionText;
        case LibraryColumn::genre:
            return LibraryRow::genreText;
        default:
            return std::nullopt;
    }
}

// Every song's earnings, in the catalogue's order, looked up on every core: with a large
// catalogue, hashing and comparing the songs' ids is most of a rebuild's time. The catalogue
// stays as it is meanwhile, since it changes only on this thread, which takes part.
std::vector<double> earningsInOrder(const CatalogReader& catalog) {
    const RecordList<Song>& songs = catalog.songs();
    std::vector<const Song*> inOrder;
    inOrder.reserve(songs.size());
    for (const Song& song : songs) inOrder.push_back(&song);
    std::vector<double> earned(inOrder.size());
    Parallel::forRanges(inOrder.size(),
                        [&](size_t begin, size_t end) {
                            for (size_t i = begin; i < end; ++i) earned[i] = catalog.earningsFor(inOrder[i]->id);
                        },
                        {.minChunk = 4096});
    return earned;
}

}  // namespace

LibraryIndex::LibraryIndex()
    : master_([this](int a, int b) { return before(a, b); }),
      visible_([this](int a, int b) { return before(a, b); }),
      matcher_(std::make_unique<TokenMatcher>(QStringList())) {}

LibraryIndex::~LibraryIndex() = default;

// ---- Loading -------------------------------------------------------------------------

void LibraryIndex::rebuild(const CatalogReader& catalog, const QString& currency) {
    const RecordList<Song>& songs = catalog.songs();
    currency_ = currency;
    rows_.clear();
    order_.clear();
    freeSlots_.clear();
    slotOf_.clear();
    genreCounts_.clear();
    texts_.clear();
    rows_.reserve(songs.size());
    order_.reserve(songs.size());
    slotOf_.reserve(qsizetype(songs.size()));
    const std::vector<double> earned = earningsInOrder(catalog);
    size_t index = 0;
    for (auto it = songs.begin(); it != songs.end(); ++it, ++index) {
        const Song& song = *it;
        if (slotOf_.contains(song.id)) continue;
        LibraryRow& row = rows_.emplace_back();
        texts_.fill(row, song, earned[index]);
        order_.push_back(it.slot().value);
        slotOf_.insert(song.id, int(rows_.size() - 1));
        ++genreCounts_[row.genre];
    }
    rows_.shrink_to_fit();
    order_.shrink_to_fit();
    genresChanged_ = true;
    for (RankBuild& build : ranks_) build = RankBuild{};
    for (std::vector<TextRanks::Rank>& ranks : textRank_) ranks.assign(rows_.size(), 0);
    searchBuffer_.clear();
    searchBuffer_.squeeze();
    searchSpans_.assign(rows_.size(), SearchSpan{});
    searchWaste_ = 0;
    searchMissing_ = qsizetype(rows_.size());
    searchNext_ = 0;
    if (filter_.hasQuery()) ensureSearchTexts(catalog);
    sortMaster();
    refilter(master_.keys());
}

bool LibraryIndex::prefersRebuild(qsizetype changedSongs) const {
    return OrderedRows<int>::prefersReload(changedSongs, total());
}

// ---- Order ---------------------------------------------------------------------------

double LibraryIndex::sortValue(int slot, LibraryColumn column) const {
    if (const auto text = textColumnOf(column)) return textRank_[size_t(*text)][size_t(slot)];
    const LibraryRow& row = rows_[size_t(slot)];
    switch (column) {
        case LibraryColumn::title:
        case LibraryColumn::artist:
        case LibraryColumn::version:
        case LibraryColumn::genre:
            break;
        case LibraryColumn::bpm:
            return row.bpm;
        case LibraryColumn::key:
            return row.key ? row.key->rank : 0;
        case LibraryColumn::time:
            return row.duration;
        case LibraryColumn::energy:
            return row.energy;
        case LibraryColumn::earned:
            return row.earned;
        case LibraryColumn::health:
            break;
    }
    return 0;
}

bool LibraryIndex::before(int a, int b) const {
    for (const SortKey& key : sortOrder_) {
        const double u = sortValue(a, key.column);
        const double v = sortValue(b, key.column);
        if (u != v) return key.ascending ? u < v : u > v;
    }
    return order_[size_t(a)] < order_[size_t(b)];
}

void LibraryIndex::sortMaster() {
    for (const SortKey& key : sortOrder_)
        if (const auto column = textColumnOf(key.column)) ensureRanks(*column);
    // Sorted key by key: by the first key, then each run of equal values by the next,
    // down to the catalogue order. Every pass sorts small entries (one number and the
    // slot) and only the ties of the pass before, so a long sort order costs little more
    // than its first key.
    struct Entry {
        double key;
        int slot;
    };
    std::vector<Entry> entries;
    entries.reserve(slotOf_.size());
    for (size_t slot = 0; slot < rows_.size(); ++slot)
        if (rows_[slot].alive) entries.push_back(Entry{0, int(slot)});
    // A level's keys are taken in one pass in slot order the first time that level has
    // ties to break: the passes read them in sorted order, which is far cheaper from a
    // compact list than from the rows.
    const qsizetype levels = sortOrder_.size() + 1;  // the catalogue order breaks the last ties
    std::vector<std::vector<double>> keys(static_cast<size_t>(levels));
    const auto levelKeys = [&](qsizetype level) -> const std::vector<double>& {
        std::vector<double>& out = keys[size_t(level)];
        if (!out.empty()) return out;
        out.resize(rows_.size());
        for (size_t slot = 0; slot < rows_.size(); ++slot) {
            if (level + 1 == levels) {
                out[slot] = order_[slot];
            } else {
                const SortKey& key = sortOrder_[level];
                const double v = sortValue(int(slot), key.column);
                out[slot] = key.ascending ? v : -v;
            }
        }
        return out;
    };
    const auto byKey = [](const Entry& a, const Entry& b) { return a.key < b.key; };
    const std::function<void(size_t, size_t, qsizetype)> sortRange = [&](size_t begin, size_t end, qsizetype level) {
        const std::vector<double>& key = levelKeys(level);
        for (size_t i = begin; i < end; ++i) entries[i].key = key[size_t(entries[i].slot)];
        std::sort(entries.begin() + qsizetype(begin), entries.begin() + qsizetype(end), byKey);
        if (level + 1 >= levels) return;  // the catalogue order has no ties
        for (size_t run = begin; run < end;) {
            size_t next = run + 1;
            while (next < end && entries[next].key == entries[run].key) ++next;
            if (next - run > 1) sortRange(run, next, level + 1);
            run = next;
        }
    };
    sortRange(0, entries.size(), 0);
    std::vector<int> sorted(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) sorted[i] = entries[i].slot;
    master_.assign(std::move(sorted));
}

bool LibraryIndex::setSortOrder(const SortOrder& order) {
    if (order == sortOrder_) return false;
    sortOrder_ = order;
    sortMaster();
    refilter(master_.keys());
    return true;
}

// ---- Filter --------------------------------------------------------------------------

bool LibraryIndex::passes(int slot) const {
    if (filter_.hasFieldFilters()) {
        const LibraryRow& row = rows_[size_t(slot)];
        if (!filter_.passesFields(row.genre, row.version, row.status, row.favorite)) return false;
    }
    return !filter_.hasQuery() || searchMatches(slot);
}

bool LibraryIndex::searchMatches(int slot) const {
    const SearchSpan span = searchSpans_[size_t(slot)];
    if (span.offset < 0) return matcher_->matches(QStringView());
    const char* at = searchBuffer_.constData() + span.offset;
    if (span.wide) return matcher_->matches(QStringView(reinterpret_cast<const char16_t*>(at), span.length));
    return matcher_->matches(QLatin1StringView(at, span.length));
}

void LibraryIndex::refilter(const std::vector<int>& from) {
    std::vector<int> out;
    out.reserve(from.size());
    for (int slot : from)
        if (passes(slot)) out.push_back(slot);
    visible_.assign(std::move(out));
}

bool LibraryIndex::setFilter(const CatalogReader& catalog, const LibraryFilter& filter) {
    if (filter == filter_) return false;
    const bool narrower = filter.narrows(filter_);
    filter_ = filter;
    matcher_ = std::make_unique<TokenMatcher>(filter_.tokens);
    if (filter_.hasQuery()) ensureSearchTexts(catalog);
    // The rows shown hold every song a narrower filter can keep.
    refilter(narrower ? visible_.keys() : master_.keys());
    return true;
}

// ---- Lookups -------------------------------------------------------------------------

const LibraryRow* LibraryIndex::find(const QString& id) const {
    const auto it = slotOf_.constFind(RecordId(id));
    return it == slotOf_.cend() ? nullptr : &rows_[size_t(*it)];
}

std::optional<qsizetype> LibraryIndex::rowOf(const QString& id) const {
    const auto it = slotOf_.constFind(RecordId(id));
    if (it == slotOf_.cend() || !passes(*it)) return std::nullopt;
    return visible_.find(*it);
}

QStringList LibraryIndex::visibleIds() const {
    QStringList ids;
    ids.reserve(visible_.size());
    for (int slot : visible_.keys()) ids << rows_[size_t(slot)].id;
    return ids;
}

QStringList LibraryIndex::genres() const {
    QStringList out;
    for (auto it = genreCounts_.cbegin(); it != genreCounts_.cend(); ++it)
        if (!it.key().isEmpty() && it.value() > 0) out << it.key().toQString();
    std::sort(out.begin(), out.end());  // character code order: upper case first
    return out;
}

bool LibraryIndex::takeGenresChanged() { return std::exchange(genresChanged_, false); }

void LibraryIndex::countGenre(const CompactText& genre, int delta) {
    int& count = genreCounts_[genre];
    const bool had = count > 0;
    count += delta;
    if (count <= 0) genreCounts_.remove(genre);
    if (had != (count > 0)) genresChanged_ = true;
}

// ---- Changes of single songs ---------------------------------------------------------

int LibraryIndex::addSlot() {
    if (!freeSlots_.empty()) {
        const int slot = freeSlots_.back();
        freeSlots_.pop_back();
        rows_[size_t(slot)] = LibraryRow{};
        return slot;
    }
    rows_.emplace_back();
    order_.push_back(0);
    for (std::vector<TextRanks::Rank>& ranks : textRank_) ranks.push_back(0);
    searchSpans_.emplace_back();
    return int(rows_.size() - 1);
}

void LibraryIndex::removeSlot(int slot) {
    LibraryRow& row = rows_[size_t(slot)];
    countGenre(row.genre, -1);
    if (!searchReady(slot)) --searchMissing_;
    forgetSearchText(slot);
    slotOf_.remove(row.id);
    row = LibraryRow{};
    row.alive = false;
    freeSlots_.push_back(slot);
}

void LibraryIndex::placeRanks(int slot) {
    for (int c = 0; c < LibraryRow::textColumnCount; ++c) {
        RankBuild& build = ranks_[size_t(c)];
        if (!build.ranks.ready()) {
            build.started = false;  // a build under way starts over with this row in it
            continue;
        }
        std::vector<TextRanks::Rank>& ranks = textRank_[size_t(c)];
        const TextRanks::Placed placed = build.ranks.place(rows_[size_t(slot)].text(LibraryRow::TextColumn(c)));
        if (placed.renumbered)
            for (size_t other = 0; other < rows_.size(); ++other)
                if (rows_[other].alive) ranks[other] = build.ranks.remapped(ranks[other]);
        ranks[size_t(slot)] = placed.rank;
    }
}

void LibraryIndex::placeOrder(const CatalogReader& catalog, int slot) {
    // The store's slots run in the catalogue's order and stay while the song does.
    const auto at = catalog.index().songPosition(rows_[size_t(slot)].id);
    order_[size_t(slot)] = at ? at->value : 0;
}

void LibraryIndex::update(const CatalogReader& catalog, const QSet<QString>& songIds, const QString& currency,
                          RowListener& listener) {
    currency_ = currency;
    // Each song is found in both orders under its old values, then placed by its new ones.
    for (const QString& id : songIds) {
        const auto position = catalog.index().songPosition(id);
        const Song* song = position && catalog.songs().contains(*position) ? &catalog.songs()[*position] : nullptr;
        const auto found = slotOf_.constFind(RecordId(id));

        if (!song) {
            if (found == slotOf_.cend()) continue;
            const int slot = *found;
            visible_.place(slot, passes(slot) ? visible_.find(slot) : std::nullopt, false, listener);
            master_.place(slot, master_.find(slot), false, RowListener::none());
            removeSlot(slot);
            continue;
        }

        if (found == slotOf_.cend()) {
            const int slot = addSlot();
            LibraryRow& row = rows_[size_t(slot)];
            texts_.fill(row, *song, catalog.earningsFor(song->id));
            slotOf_.insert(song->id, slot);
            countGenre(row.genre, +1);
            if (filter_.hasQuery() || searchMissing_ == 0)
                makeSearchText(catalog, slot);
            else
                ++searchMissing_;
            placeRanks(slot);
            placeOrder(catalog, slot);
            master_.place(slot, std::nullopt, true, RowListener::none());
            visible_.place(slot, std::nullopt, passes(slot), listener);
            continue;
        }

        const int slot = *found;
        LibraryRow& row = rows_[size_t(slot)];
        const std::optional<qsizetype> shownAt = passes(slot) ? visible_.find(slot) : std::nullopt;
        const std::optional<qsizetype> sortedAt = master_.find(slot);

        const bool hadSearch = searchReady(slot);
        countGenre(row.genre, -1);
        texts_.fill(row, *song, catalog.earningsFor(song->id));
        countGenre(row.genre, +1);
        if (hadSearch) makeSearchText(catalog, slot);
        placeRanks(slot);

        master_.place(slot, sortedAt, true, RowListener::none());
        visible_.place(slot, shownAt, passes(slot), listener);
    }
}

// ---- Search texts and ranks, on need or in slices ------------------------------------

void LibraryIndex::makeSearchText(const CatalogReader& catalog, int slot) {
    const LibraryRow& row = rows_[size_t(slot)];
    const RecordList<Song>& songs = catalog.songs();
    const std::optional<RecordSlot> position = catalog.index().songPosition(row.id);
    if (!position || !songs.contains(*position)) return;
    const QString text =
        LibrarySearch::searchText(songs[*position], LibrarySearch::creditNames(catalog, row.id), row.camelot());
    forgetSearchText(slot);
    // Texts of changed rows pile up as waste; past half the buffer it is packed again.
    if (searchWaste_ > 1024 && searchWaste_ > searchBuffer_.size() / 2) packSearchTexts();
    appendSearchText(searchSpans_[size_t(slot)], text);
}

void LibraryIndex::packSearchTexts() {
    // In place: taken in the order they lie, each text moves down over the waste before it.
    // A buffer of its own for a whole catalogue's texts would be megabytes of fresh pages, which
    // the system takes longer to hand over than the copy takes.
    std::vector<int> placed;
    placed.reserve(searchSpans_.size());
    for (size_t slot = 0; slot < searchSpans_.size(); ++slot)
        if (searchSpans_[slot].offset >= 0) placed.push_back(int(slot));
    std::sort(placed.begin(), placed.end(),
              [this](int a, int b) { return searchSpans_[size_t(a)].offset < searchSpans_[size_t(b)].offset; });
    char* data = searchBuffer_.data();
    qsizetype end = 0;
    for (const int slot : placed) {
        SearchSpan& span = searchSpans_[size_t(slot)];
        // UTF-16 lies on even bytes: a wide text lies on one already, so there is room for the
        // byte that evens its new place.
        if (span.wide && end % 2 != 0) ++end;
        const qsizetype bytes = qsizetype(span.length) * (span.wide ? 2 : 1);
        if (end != span.offset) std::memmove(data + end, data + span.offset, size_t(bytes));
        span.offset = qint32(end);
        end += bytes;
    }
    searchBuffer_.truncate(end);
    searchWaste_ = 0;
}

void LibraryIndex::appendSearchText(SearchSpan& span, QStringView text) {
    const bool wide = std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xff; });
    if (wide && searchBuffer_.size() % 2 != 0) searchBuffer_.append('\0');  // UTF-16 lies on even bytes
    const qsizetype at = searchBuffer_.size();
    searchBuffer_.resize(at + text.size() * (wide ? 2 : 1));
    char* out = searchBuffer_.data() + at;
    if (wide)
        std::memcpy(out, text.data(), std::size_t(text.size()) * 2);
    else
        for (qsizetype i = 0; i < text.size(); ++i) out[i] = char(text[i].unicode());
    span.offset = qint32(at);
    span.length = std::uint32_t(text.size());
    span.wide = wide;
}

void LibraryIndex::forgetSearchText(int slot) {
    SearchSpan& span = searchSpans_[size_t(slot)];
    if (span.offset >= 0) searchWaste_ += span.length * (span.wide ? 2 : 1);
    span = SearchSpan{};
}

bool LibraryIndex::buildSearchTexts(const CatalogReader& catalog, std::optional<Clock::time_point> deadline) {
    int stride = 0;
    // Rows added behind the cursor are found on a second lap.
    for (int lap = 0; lap < 2 && searchMissing_ > 0; ++lap) {
        for (; searchNext_ < qsizetype(rows_.size()); ++searchNext_) {
            const int slot = int(searchNext_);
            if (!rows_[size_t(slot)].alive || searchReady(slot)) continue;
            makeSearchText(catalog, slot);
            if (searchReady(slot)) --searchMissing_;
            if (deadline && ++stride % kClockStride == 0 && Clock::now() >= *deadline) {
                ++searchNext_;
                return searchMissing_ == 0;
            }
        }
        if (searchMissing_ > 0) searchNext_ = 0;
    }
    // Built whole: give back what the buffer reserved for growing.
    if (searchMissing_ == 0) searchBuffer_.squeeze();
    return searchMissing_ == 0;
}

void LibraryIndex::ensureSearchTexts(const CatalogReader& catalog) {
    if (searchMissing_ > 0) buildSearchTexts(catalog, std::nullopt);
}

bool LibraryIndex::buildRanks(LibraryRow::TextColumn column, std::optional<Clock::time_point> deadline) {
    RankBuild& build = ranks_[size_t(column)];
    if (build.ranks.ready()) return true;
    if (!build.started) {
        build.ranks.start();
        build.nextSlot = 0;
        build.started = true;
    }
    // Each row first holds the number add() gave its text, then that text's rank.
    std::vector<TextRanks::Rank>& ranks = textRank_[size_t(column)];
    int stride = 0;
    for (; build.nextSlot < qsizetype(rows_.size()); ++build.nextSlot) {
        const auto slot = size_t(build.nextSlot);
        if (rows_[slot].alive) ranks[slot] = build.ranks.add(rows_[slot].text(column));
        if (deadline && ++stride % kClockStride == 0 && Clock::now() >= *deadline) {
            ++build.nextSlot;
            return false;
        }
    }
    build.ranks.finish();
    for (size_t slot = 0; slot < rows_.size(); ++slot)
        if (rows_[slot].alive) ranks[slot] = build.ranks.rankOfAdded(ranks[slot]);
    build.ranks.dropAdded();
    return true;
}

void LibraryIndex::ensureRanks(LibraryRow::TextColumn column) { buildRanks(column, std::nullopt); }

bool LibraryIndex::prepare(const CatalogReader& catalog, std::chrono::milliseconds budget) {
    const Clock::time_point deadline = Clock::now() + budget;
    if (!buildSearchTexts(catalog, deadline)) return false;
    for (int c = 0; c < LibraryRow::textColumnCount; ++c) {
        if (Clock::now() >= deadline) return false;
        if (!buildRanks(LibraryRow::TextColumn(c), deadline)) return false;
    }
    return true;
}

bool LibraryIndex::prepared() const {
    if (searchMissing_ > 0) return false;
    for (const RankBuild& build : ranks_)
        if (!build.ranks.ready()) return false;
    return true;
}
