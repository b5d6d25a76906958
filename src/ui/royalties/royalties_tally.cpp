#include "ui/royalties/royalties_tally.h"

#include <algorithm>
#include <numeric>

#include "model/money.h"
#include "model/search_form.h"
#include "model/vocab.h"
#include "platform/parallel.h"
#include "store/catalog_reader.h"

void RoyaltyTally::Sum::add(double value, int sign) {
    lines += sign;
    if (sign > 0)
        amount += value;
    else
        amount -= value;
}

void RoyaltyTally::Sum::add(const Sum& other) {
    lines += other.lines;
    amount += other.amount;
}

// ---- Reading lines into the table ----

qint32 RoyaltyTally::monthSlot(const Date& periodEnd) {
    const double month = monthStarts_->of(periodEnd).secondsSince1970;
    // Neighbouring lines mostly share their month; else a look along a few dozen months
    // beats hashing every line's month.
    if (lastMonth_ >= 0 && months_[size_t(lastMonth_)] == month) return lastMonth_;
    for (size_t slot = months_.size(); slot > 0; --slot)
        if (months_[slot - 1] == month) return lastMonth_ = qint32(slot - 1);
    months_.push_back(month);
    monthInView_.push_back(!start_ || month >= start_->secondsSince1970);
    cells_.emplace_back(sources_.size());
    return lastMonth_ = qint32(months_.size() - 1);
}

qint32 RoyaltyTally::sourceSlot(const CompactText& source) {
    // A handful of sources, likewise.
    for (size_t slot = 0; slot < sources_.size(); ++slot)
        if (source == sourceTexts_[slot]) return qint32(slot);
    sources_.push_back(source.toQString());
    sourceTexts_.push_back(source);
    for (std::vector<Sum>& month : cells_) month.resize(sources_.size());
    if (filter_.source == sources_.back()) wantedSource_ = qint32(sources_.size() - 1);
    return qint32(sources_.size() - 1);
}

qint32 RoyaltyTally::storedSong(const RecordId& songId) const {
    if (songId.isEmpty()) return -1;
    const RecordSlot* slot = catalog_->index().songPos.find(songId.canonical());
    if (!slot || !catalog_->songs().contains(*slot)) return -1;
    // A UUID is its own canonical form, so the song found holds this very id; a text id may
    // have found one spelled otherwise (costly to read: the song's record is read for it).
    if (!songId.isUuid() && !(catalog_->songs()[*slot].id == songId)) return -1;
    return slot->value - songOrigin_;
}

std::optional<qint32> RoyaltyTally::findSong(const RecordId& songId) const {
    if (const qint32 stored = storedSong(songId); stored >= 0 && stored < qint32(songByStored_.size()))
        return songByStored_[size_t(stored)] >= 0 ? std::optional(songByStored_[size_t(stored)]) : std::nullopt;
    const auto it = songSlots_.find(songId);
    return it == songSlots_.end() ? std::nullopt : std::optional(*it);
}

qint32 RoyaltyTally::songSlot(const RecordId& songId, qint32 stored) {
    // A song's lines mostly stand together: the last one found is asked first.
    if (lastSong_ >= 0 && songs_[size_t(lastSong_)].id == songId) return lastSong_;
    qint32* slot = nullptr;
    if (stored >= 0 && stored < qint32(songByStored_.size())) {
        slot = &songByStored_[size_t(stored)];
    } else {
        stored = -1;
        slot = &songSlots_.insert(songId, songSlots_.value(songId, -1)).value();
    }
    if (*slot < 0) {
        *slot = qint32(songs_.size());
        songs_.push_back({songId, stored < 0 ? -1 : stored + songOrigin_});
    }
    return lastSong_ = *slot;
}

std::optional<qint32> RoyaltyTally::findGoneSong(const RecordId& songId) {
    const size_t hash = songId.hash();
    const auto byHash = [](const std::pair<size_t, qint32>& a, const std::pair<size_t, qint32>& b) {
        return a.first < b.first;
    };
    // Songs met since the lookup was made may be among them: it is made again.
    if (songsHashed_ != songs_.size()) {
        songsByHash_.clear();
        for (size_t song = 0; song < songs_.size(); ++song)
            if (songs_[song].stored >= 0) songsByHash_.emplace_back(songs_[song].id.hash(), qint32(song));
        std::sort(songsByHash_.begin(), songsByHash_.end());
        songsHashed_ = songs_.size();
    }
    const auto [from, to] =
        std::equal_range(songsByHash_.begin(), songsByHash_.end(), std::pair<size_t, qint32>(hash, 0), byHash);
    for (auto it = from; it != to; ++it)
        if (songs_[size_t(it->second)].id == songId) return it->second;
    return std::nullopt;
}

