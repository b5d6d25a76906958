/*
 * Reduces the store's royalty lines to the figures of the Royalties screen. MonthStarts maps an
 * instant to the start of its calendar month in a time zone and calendar, and caches each month
 * span it works out, so later instants in the same month skip the Qt date arithmetic. startDate
 * turns a period choice into the earliest period end to keep, and analyse filters the lines by
 * currency, that start, source and search text. analyse then sums the kept lines in one pass into
 * a total, per-source, per-song and per-month-and-source amounts, and ranks sources and songs
 * last. songName and ledgerSongTitle give the text a song column shows for a song id.
 */
#include "ui/screens/royalties_analysis.h"

#include <QDateTime>
#include <QHash>
#include <QStringMatcher>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "model/vocab.h"
#include "store/catalog_reader.h"

// The month's seconds are printed with 17 significant digits, enough to tell any two distinct
// doubles apart, then joined to the source with a dash.
QString MonthSource::id() const { return QString::number(month.secondsSince1970, 'g', 17) + QLatin1Char('-') + source; }

MonthStarts::MonthStarts(QTimeZone zone, QCalendar calendar) : zone_(std::move(zone)), calendar_(calendar) {}

// Gives the start of the month holding the date, or the date itself when it is not finite, is out
// of range, or Qt gives no valid local day or month start for it. spans_ stays sorted by its from
// values.
Date MonthStarts::of(const Date& date) {
    const double at = date.secondsSince1970;
    // Beyond this QDateTime's milliseconds overflow; such dates keep themselves.
    if (!std::isfinite(at) || std::abs(at) > 1e13) return date;
    // The first span starting after the instant; only the span before it can hold the instant.
    // Example: with spans [100,200) and [300,400), an instant of 350 lands after the second, and
    // 350 < 400 returns 300.
    auto after = std::upper_bound(spans_.begin(), spans_.end(), at,
                                  [](double value, const Span& span) { return value < span.from; });
    if (after != spans_.begin() && at < std::prev(after)->to) return Date{std::prev(after)->from};

    // Flooring to whole milliseconds rounds fractions of a second downward, so -0.5 s becomes -500
    // ms and not 0.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(at * 1000)), zone_);
    if (!local.isValid()) return date;
    const QDate day = local.date();
    // Year and month are read in calendar_, so a non-Gregorian calendar gives its own month
    // starts.
    const QDate first(day.year(calendar_), day.month(calendar_), 1, calendar_);
    if (!first.isValid()) return date;
    const QDateTime start = first.startOfDay(zone_);
    // The next month's first day, the exclusive end of this month's span.
    const QDateTime end = first.addMonths(1, calendar_).startOfDay(zone_);
    if (!start.isValid()) return date;
    const double from = double(start.toMSecsSinceEpoch()) / 1000;
    if (end.isValid()) {
        const double to = double(end.toMSecsSinceEpoch()) / 1000;
        // A span is cached only when it really holds the instant, so any span the search above
        // finds contains what it returns for. Inserting at `after` keeps spans_ sorted, because
        // its from is at most the instant and the next span starts after it.
        if (from <= at && at < to) spans_.insert(after, Span{from, to});
    }
    return Date{from};
}

