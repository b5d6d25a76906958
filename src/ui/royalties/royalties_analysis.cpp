/*
 * Works out when months and reporting periods begin in a given zone and calendar, names songs for
 * the royalties screen, and hands the full analysis to RoyaltyTally, building a new tally on every
 * call. MonthStarts keeps a list of month spans it has already computed, sorted by start. Later
 * dates in a known month are then found by binary search instead of a calendar conversion.
 * startDate uses MonthStarts for the rolling periods and picks the period by comparing its text
 * with the entries of periods().
 */
#include "ui/royalties/royalties_analysis.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <cmath>

#include "model/vocab.h"
#include "store/catalog_reader.h"
#include "ui/royalties/royalties_tally.h"

// Seventeen significant digits print any double so that it reads back exactly, so two different
// month starts never give the same id.
QString MonthSource::id() const { return QString::number(month.secondsSince1970, 'g', 17) + QLatin1Char('-') + source; }

MonthStarts::MonthStarts(QTimeZone zone, QCalendar calendar) : zone_(std::move(zone)), calendar_(calendar) {}

Date MonthStarts::of(const Date& date) {
    const double at = date.secondsSince1970;
    // Beyond this QDateTime's milliseconds overflow; such dates keep themselves.
    if (!std::isfinite(at) || std::abs(at) > 1e13) return date;
    // Finds the first cached span that starts after the date; the span just before it is the
    // wanted month when the date falls before that span's end.
    auto after = std::upper_bound(spans_.begin(), spans_.end(), at,
                                  [](double value, const Span& span) { return value < span.from; });
    if (after != spans_.begin() && at < std::prev(after)->to) return Date{std::prev(after)->from};

    // On a cache miss the month is worked out: the local day in the zone, the first of its month
    // in the calendar, then the first instant of that day in the zone.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(at * 1000)), zone_);
    if (!local.isValid()) return date;
    const QDate day = local.date();
    const QDate first(day.year(calendar_), day.month(calendar_), 1, calendar_);
    if (!first.isValid()) return date;
    const QDateTime start = first.startOfDay(zone_);
    const QDateTime end = first.addMonths(1, calendar_).startOfDay(zone_);
    if (!start.isValid()) return date;
    const double from = double(start.toMSecsSinceEpoch()) / 1000;
    if (end.isValid()) {
        const double to = double(end.toMSecsSinceEpoch()) / 1000;
        // A span is cached only when it holds the date, and it goes in at the position upper_bound
        // found, so the list stays ordered by start. When the month's end cannot be built, the
        // start is returned without caching.
        if (from <= at && at < to) spans_.insert(after, Span{from, to});
    }
    return Date{from};
}

namespace RoyaltyAnalysis {

const QStringList& periods() {
    static const QStringList list{QStringLiteral("Last 12 Months"), QStringLiteral("Last 24 Months"),
                                  QStringLiteral("This Year"), QStringLiteral("All Time")};
    return list;
}

QStringList sourceChoices() { return QStringList{allSources} + Vocab::royaltySources(); }

std::optional<Date> startDate(const QString& period, const RoyaltyClock& clock) {
    const auto instant = [&](const QDate& day) -> std::optional<Date> {
        if (!day.isValid()) return std::nullopt;
        const QDateTime start = day.startOfDay(clock.zone);
        if (!start.isValid()) return std::nullopt;
        return Date{double(start.toMSecsSinceEpoch()) / 1000};
    };
    const auto monthsBack = [&](int months) -> std::optional<Date> {
        MonthStarts starts(clock.zone, clock.calendar);
        // The rolling periods count back from the start of the current month. A date in the middle
        // of a month therefore gives the first of that same month one or two years earlier.
        const Date monthStart = starts.of(clock.now);
        const QDateTime local =
            QDateTime::fromMSecsSinceEpoch(qint64(std::floor(monthStart.secondsSince1970 * 1000)), clock.zone);
        if (!local.isValid()) return std::nullopt;
        return instant(local.date().addMonths(-months, clock.calendar));
    };
    if (period == periods()[0]) return monthsBack(12);
    if (period == periods()[1]) return monthsBack(24);
    if (period == periods()[2]) {
        const QDateTime local =
            QDateTime::fromMSecsSinceEpoch(qint64(std::floor(clock.now.secondsSince1970 * 1000)), clock.zone);
        if (!local.isValid()) return std::nullopt;
        return instant(QDate(local.date().year(clock.calendar), 1, 1, clock.calendar));
    }
    // Any other text, "All Time" included, has no start.
    return std::nullopt;
}

namespace {

const Song* songAt(const CatalogReader& catalog, const QString& songId) {
    const auto slot = catalog.index().songPosition(songId);
    // A position that the index gives but the song list does not hold is treated as a missing
    // song, so the song is named "Unknown".
    if (!slot || !catalog.songs().contains(*slot)) return nullptr;
    return &catalog.songs()[*slot];
}

QString nameOf(const Song* song) {
    if (!song) return unknownSong;
    return song->titleWithVersion();
}

}  // namespace

QString songName(const CatalogReader& catalog, const QString& songId) { return nameOf(songAt(catalog, songId)); }

QString ledgerSongTitle(const CatalogReader& catalog, const QString& songId) {
    return songId.isEmpty() ? unassigned : songName(catalog, songId);
}

RoyaltyFigures analyse(const CatalogReader& catalog, const RoyaltyFilter& filter, const RoyaltyClock& clock) {
    RoyaltyTally tally;
    tally.rebuild(catalog, filter, clock);
    return tally.figures();
}

}  // namespace RoyaltyAnalysis