std::optional<qint32> RoyaltyTally::refreshSong(const RecordId& songId) {
    const qint32 stored = storedSong(songId);
    std::optional<qint32> song = findSong(songId);
    if (!song && stored < 0) song = findGoneSong(songId);
    if (!song) return std::nullopt;  // no line of the tally belongs to it
    SongEntry& entry = songs_[size_t(*song)];
    const qint32 storedNow = stored < 0 ? -1 : stored + songOrigin_;
    if (entry.stored != storedNow) {
        // Found by its id from now on: the slot it was found by no longer holds it.
        songSlots_.insert(songId, *song);
        entry.stored = storedNow;
    }
    if (size_t(*song) < searchTitles_.size()) searchTitles_[size_t(*song)] = SearchTitle{};
    return song;
}

void RoyaltyTally::prepareTitle(qint32 song) {
    SearchTitle& title = searchTitles_[size_t(song)];
    if (title.matchedQuery == queryRound_) return;
    title.matchedQuery = queryRound_;
    if (!title.made) {
        const SongEntry& entry = songs_[size_t(song)];
        const auto slot = entry.stored >= 0 ? std::optional(RecordSlot{entry.stored})
                                            : catalog_->index().songPosition(entry.id.toQString());
        const bool found = slot && catalog_->songs().contains(*slot);
        title.text = found ? Text::searchForm(catalog_->songs()[*slot].title) : QString();
        title.made = true;
    }
    title.matches = title.text.contains(query_);
}

void RoyaltyTally::roomForTitles() {
    if (searchTitles_.size() < songs_.size()) searchTitles_.resize(songs_.size());
}

void RoyaltyTally::prepareTitles() {
    if (query_.isEmpty()) return;
    roomForTitles();
    catalog_->index();  // built here, should it not be, before the pool reads it
    Parallel::forRanges(songs_.size(),
                        [this](size_t begin, size_t end) {
                            for (size_t song = begin; song < end; ++song) prepareTitle(qint32(song));
                        },
                        {.minChunk = 4096});
}

bool RoyaltyTally::matches(const RoyaltyEntry& line, qint32 song) const {
    if (query_.isEmpty()) return true;
    const SearchTitle& title = searchTitles_[size_t(song)];
    Q_ASSERT(title.matchedQuery == queryRound_);
    // A query with a space may span neighbouring fields: it is looked for in the joined text.
    if (query_.contains(QLatin1Char(' '))) {
        const QString joined = Text::searchForm(line.payer + QLatin1Char(' ') + line.source + QLatin1Char(' ') +
                                                line.statementRef + QLatin1Char(' ')) +
                               title.text;
        return joined.contains(query_);
    }
    // One without cannot: it is looked for in each field, with no text built per line, and
    // in each song's title once.
    return title.matches || Text::holds(line.payer, query_) || Text::holds(line.source, query_) ||
           Text::holds(line.statementRef, query_);
}

void RoyaltyTally::link(Key key) {
    Line& line = lines_[size_t(key)];
    SongEntry& song = songs_[size_t(line.song)];
    line.nextOfSong = song.firstLine;
    song.firstLine = key;
}

void RoyaltyTally::unlink(Key key) {
    Line& line = lines_[size_t(key)];
    Key* at = &songs_[size_t(line.song)].firstLine;
    while (*at != key) at = &lines_[size_t(*at)].nextOfSong;
    *at = line.nextOfSong;
    line.nextOfSong = -1;
}

void RoyaltyTally::read(Key key, const RoyaltyEntry& entry) {
    Line& line = lines_[size_t(key)];
    line.song = songSlot(entry.songId);
    link(key);
    line.amount = entry.amount;
    line.flags = 0;
    if (!Money::inCurrency(entry.currency, currency_)) return;
    line.month = monthSlot(entry.periodEnd);
    line.source = sourceSlot(entry.source);
    line.flags = kListed;
    if (!query_.isEmpty()) {
        roomForTitles();
        prepareTitle(line.song);
    }
    if (matches(entry, line.song)) line.flags |= kMatches;
}