namespace RoyaltyAnalysis {

// startDate tells the choices apart by their place in this list, so the order must stay as it is.
const QStringList& periods() {
    static const QStringList list{QStringLiteral("Last 12 Months"), QStringLiteral("Last 24 Months"),
                                  QStringLiteral("This Year"), QStringLiteral("All Time")};
    return list;
}

QStringList sourceChoices() { return QStringList{allSources} + Vocab::royaltySources(); }

// Gives the earliest period end to keep, or nothing for "All Time", for any text not in periods(),
// or when Qt gives no valid day. The month choices count back from the start of the current month:
// from any day in month 7 of year Y, "Last 12 Months" gives local midnight on the first of month 7
// of year Y−1.
std::optional<Date> startDate(const QString& period, const RoyaltyClock& clock) {
    const auto instant = [&](const QDate& day) -> std::optional<Date> {
        if (!day.isValid()) return std::nullopt;
        const QDateTime start = day.startOfDay(clock.zone);
        if (!start.isValid()) return std::nullopt;
        return Date{double(start.toMSecsSinceEpoch()) / 1000};
    };
    // The month start is turned back into a local day so that addMonths works from a first of the
    // month, a day every month has.
    const auto monthsBack = [&](int months) -> std::optional<Date> {
        MonthStarts starts(clock.zone, clock.calendar);
        const Date monthStart = starts.of(clock.now);
        const QDateTime local =
            QDateTime::fromMSecsSinceEpoch(qint64(std::floor(monthStart.secondsSince1970 * 1000)), clock.zone);
        if (!local.isValid()) return std::nullopt;
        return instant(local.date().addMonths(-months, clock.calendar));
    };
    if (period == periods()[0]) return monthsBack(12);
    if (period == periods()[1]) return monthsBack(24);
    // "This Year" starts at local midnight on the first day of the current year in clock.calendar.
    if (period == periods()[2]) {
        const QDateTime local =
            QDateTime::fromMSecsSinceEpoch(qint64(std::floor(clock.now.secondsSince1970 * 1000)), clock.zone);
        if (!local.isValid()) return std::nullopt;
        return instant(QDate(local.date().year(clock.calendar), 1, 1, clock.calendar));
    }
    return std::nullopt;
}

namespace {

// Null when the id is not in the index or the slot it gives holds no song.
const Song* songAt(const CatalogReader& catalog, const QString& songId) {
    const auto slot = catalog.index().songPosition(songId);
    if (!slot || !catalog.songs().contains(*slot)) return nullptr;
    return &catalog.songs()[*slot];
}

// An "Original Mix" shows its display title alone. Any other version is appended in parentheses:
// "Blue" in "Radio Edit" gives "Blue (Radio Edit)".
QString nameOf(const Song* song) {
    if (!song) return unknownSong;
    if (song->version == QLatin1String("Original Mix")) return song->displayTitle();
    return song->displayTitle() + QStringLiteral(" (") + song->version + QLatin1Char(')');
}

// Sorts largest amount first, keeping the order of equal amounts.
void rank(std::vector<NamedAmount>& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const NamedAmount& a, const NamedAmount& b) { return a.amount > b.amount; });
}

}  // namespace

// Falls back to unknownSong for an id with no song.
QString songName(const CatalogReader& catalog, const QString& songId) { return nameOf(songAt(catalog, songId)); }

// An empty song id means the line was never given a song; other ids go through songName.
QString ledgerSongTitle(const CatalogReader& catalog, const QString& songId) {
    return songId.isEmpty() ? unassigned : songName(catalog, songId);
}

