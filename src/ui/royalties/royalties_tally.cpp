#include "ui/royalties/royalties_tally.h"

#include <QStringMatcher>
#include <algorithm>

#include "store/catalog_reader.h"

namespace {

// Sorts song or source slots by amount, largest first, keeping the order of equal amounts.
template <class Amount>
void rankBy(std::vector<qint32>& order, Amount amountOf) {
    std::stable_sort(order.begin(), order.end(), [&](qint32 a, qint32 b) { return amountOf(a) > amountOf(b); });
}

}  // namespace

const QString& RoyaltyTally::loweredTitle(const QString& songId) {
    auto it = titles_.find(songId);
    if (it == titles_.end()) {
        const auto slot = catalog_->index().songPosition(songId);
        const bool found = slot && catalog_->songs().contains(*slot);
        it = titles_.insert(songId, found ? catalog_->songs()[*slot].title.toLower() : QString());
    }
    return *it;
}

bool RoyaltyTally::passes(const RoyaltyEntry& line) {
    if (line.currency != filter_.currency) return false;
    if (start_ && line.periodEnd < *start_) return false;
    if (filter_.source != RoyaltyAnalysis::allSources && line.source != filter_.source) return false;
    if (query_.isEmpty()) return true;
    // A query without a space cannot span two fields: it is looked for in each field, with
    // no text built per line. One with a space is looked for in the joined text.
    if (query_.contains(QLatin1Char(' '))) {
        const QString joined =
            (line.payer + QLatin1Char(' ') + line.source + QLatin1Char(' ') + line.statementRef + QLatin1Char(' '))
                .toLower() +
            loweredTitle(line.songId);
        return joined.contains(query_);
    }
    return matcher_.indexIn(line.payer) >= 0 || matcher_.indexIn(line.source) >= 0 ||
           matcher_.indexIn(line.statementRef) >= 0 || loweredTitle(line.songId).contains(query_);
}

qint32 RoyaltyTally::slotOf(std::vector<Sum>& sums, QHash<QString, qint32>& slotByKey, const QString& key) {
    auto it = slotByKey.find(key);
    if (it == slotByKey.end()) {
        it = slotByKey.insert(key, qint32(sums.size()));
        sums.push_back({key, 0, 0});
    }
    return *it;
}

qint32 RoyaltyTally::sourceSlot(const CompactText& source) {
    // A handful of sources: a look along them beats hashing every line's source.
    for (size_t slot = 0; slot < sources_.size(); ++slot)
        if (source == sources_[slot].key) return qint32(slot);
    return slotOf(sources_, sourceSlots_, source.toQString());
}

void RoyaltyTally::evaluate(Share& share, const RoyaltyEntry& line) {
    share.inView = passes(line);
    share.amount = 0;
    share.month = 0;
    share.source = share.song = -1;
    if (!share.inView) return;
    share.amount = line.amount;
    share.month = months_->of(line.periodEnd).secondsSince1970;
    share.source = sourceSlot(line.source);
    share.song = line.songId.isEmpty() ? -1 : slotOf(songs_, songSlots_, line.songId);
}

void RoyaltyTally::count(const Share& share, int sign) {
    if (!share.inView) return;
    const double amount = sign * share.amount;
    // A sum whose last line went is exactly zero again, whatever the rounding on the way.
    const auto add = [&](Sum& sum) {
        sum.lines += sign;
        sum.amount = sum.lines == 0 ? 0 : sum.amount + amount;
    };
    inView_ += sign;
    total_ = inView_ == 0 ? 0 : total_ + amount;
    add(sources_[size_t(share.source)]);

    Month& month = monthly_[share.month];  // every line counts its month, whatever its source
    month.lines += sign;
    // A line without a source still counts everywhere else, but forms no segment.
    if (!sources_[size_t(share.source)].key.isEmpty()) {
        if (month.bySource.size() <= size_t(share.source)) month.bySource.resize(size_t(share.source) + 1);
        add(month.bySource[size_t(share.source)]);
    }
    if (month.lines == 0) monthly_.erase(share.month);

    if (share.song >= 0) {
        add(songs_[size_t(share.song)]);
        if (tracking_) touched_.insert(share.song);
    }
}