void RoyaltyTally::forget(Key key) {
    unlink(key);
    lines_[size_t(key)] = Line{};
}

// ---- Sums ----

void RoyaltyTally::countInSums(const Line& line, int sign) {
    if ((line.flags & (kListed | kMatches)) != (kListed | kMatches)) return;
    cells_[size_t(line.month)][size_t(line.source)].add(line.amount, sign);
}

bool RoyaltyTally::inView(const Line& line) const {
    return (line.flags & (kListed | kMatches)) == (kListed | kMatches) && monthInView_[size_t(line.month)] &&
           (wantedSource_ < 0 ? filter_.source == RoyaltyAnalysis::allSources : line.source == wantedSource_);
}

void RoyaltyTally::setQuery(const QString& search) {
    const QString previous = std::exchange(query_, Text::searchForm(search));
    ++queryRound_;
    // A longer text matches a subset of what the shorter one matched: only those are looked at.
    matchAll(query_.contains(previous));
}

// ---- Whole passes over the pool ----

// What one chunk of lines met, in the order met: the lines hold slots into these lists
// until adopt() turns them into the tally's own.
struct RoyaltyTally::Chunk {
    Key begin = 0, end = 0;
    std::vector<double> periodEnds;  // distinct, each line's month found from these once
    std::vector<CompactText> sources;
    std::vector<RecordId> songs;
    std::vector<qint32> storedSongs;       // by song: storedSong()
    std::vector<Key> firstLine, lastLine;  // by song: the ends of its chain within the chunk
    // Slots in the tally's lists, by the chunk's own slots (set by adopt()).
    std::vector<qint32> monthOf, sourceOf, songOf;
};

template <class Body>
void RoyaltyTally::forChunks(const Body& body) const {
    const size_t count = (lines_.size() + size_t(linesPerChunk_) - 1) / size_t(linesPerChunk_);
    Parallel::forEach(count, [&](size_t chunk) {
        const Key begin = Key(chunk) * linesPerChunk_;
        body(chunk, begin, std::min<Key>(begin + linesPerChunk_, keyCount()));
    });
}

// On the pool: writes the chunk and its own lines, reads the rest.
void RoyaltyTally::readChunk(Chunk& chunk, const RecordList<RoyaltyEntry>& stored) {
    QHash<RecordId, qint32> songSlots;
    QHash<double, qint32> endSlots;
    qint32 lastSong = -1, lastEnd = -1;
    for (Key key = chunk.begin; key < chunk.end; ++key) {
        if (!stored.contains(slotOf(key))) continue;
        const RoyaltyEntry& entry = stored[slotOf(key)];
        Line& line = lines_[size_t(key)];
        if (lastSong < 0 || !(chunk.songs[size_t(lastSong)] == entry.songId)) {
            auto it = songSlots.find(entry.songId);
            if (it == songSlots.end()) {
                it = songSlots.insert(entry.songId, qint32(chunk.songs.size()));
                chunk.songs.push_back(entry.songId);
                chunk.storedSongs.push_back(storedSong(entry.songId));
                chunk.firstLine.push_back(key);
                chunk.lastLine.push_back(-1);
            }
            lastSong = *it;
        }
        // Chained as link() chains them: the latest line first.
        line.song = lastSong;
        line.nextOfSong = chunk.lastLine[size_t(lastSong)];
        chunk.lastLine[size_t(lastSong)] = key;
        line.amount = entry.amount;
        if (!Money::inCurrency(entry.currency, currency_)) continue;
        const double end = entry.periodEnd.secondsSince1970;
        if (lastEnd < 0 || chunk.periodEnds[size_t(lastEnd)] != end) {
            auto it = endSlots.find(end);
            if (it == endSlots.end()) {
                it = endSlots.insert(end, qint32(chunk.periodEnds.size()));
                chunk.periodEnds.push_back(end);
            }
            lastEnd = *it;
        }
        line.month = lastEnd;
        qint32 source = 0;
        while (source < qint32(chunk.sources.size()) && !(entry.source == chunk.sources[size_t(source)])) ++source;
        if (source == qint32(chunk.sources.size())) chunk.sources.push_back(entry.source);
        line.source = source;
        line.flags = kListed;
    }
}

