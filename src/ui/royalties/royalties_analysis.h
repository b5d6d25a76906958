#pragma once

#include <QCalendar>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <optional>
#include <vector>

#include "model/record_list.h"
#include "platform/date.h"

class CatalogReader;

// What the "Royalties" screen shows of the catalogue's royalty lines: which lines are in
// view for a period, a source, the window's search text and the reporting currency, and
// the figures, rankings and the monthly series drawn from them. Pure: the clock, the
// calendar and the time zone are handed in, so tests pin them. Main thread (it reads the
// store's lists); nothing is cached between calls.
//
// Lines in another currency than the reporting one (exact text, case included) are left
// out of everything; nothing is converted.

// One segment of the monthly chart: the lines of one month and source.
struct MonthSource {
    Date month;  // the first instant of the month
    QString source;
    double amount = 0;

    // The month in seconds since 1970, "-" and the source.
    QString id() const;
};

// One bar of a ranking: a source, or a song named by RoyaltyAnalysis::songName.
struct NamedAmount {
    QString name;
    double amount = 0;
};

// The moment, calendar and time zone the periods and months are reckoned in.
struct RoyaltyClock {
    Date now;
    QTimeZone zone = QTimeZone::systemTimeZone();
    QCalendar calendar = QCalendar();

    static RoyaltyClock current(Date now) { return RoyaltyClock{now, QTimeZone::systemTimeZone(), QCalendar()}; }
};

// The screen's choices.
struct RoyaltyFilter {
    QString period = QStringLiteral("Last 12 Months");
    QString source = QStringLiteral("All Sources");
    QString search;  // the window's search text as typed
    QString currency = QStringLiteral("USD");

    friend bool operator==(const RoyaltyFilter&, const RoyaltyFilter&) = default;
};

// The first instant of the month of a date, remembered per month, so that a pass over
// many lines asks the calendar once per month rather than once per line.
class MonthStarts {
public:
    MonthStarts(QTimeZone zone, QCalendar calendar);
    // 00:00 of the first day of the month of `date`; `date` itself when the calendar
    // cannot build that day.
    Date of(const Date& date);
    // Whether months start as they do in this zone and calendar.
    bool reckonsAs(const QTimeZone& zone, const QCalendar& calendar) const {
        return zone_ == zone && calendar_.name() == calendar.name();
    }

private:
    struct Span {
        double from, to;  // [from, to): the month starting at `from`
    };
    QTimeZone zone_;
    QCalendar calendar_;
    std::vector<Span> spans_;  // ordered by `from`
};

struct RoyaltyFigures {
    static constexpr size_t topSongs = 10;

    std::vector<RecordSlot> lines;  // store slots of the lines in view, in store order
    double total = 0;
    int monthsWithIncome = 0;
    double monthlyAverage = 0;
    std::vector<NamedAmount> sources;  // largest first
    std::vector<NamedAmount> songs;    // the first topSongs songs, largest first
    qsizetype songCount = 0;           // songs with lines in view
    // Earliest month first; a month's sources in the vocabulary's order, then by name.
    std::vector<MonthSource> monthly;
};

namespace RoyaltyAnalysis {

inline const QString allSources = QStringLiteral("All Sources");
inline const QString unassigned = QStringLiteral("Unassigned");
inline const QString unknownSong = QStringLiteral("Unknown");

// "Last 12 Months", "Last 24 Months", "This Year", "All Time".
const QStringList& periods();
// "All Sources" and the nine royalty sources.
QStringList sourceChoices();

// The first instant of the period; none for "All Time" or when the calendar cannot say.
// "Last 12 Months" starts twelve months before the current month's start, so it spans
// thirteen calendar months.
std::optional<Date> startDate(const QString& period, const RoyaltyClock& clock);

// How the screen names a song: "Unknown" when it does not exist; the display title, with
// " (version)" unless the version is empty or "Original Mix".
QString songName(const CatalogReader& catalog, const QString& songId);
// The ledger's song column: "Unassigned" for a line without a song, else songName.
QString ledgerSongTitle(const CatalogReader& catalog, const QString& songId);

// The lines in view and everything drawn from them.
RoyaltyFigures analyse(const CatalogReader& catalog, const RoyaltyFilter& filter, const RoyaltyClock& clock);

}  // namespace RoyaltyAnalysis