void RoyaltyTally::rebuild(const CatalogReader& catalog, const RoyaltyFilter& filter, const RoyaltyClock& clock) {
    // A new filter over the same lines keeps the ids it has.
    const bool sameLines =
        catalog_ == &catalog && catalog.revision() == revision_ && shares_.size() == catalog.royalties().size();
    catalog_ = &catalog;
    filter_ = filter;
    start_ = RoyaltyAnalysis::startDate(filter.period, clock);
    query_ = filter.search.toLower();
    matcher_ = QStringMatcher(query_, Qt::CaseInsensitive);
    months_.emplace(clock.zone, clock.calendar);
    titles_.clear();
    sources_.clear();
    sourceSlots_.clear();
    songs_.clear();
    songSlots_.clear();
    monthly_.clear();
    total_ = 0;
    inView_ = 0;
    touched_.clear();
    tracking_ = false;  // every song is ranked afresh
    figures_ = {};

    const RecordList<RoyaltyEntry>& lines = catalog.royalties();
    if (!sameLines) {
        shares_.clear();
        shares_.resize(lines.size());
    }
    size_t i = 0;
    for (const RoyaltyEntry& line : lines) {
        Share& share = shares_[i];
        if (!sameLines) share.id = line.id;
        evaluate(share, line);
        if (share.inView) {
            count(share, +1);
            figures_.lines.push_back(qsizetype(i));
        }
        ++i;
    }
    publish({}, true);
    revision_ = catalog.revision();
}

RoyaltyTally::Delta RoyaltyTally::update(const CatalogReader& catalog, const QSet<QString>& songIds) {
    catalog_ = &catalog;
    tracking_ = true;
    Delta delta;
    const RecordList<RoyaltyEntry>& lines = catalog.royalties();
    const size_t before = shares_.size();
    const size_t after = lines.size();
    std::vector<qsizetype> changed;  // new positions to look at again

    // Appending changes the last line and removing the count: with neither, no line moved.
    const bool moved = before != after || (after > 0 && shares_.back().id != lines.back().id);
    std::vector<qint32> oldOf;  // new position → old one, -1 for appended lines
    if (moved) {
        delta.moved.assign(before, -1);
        oldOf.assign(after, -1);
        size_t next = 0;
        auto line = lines.begin();
        for (size_t old = 0; old < before; ++old) {
            if (next < after && shares_[old].id == line->id) {
                delta.moved[old] = qint32(next);
                oldOf[next++] = qint32(old);
                ++line;
            } else if (shares_[old].inView) {
                count(shares_[old], -1);
                delta.leaving.push_back(qsizetype(old));
            }
        }
        for (; next < after; ++next) changed.push_back(qsizetype(next));
    }
    for (const QString& songId : songIds)
        for (const RecordSlot slot : catalog.index().positionsOf<RoyaltyEntry>(songId))
            changed.push_back(qsizetype(lines.indexOf(slot)));
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());

    // Old shares out, new ones in.
    std::vector<std::pair<qsizetype, Share>> fresh;
    fresh.reserve(changed.size());
    std::vector<std::pair<qsizetype, bool>> wasIn;  // new position, whether it was in view
    for (const qsizetype at : changed) {
        const qint32 old = moved ? oldOf[size_t(at)] : qint32(at);
        const bool in = old >= 0 && shares_[size_t(old)].inView;
        if (in) {
            count(shares_[size_t(old)], -1);
            delta.leaving.push_back(old);
        }
        wasIn.emplace_back(at, in);
        fresh.emplace_back(at, Share{lines[size_t(at)].id});
        evaluate(fresh.back().second, lines[size_t(at)]);
        if (fresh.back().second.inView) {
            count(fresh.back().second, +1);
            delta.entering.push_back(at);
        }
    }
    std::sort(delta.leaving.begin(), delta.leaving.end());

    // The shares and the lines in view follow the new positions.
    if (moved) {
        std::vector<Share> next(after);
        for (size_t old = 0; old < before; ++old)
            if (delta.moved[old] >= 0) next[size_t(delta.moved[old])] = std::move(shares_[old]);
        shares_ = std::move(next);
        std::vector<qsizetype> kept;
        kept.reserve(figures_.lines.size());
        for (const qsizetype old : figures_.lines)
            if (delta.moved[size_t(old)] >= 0) kept.push_back(delta.moved[size_t(old)]);
        figures_.lines = std::move(kept);
    }
    std::vector<qsizetype>& inView = figures_.lines;
    for (size_t k = 0; k < fresh.size(); ++k) {
        const auto [at, share] = fresh[k];
        const bool in = share.inView;
        if (in != wasIn[k].second) {
            const auto place = std::lower_bound(inView.begin(), inView.end(), at);
            if (in)
                inView.insert(place, at);
            else if (place != inView.end() && *place == at)
                inView.erase(place);
        }
        shares_[size_t(at)] = share;
    }
    publish(touched_, false);
    touched_.clear();
    tracking_ = false;
    revision_ = catalog.revision();
    return delta;
}