// Main thread, chunk by chunk in order.
void RoyaltyTally::adopt(Chunk& chunk) {
    for (const double end : chunk.periodEnds) chunk.monthOf.push_back(monthSlot(Date{end}));
    for (const CompactText& source : chunk.sources) chunk.sourceOf.push_back(sourceSlot(source));
    for (size_t song = 0; song < chunk.songs.size(); ++song) {
        const qint32 slot = songSlot(chunk.songs[song], chunk.storedSongs[song]);
        chunk.songOf.push_back(slot);
        // The chunk's chain goes in front of what the song's chain holds so far.
        lines_[size_t(chunk.firstLine[song])].nextOfSong = songs_[size_t(slot)].firstLine;
        songs_[size_t(slot)].firstLine = chunk.lastLine[song];
    }
}

void RoyaltyTally::readAll(const RecordList<RoyaltyEntry>& stored) {
    origin_ = stored.firstSlot().value;
    lines_.assign(size_t(stored.endSlot().value - origin_), Line{});
    std::vector<Chunk> chunks((lines_.size() + size_t(linesPerChunk_) - 1) / size_t(linesPerChunk_));
    forChunks([&](size_t c, Key begin, Key end) {
        chunks[c].begin = begin;
        chunks[c].end = end;
        readChunk(chunks[c], stored);
    });
    for (Chunk& chunk : chunks) adopt(chunk);
    forChunks([&](size_t c, Key begin, Key end) {
        const Chunk& chunk = chunks[c];
        for (Key key = begin; key < end; ++key) {
            Line& line = lines_[size_t(key)];
            if (line.song < 0) continue;
            line.song = chunk.songOf[size_t(line.song)];
            if (!(line.flags & kListed)) continue;
            line.month = chunk.monthOf[size_t(line.month)];
            line.source = chunk.sourceOf[size_t(line.source)];
        }
    });
}

void RoyaltyTally::matchAll(bool narrowing) {
    prepareTitles();
    const RecordList<RoyaltyEntry>& stored = catalog_->royalties();
    const size_t months = months_.size(), sources = sources_.size();
    std::vector<std::vector<Sum>> sums((lines_.size() + size_t(linesPerChunk_) - 1) / size_t(linesPerChunk_));
    forChunks([&](size_t c, Key begin, Key end) {
        std::vector<Sum>& cells = sums[c];
        cells.resize(months * sources);
        for (Key key = begin; key < end; ++key) {
            Line& line = lines_[size_t(key)];
            if (!(line.flags & kListed) || (narrowing && !(line.flags & kMatches))) continue;
            line.flags &= quint8(~kMatches);
            if (!matches(stored[slotOf(key)], line.song)) continue;
            line.flags |= kMatches;
            cells[size_t(line.month) * sources + size_t(line.source)].add(line.amount, +1);
        }
    });
    for (std::vector<Sum>& month : cells_) std::fill(month.begin(), month.end(), Sum{});
    for (const std::vector<Sum>& cells : sums)
        for (size_t month = 0; month < months; ++month)
            for (size_t source = 0; source < sources; ++source)
                cells_[month][source].add(cells[month * sources + source]);
}

// ---- Whole passes ----

void RoyaltyTally::rebuild(const CatalogReader& catalog, RoyaltyFilter filter, const RoyaltyClock& clock) {
    clear();
    catalog_ = &catalog;
    filter_ = std::move(filter);
    monthStarts_.emplace(clock.zone, clock.calendar);
    start_ = RoyaltyAnalysis::startDate(filter_.period, clock);
    query_ = Text::searchForm(filter_.search);
    ++queryRound_;
    currency_ = CompactText(filter_.currency);
    catalog.index();  // built here, should it not be, before the pool reads it
    songOrigin_ = catalog.songs().firstSlot().value;
    songByStored_.assign(size_t(catalog.songs().endSlot().value - songOrigin_), -1);

    readAll(catalog.royalties());
    matchAll(false);
    selectLines();
}

void RoyaltyTally::refilter(const RoyaltyFilter& filter, const RoyaltyClock& clock) {
    Q_ASSERT(catalog_ && filter.currency == filter_.currency);
    const bool newSearch = Text::searchForm(filter.search) != query_;
    filter_ = filter;
    start_ = RoyaltyAnalysis::startDate(filter.period, clock);
    for (size_t month = 0; month < months_.size(); ++month)
        monthInView_[month] = !start_ || months_[month] >= start_->secondsSince1970;
    const auto source = std::find(sources_.begin(), sources_.end(), filter.source);
    wantedSource_ = source == sources_.end() ? -1 : qint32(source - sources_.begin());
    if (newSearch) setQuery(filter.search);
    selectLines();
}