// The kept lines go into out.lines as store positions in store order. Their sums are then built in
// that same order, which fixes each source's place in out.sources before rank reorders it.
RoyaltyFigures analyse(const CatalogReader& catalog, const RoyaltyFilter& filter, const RoyaltyClock& clock) {
    RoyaltyFigures out;
    const RecordList<RoyaltyEntry>& lines = catalog.royalties();
    const std::optional<Date> start = startDate(filter.period, clock);
    // The "all sources" choice turns the source test off; any other choice must equal the line's
    // source exactly.
    const bool anySource = filter.source == allSources;
    const QString query = filter.search.toLower();

    // The lower-cased stored title of each song met, for the search.
    QHash<QString, QString> titles;
    // Each song is looked up and lower-cased once, however many lines name it; an unknown song
    // searches as an empty title.
    const auto titleOf = [&](const QString& songId) -> const QString& {
        auto it = titles.find(songId);
        if (it == titles.end()) {
            const Song* song = songAt(catalog, songId);
            it = titles.insert(songId, song ? song->title.toLower() : QString());
        }
        return *it;
    };

    // A query without a space cannot span two fields: it is looked for in each field, with
    // no text built per line. One with a space is looked for in the joined text.
    const bool spans = query.contains(QLatin1Char(' '));
    // The matcher ignores case, so the raw fields need no lower-casing. The title is compared with
    // plain contains, which works because both it and the query are already lower-case.
    const QStringMatcher matcher(query, Qt::CaseInsensitive);
    const auto inField = [&](const QString& field) { return matcher.indexIn(field) >= 0; };
    QString blob;
    for (size_t i = 0; i < lines.size(); ++i) {
        const RoyaltyEntry& line = lines[i];
        // Only lines in the filter's currency count; amounts are never converted.
        if (line.currency != filter.currency) continue;
        // A line is kept when its period ends on or after the start.
        if (start && line.periodEnd < *start) continue;
        if (!anySource && line.source != filter.source) continue;
        if (!query.isEmpty()) {
            // blob is reused, so each line costs no fresh allocation for the joined text. The
            // title follows the last space, so the query "acme sync" matches a payer "Acme" with a
            // source "Sync".
            if (spans) {
                blob.clear();
                blob += line.payer;
                blob += QLatin1Char(' ');
                blob += line.source;
                blob += QLatin1Char(' ');
                blob += line.statementRef;
                blob += QLatin1Char(' ');
                const QString lowered = blob.toLower() + titleOf(line.songId);
                if (!lowered.contains(query)) continue;
            } else if (!inField(line.payer) && !inField(line.source) && !inField(line.statementRef) &&
                       !titleOf(line.songId).contains(query)) {
                continue;
            }
        }
        out.lines.push_back(qsizetype(i));
    }

    // One MonthStarts serves every line, so its span cache fills once per month met.
    MonthStarts months(clock.zone, clock.calendar);
    // Month start → the sum per source (by its place in out.sources), in month order.
    struct Cell {
        double sum = 0;
        bool any = false;
    };
    // Keyed by month start seconds, so iterating the map goes in month order.
    std::map<double, std::vector<Cell>> monthly;
    QHash<QString, double> bySong;
    // NaN never equals a month, so the first line always looks up its month.
    double lastMonth = std::numeric_limits<double>::quiet_NaN();
    // std::map nodes never move on insert, so this pointer stays valid while lines of the same
    // month follow one another without a map lookup.
    std::vector<Cell>* monthSums = nullptr;
    for (const qsizetype at : out.lines) {
        const RoyaltyEntry& line = lines[size_t(at)];
        out.total += line.amount;
        const double month = months.of(line.periodEnd).secondsSince1970;
        if (month != lastMonth) {
            lastMonth = month;
            monthSums = &monthly[month];  // every line counts its month, whatever its source
        }
        // A linear search over the sources found so far; each new source is appended, so its index
        // stays stable until the ranking below.
        auto source = std::find_if(out.sources.begin(), out.sources.end(),
                                   [&](const NamedAmount& named) { return named.name == line.source; });
        if (source == out.sources.end()) {
            out.sources.push_back({line.source, 0});
            source = std::prev(out.sources.end());
        }
        source->amount += line.amount;
        // Lines without a song count in the total and per source but not per song.
        if (!line.songId.isEmpty()) bySong[line.songId] += line.amount;
        // A line without a source still counts everywhere else, but forms no segment.
        if (!line.source.isEmpty()) {
            const size_t index = size_t(source - out.sources.begin());
            // Each month's cells grow only as far as the highest source index met in that month.
            if (monthSums->size() <= index) monthSums->resize(index + 1);
            (*monthSums)[index].sum += line.amount;
            (*monthSums)[index].any = true;
        }
    }
    // Counts the months holding any kept line, including lines without a source. Months with no
    // lines are not counted.
    out.monthsWithIncome = int(monthly.size());
    // Example: a total of 1200 over 3 months with income gives 400, however many months the period
    // spans.
    out.monthlyAverage = out.monthsWithIncome == 0 ? 0 : out.total / out.monthsWithIncome;

    // Before the ranking reorders the sources the cells point into.
    for (const auto& [month, cells] : monthly)
        for (size_t index = 0; index < cells.size(); ++index)
            if (cells[index].any) out.monthly.push_back({Date{month}, out.sources[index].name, cells[index].sum});

    // Songs come out in hash order, with names from songName; ties keep that order through the
    // ranking.
    out.songs.reserve(size_t(bySong.size()));
    for (auto it = bySong.cbegin(); it != bySong.cend(); ++it)
        out.songs.push_back({songName(catalog, it.key()), it.value()});
    // rank's stable sort leaves equal-amount sources in first-met order.
    rank(out.sources);
    rank(out.songs);

    return out;
}

}  // namespace RoyaltyAnalysis