void RoyaltyTally::publish(const QSet<qint32>& songsTouched, bool allSongs) {
    figures_.total = total_;
    figures_.monthsWithIncome = int(monthly_.size());
    figures_.monthlyAverage = figures_.monthsWithIncome == 0 ? 0 : figures_.total / figures_.monthsWithIncome;

    std::vector<qint32> sources;
    for (size_t slot = 0; slot < sources_.size(); ++slot)
        if (sources_[slot].lines > 0) sources.push_back(qint32(slot));
    rankBy(sources, [&](qint32 slot) { return sources_[size_t(slot)].amount; });
    figures_.sources.clear();
    for (const qint32 slot : sources)
        figures_.sources.push_back({sources_[size_t(slot)].key, sources_[size_t(slot)].amount});

    figures_.monthly.clear();
    for (const auto& [month, cells] : monthly_)
        for (size_t slot = 0; slot < cells.bySource.size(); ++slot)
            if (cells.bySource[slot].lines > 0)
                figures_.monthly.push_back({Date{month}, sources_[slot].key, cells.bySource[slot].amount});

    if (allSongs) {
        songRanking_.clear();
        for (size_t slot = 0; slot < songs_.size(); ++slot)
            if (songs_[slot].lines > 0) songRanking_.push_back(qint32(slot));
        rankBy(songRanking_, [&](qint32 slot) { return songs_[size_t(slot)].amount; });
        figures_.songs.clear();
        figures_.songs.reserve(songRanking_.size());
        for (const qint32 slot : songRanking_)
            figures_.songs.push_back(
                {RoyaltyAnalysis::songName(*catalog_, songs_[size_t(slot)].key), songs_[size_t(slot)].amount});
        return;
    }
    // Each song whose sum changed leaves its place and, while it has lines in view, takes
    // the place its new sum gives it.
    for (const qint32 slot : songsTouched) {
        const auto at = std::find(songRanking_.begin(), songRanking_.end(), slot);
        if (at != songRanking_.end()) {
            figures_.songs.erase(figures_.songs.begin() + (at - songRanking_.begin()));
            songRanking_.erase(at);
        }
        const Sum& song = songs_[size_t(slot)];
        if (song.lines == 0) continue;
        const auto place =
            std::upper_bound(figures_.songs.begin(), figures_.songs.end(), song.amount,
                             [](double amount, const NamedAmount& named) { return amount > named.amount; });
        songRanking_.insert(songRanking_.begin() + (place - figures_.songs.begin()), slot);
        figures_.songs.insert(place, {RoyaltyAnalysis::songName(*catalog_, song.key), song.amount});
    }
}