// Which lines are in view and the songs' sums over them: the one pass over the table a
// new filter takes.
void RoyaltyTally::selectLines() {
    for (SongEntry& song : songs_) song.inView = {};
    figures_.lines.clear();
    for (size_t key = 0; key < lines_.size(); ++key) {
        Line& line = lines_[key];
        const bool in = inView(line);
        line.flags = in ? quint8(line.flags | kShown) : quint8(line.flags & ~kShown);
        if (!in) continue;
        songs_[size_t(line.song)].inView.add(line.amount, +1);
        figures_.lines.push_back(slotOf(Key(key)));
    }
    publish();
}

// ---- Following the store ----

RoyaltyTally::Delta RoyaltyTally::update(const CatalogReader& catalog, const QSet<QString>& lineIds,
                                         const QSet<QString>& songIds, const QSet<QString>& savedSongs) {
    catalog_ = &catalog;
    Delta delta;
    const RecordList<RoyaltyEntry>& stored = catalog.royalties();
    if (!stored.empty() && stored.firstSlot().value < origin_) {
        delta.reload = true;  // a line put before the first: the keys no longer hold
        return delta;
    }
    if (stored.endSlot().value - origin_ > keyCount()) lines_.resize(size_t(stored.endSlot().value - origin_));

    // Songs saved or removed: where each is stored now; their titles are read again.
    for (const QString& songId : savedSongs)
        if (const auto song = refreshSong(RecordId(songId))) delta.songs.push_back(*song);
    std::sort(delta.songs.begin(), delta.songs.end());

    // The lines of the named songs: as stored now, and as kept here (the removed ones).
    std::vector<Key> keys;
    const auto linesOf = [&](const QString& songId) {
        for (const RecordSlot slot : catalog.index().positionsOf<RoyaltyEntry>(songId))
            keys.push_back(slot.value - origin_);
        if (const auto song = findSong(RecordId(songId))) forEachLineOf(*song, [&](Key key) { keys.push_back(key); });
    };
    for (const QString& songId : songIds) linesOf(songId);
    // A song's name reaches its lines only through the search.
    if (!query_.isEmpty())
        for (const QString& songId : savedSongs) linesOf(songId);
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());

    qsizetype named = 0;  // named lines found among them
    for (const Key key : keys) {
        Line& line = lines_[size_t(key)];
        const bool stillStored = stored.contains(slotOf(key));
        if (!stillStored && line.song < 0) continue;
        const bool isNamed = stillStored && lineIds.contains(stored[slotOf(key)].id);
        if (isNamed) ++named;
        // A line only its song's change reaches keeps its values (and its song).
        const bool ownValues =
            !stillStored || isNamed || !std::binary_search(delta.songs.begin(), delta.songs.end(), line.song);
        LineChange change{key, bool(line.flags & kListed), false, bool(line.flags & kShown), false, ownValues};
        const Line before = line;
        countInSums(line, -1);
        if (change.wasShown) songs_[size_t(line.song)].inView.add(line.amount, -1);
        if (line.song >= 0) forget(key);
        if (stillStored) read(key, stored[slotOf(key)]);
        countInSums(line, +1);
        change.listed = line.flags & kListed;
        change.shown = stillStored && inView(line);
        if (change.shown) {
            line.flags |= kShown;
            songs_[size_t(line.song)].inView.add(line.amount, +1);
        }
        const bool same = stillStored && before.song == line.song && before.amount == line.amount &&
                          before.month == line.month && before.source == line.source && before.flags == line.flags;
        if (!same || isNamed) delta.lines.push_back(change);
    }
    // A named line not under the named songs (a notice that names lines without their
    // songs) cannot be followed here.
    const qsizetype removed = std::count_if(delta.lines.begin(), delta.lines.end(),
                                            [&](const LineChange& c) { return !stored.contains(slotOf(c.key)); });
    if (named + removed < lineIds.size()) {
        delta.reload = true;
        return delta;
    }

    std::vector<RecordSlot>& inView = figures_.lines;
    for (const LineChange& change : delta.lines) {
        if (change.wasShown == change.shown) continue;
        const RecordSlot slot = slotOf(change.key);
        const auto at = std::lower_bound(inView.begin(), inView.end(), slot);
        if (change.shown)
            inView.insert(at, slot);
        else
            inView.erase(at);
    }
    figuresDue_ = true;
    return delta;
}

void RoyaltyTally::clear() { *this = RoyaltyTally(linesPerChunk_); }

bool RoyaltyTally::reckonsAs(const RoyaltyClock& clock) const {
    return monthStarts_ && monthStarts_->reckonsAs(clock.zone, clock.calendar);
}

// ---- Figures from the kept sums ----

const RoyaltyFigures& RoyaltyTally::figures() const {
    if (figuresDue_) publish();
    return figures_;
}

void RoyaltyTally::publish() const {
    figuresDue_ = false;
    MoneySum total;
    figures_.monthsWithIncome = 0;
    figures_.sources.clear();
    figures_.monthly.clear();
    std::vector<Sum> bySource(sources_.size());
    std::vector<size_t> monthOrder;
    for (size_t month = 0; month < months_.size(); ++month)
        if (monthInView_[month]) monthOrder.push_back(month);
    std::sort(monthOrder.begin(), monthOrder.end(), [&](size_t a, size_t b) { return months_[a] < months_[b]; });
    // A month's sources in one order, whatever order they were met in (the vocabulary's, then
    // others by name), so that a kept tally stacks a month's bars as a fresh one does.
    std::vector<size_t> sourceOrder(sources_.size());
    std::iota(sourceOrder.begin(), sourceOrder.end(), size_t(0));
    const QStringList& vocabulary = Vocab::royaltySources();
    const auto rank = [&](size_t source) {
        const qsizetype at = vocabulary.indexOf(sources_[source]);
        return at < 0 ? vocabulary.size() : at;
    };
    std::sort(sourceOrder.begin(), sourceOrder.end(),
              [&](size_t a, size_t b) { return rank(a) != rank(b) ? rank(a) < rank(b) : sources_[a] < sources_[b]; });
    for (const size_t month : monthOrder) {
        bool income = false;
        for (const size_t source : sourceOrder) {
            const Sum& cell = cells_[month][source];
            if (cell.lines == 0 ||
                (wantedSource_ >= 0 ? qint32(source) != wantedSource_ : filter_.source != RoyaltyAnalysis::allSources))
                continue;
            income = true;
            total += cell.amount;
            bySource[source].add(cell);
            // A line without a source still counts everywhere else, but forms no segment.
            if (!sources_[source].isEmpty())
                figures_.monthly.push_back({Date{months_[month]}, sources_[source], cell.amount.value()});
        }
        if (income) ++figures_.monthsWithIncome;
    }
    figures_.total = total.value();
    figures_.monthlyAverage = figures_.monthsWithIncome == 0 ? 0 : total.averageOver(figures_.monthsWithIncome);

    // Rankings: largest first, equal amounts in the order first met.
    std::vector<qint32> order;
    for (size_t source = 0; source < sources_.size(); ++source)
        if (bySource[source].lines > 0) order.push_back(qint32(source));
    // The amounts as doubles, each worked out once.
    std::vector<double> amounts(sources_.size());
    for (const qint32 source : order) amounts[size_t(source)] = bySource[size_t(source)].amount.value();
    std::stable_sort(order.begin(), order.end(),
                     [&](qint32 a, qint32 b) { return amounts[size_t(a)] > amounts[size_t(b)]; });
    for (const qint32 source : order) figures_.sources.push_back({sources_[size_t(source)], amounts[size_t(source)]});

    order.clear();
    amounts.assign(songs_.size(), 0);
    for (size_t song = 0; song < songs_.size(); ++song)
        if (songs_[song].inView.lines > 0 && !songs_[song].id.isEmpty()) {
            order.push_back(qint32(song));
            amounts[song] = songs_[song].inView.amount.value();
        }
    figures_.songCount = qsizetype(order.size());
    const auto ranked = order.begin() + qsizetype(std::min<size_t>(order.size(), RoyaltyFigures::topSongs));
    std::partial_sort(order.begin(), ranked, order.end(), [&](qint32 a, qint32 b) {
        const double x = amounts[size_t(a)], y = amounts[size_t(b)];
        return x != y ? x > y : a < b;
    });
    figures_.songs.clear();
    for (auto it = order.begin(); it != ranked; ++it)
        figures_.songs.push_back(
            {RoyaltyAnalysis::songName(*catalog_, songs_[size_t(*it)].id.toQString()), amounts[size_t(*it)]});
}
