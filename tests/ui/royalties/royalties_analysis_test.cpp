// What the royalties screen computes from the lines: the period, currency, source and search
// tests, the figures, rankings and the monthly series, with the clock and zone pinned.
#include "ui/royalties/royalties_analysis.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include "app/core/catalog_figures.h"
#include "model/fmt.h"
#include "model/royalty_math.h"
#include "store/catalog_store.h"
#include "store/store_edit.h"
#include "support/app_fixture.h"

namespace {

// Every date and clock in these tests uses this zone by default, so month and year starts fall at
// midnight in Berlin and not in UTC.
const QTimeZone berlin("Europe/Berlin");

// Builds a Date from wall-clock fields read in the given zone: QDateTime gives milliseconds since
// 1970, and the division turns them into the seconds that Date holds.
Date at(int y, int m, int d, int h = 0, int min = 0, int s = 0, const QTimeZone& zone = berlin) {
    return Date{double(QDateTime(QDate(y, m, d), QTime(h, min, s), zone).toMSecsSinceEpoch()) / 1000};
}

// The clock pairs the pinned "now" with a zone and a default QCalendar, which is Gregorian. Both
// the period starts and the month buckets are worked out from them.
RoyaltyClock clockAt(const Date& now, const QTimeZone& zone = berlin) { return RoyaltyClock{now, zone, QCalendar()}; }

class RoyaltyAnalysisTest : public AppTest {
protected:
    // periodStart is set equal to periodEnd, so the line sits at a single instant whichever of the
    // two the analysis reads. An empty songId means the line belongs to no song.
    RoyaltyEntry line(double amount, const Date& end, const QString& source = "Streaming", const QString& songId = {},
                      const QString& currency = "USD") {
        RoyaltyEntry entry;
        entry.amount = amount;
        entry.periodEnd = end;
        entry.periodStart = end;
        entry.source = source;
        entry.songId = songId;
        entry.currency = currency;
        return entry;
    }
    // The id is read after the edit has saved the song, and it is the value the lines use to name
    // that song.
    QString addSong(const QString& title, const QString& version) {
        Song song;
        song.title = title;
        song.version = version;
        store().edit([&](StoreEdit& edit) { edit.save(song); });
        return song.id;
    }
    // Saves all the lines in one store edit.
    void add(const std::vector<RoyaltyEntry>& lines) {
        store().edit([&](StoreEdit& edit) {
            for (const RoyaltyEntry& entry : lines) edit.save(entry);
        });
    }
    // Unless a test passes its own time, "now" is 12:00 on 15 June 2025 in Berlin, and every
    // period below is measured from it.
    RoyaltyFigures analyse(const RoyaltyFilter& filter, const Date& now = at(2025, 6, 15, 12)) {
        return RoyaltyAnalysis::analyse(store(), filter, clockAt(now));
    }
    std::vector<QString> idsInView(const RoyaltyFigures& figures) {
        std::vector<QString> ids;
        for (const RecordSlot at : figures.lines) ids.push_back(store().royalties()[at].id);
        return ids;
    }
    // Sets only the period and leaves the currency, source and search at their defaults. The
    // currency test below shows that these defaults count only "USD" lines.
    static RoyaltyFilter period(const QString& name) {
        RoyaltyFilter filter;
        filter.period = name;
        return filter;
    }
};

// With "now" on 15 June 2025, the current month counts as one of the twelve, so "Last 12 Months"
// reaches back to 1 June 2024 and "Last 24 Months" to 1 June 2023. "All Time" has no start at all.
TEST_F(RoyaltyAnalysisTest, PeriodsStartAtTheFirstInstantOfTheirMonthOrYear) {
    const RoyaltyClock clock = clockAt(at(2025, 6, 15, 12));
    EXPECT_EQ(RoyaltyAnalysis::startDate("Last 12 Months", clock), at(2024, 6, 1));
    EXPECT_EQ(RoyaltyAnalysis::startDate("Last 24 Months", clock), at(2023, 6, 1));
    EXPECT_EQ(RoyaltyAnalysis::startDate("This Year", clock), at(2025, 1, 1));
    EXPECT_EQ(RoyaltyAnalysis::startDate("All Time", clock), std::nullopt);
    // On the first instant of the year, "This Year" starts at that very instant.
    EXPECT_EQ(RoyaltyAnalysis::startDate("This Year", clockAt(at(2025, 1, 1))), at(2025, 1, 1));
}

// Traced: "Last 12 Months" starts at 2024-06-01 00:00. It takes first (1) but not before (2),
// which falls one second earlier. It keeps future (4) because no period has an end, and it adds 8
// and 16, giving 29. "This Year" drops lastOfYear, which falls one second before 2025, leaving 4 +
// 8 = 12. "All Time" sums all five lines to 31.
TEST_F(RoyaltyAnalysisTest, PeriodEdgesKeepTheFirstDayAndFutureLines) {
    const RoyaltyEntry first = line(1, at(2024, 6, 1));
    const RoyaltyEntry before = line(2, at(2024, 5, 31, 23, 59, 59));
    const RoyaltyEntry future = line(4, at(2030, 1, 1));
    const RoyaltyEntry newYear = line(8, at(2025, 1, 1));
    const RoyaltyEntry lastOfYear = line(16, at(2024, 12, 31, 23, 59, 59));
    add({first, before, future, newYear, lastOfYear});
    EXPECT_EQ(analyse(period("Last 12 Months")).total, 1 + 4 + 8 + 16);
    EXPECT_EQ(analyse(period("This Year")).total, 4 + 8);
    EXPECT_EQ(analyse(period("All Time")).total, 31);
}

TEST_F(RoyaltyAnalysisTest, MonthStartsFollowTheZoneAcrossADaylightSavingGap) {
    // Paraguay moved its clocks from 00:00 to 01:00 on 1 October 2017: that month began at 01:00.
    const QTimeZone asuncion("America/Asuncion");
    // The zone must be known to the system's time-zone database; if it is not, the test stops here
    // instead of checking a wrong offset.
    ASSERT_TRUE(asuncion.isValid());
    // MonthStarts maps any instant to the first instant of its month in the given zone and
    // calendar.
    MonthStarts months(asuncion, QCalendar());
    const Date october = months.of(at(2017, 10, 20, 12, 0, 0, asuncion));
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(qint64(october.secondsSince1970), asuncion).time(), QTime(1, 0));
    // 23:00 on 30 September plus one real hour is the instant the clocks jumped from 00:00 to
    // 01:00, which is where October began.
    EXPECT_EQ(october.secondsSince1970, at(2017, 9, 30, 23, 0, 0, asuncion).secondsSince1970 + 3600);
    // The remembered month answers for its last second and not for the next month's first.
    EXPECT_EQ(months.of(at(2017, 10, 31, 23, 59, 59, asuncion)), october);
    // An instant in November must get its own month start, not October's.
    EXPECT_NE(months.of(at(2017, 11, 1, 0, 0, 0, asuncion)), october);
    // Counting back twelve months from October 2018 in Asunción gives that same October start at
    // 01:00, so period starts pass through the same zone-aware month logic.
    EXPECT_EQ(RoyaltyAnalysis::startDate("Last 12 Months", clockAt(at(2018, 10, 5, 12, 0, 0, asuncion), asuncion)),
              october);
}

// The currency match is exact and case-sensitive: the "usd" line counts in no view, and the EUR
// line counts only when the filter asks for "EUR".
TEST_F(RoyaltyAnalysisTest, OnlyTheExactReportingCurrencyCounts) {
    add({line(100, at(2025, 3, 1), "Streaming", {}, "USD"), line(50, at(2025, 3, 1), "Streaming", {}, "usd"),
         line(70, at(2025, 3, 1), "Sync", {}, "EUR")});
    RoyaltyFigures usd = analyse(period("All Time"));
    EXPECT_EQ(usd.total, 100);
    EXPECT_EQ(usd.lines.size(), 1u);
    ASSERT_EQ(usd.sources.size(), 1u);
    EXPECT_EQ(usd.monthly.size(), 1u);
    RoyaltyFilter euro = period("All Time");
    euro.currency = "EUR";
    EXPECT_EQ(analyse(euro).total, 70);
}

// Traced: 100 + 100 − 50 = 150 over March and April. April's month holds only a refund but still
// counts as a month with income, so the average is 150 / 2 = 75.
TEST_F(RoyaltyAnalysisTest, TotalsMonthsAndAverage) {
    add({line(100, at(2025, 3, 3)), line(100, at(2025, 3, 28)), line(-50, at(2025, 4, 10))});
    const RoyaltyFigures figures = analyse(period("All Time"));
    EXPECT_EQ(figures.total, 150);
    EXPECT_EQ(figures.monthsWithIncome, 2);
    EXPECT_EQ(figures.monthlyAverage, 75);
    ASSERT_EQ(figures.monthly.size(), 2u);
    EXPECT_EQ(figures.monthly[0].month, at(2025, 3, 1));
    EXPECT_EQ(figures.monthly[0].amount, 200);
    EXPECT_EQ(figures.monthly[1].amount, -50);
    // A cell's id joins the month start, written with 17 significant digits so it is exact, to a
    // hyphen and the source.
    EXPECT_EQ(figures.monthly[0].id(), QString::number(at(2025, 3, 1).secondsSince1970, 'g', 17) + "-Streaming");

    // Moving "now" to midnight on 15 June leaves the "All Time" total unchanged, because that
    // period has no start.
    const RoyaltyFigures none = analyse(period("All Time"), at(2025, 6, 15));
    RoyaltyFilter nothing = period("All Time");
    nothing.source = "Mechanical";
    // No lines match the source, so every figure is zero. In particular the average is 0, with no
    // division by zero months.
    const RoyaltyFigures empty = analyse(nothing);
    EXPECT_EQ(empty.total, 0);
    EXPECT_EQ(empty.monthsWithIncome, 0);
    EXPECT_EQ(empty.monthlyAverage, 0);
    EXPECT_TRUE(empty.sources.empty() && empty.songs.empty() && empty.monthly.empty() && empty.lines.empty());
    EXPECT_EQ(none.total, 150);
}

// The monthly average is the exact share of the total, rounded as every amount shown is: 0.075
// over three months is 0.025, "$0.03" (the total's double divided by three is just below it,
// 0.024999999999999998, and read "$0.02").
TEST_F(RoyaltyAnalysisTest, TheMonthlyAverageIsTheExactShareOfTheTotal) {
    // Each case pairs three monthly amounts with the exact decimal average and the text money
    // shows for it.
    const struct {
        const char* source;
        double amounts[3];
        double average;
        const char* shown;
    } cases[] = {
        {"Streaming", {0.025, 0.025, 0.025}, 0.025, "$0.03"},
        {"Sync", {0.035, 0.035, 0.035}, 0.035, "$0.04"},
        {"Mechanical", {0.6, 0.6, 0.825}, 0.675, "$0.68"},
    };
    // All three sources are stored before any analysis, so each filtered run below must pick out
    // only its own source's lines.
    for (const auto& c : cases)
        add({line(c.amounts[0], at(2025, 3, 3), c.source), line(c.amounts[1], at(2025, 4, 3), c.source),
             line(c.amounts[2], at(2025, 5, 3), c.source)});
    for (const auto& c : cases) {
        RoyaltyFilter filter = period("All Time");
        filter.source = c.source;
        const RoyaltyFigures figures = analyse(filter);
        EXPECT_EQ(figures.monthsWithIncome, 3) << c.source;
        // The comparison is exact, with no tolerance. For example, Mechanical sums to 2.025, and
        // over three months the average must equal the double nearest 0.675.
        EXPECT_EQ(figures.monthlyAverage, c.average) << c.source;
        EXPECT_EQ(Fmt::money(figures.monthlyAverage, "USD"), QString::fromUtf8(c.shown)) << c.source;
    }
}

// Sync's 10 and −10 in March net to 0, and Other's 0 in May is also 0. Both months still count and
// form segments, so a zero sum does not drop a month.
TEST_F(RoyaltyAnalysisTest, LinesThatCancelOutStillFormTheirMonthAndSegment) {
    add({line(10, at(2025, 3, 5), "Sync"), line(-10, at(2025, 3, 9), "Sync"), line(0, at(2025, 5, 2), "Other")});
    const RoyaltyFigures figures = analyse(period("All Time"));
    EXPECT_EQ(figures.monthsWithIncome, 2);
    ASSERT_EQ(figures.monthly.size(), 2u);
    EXPECT_EQ(figures.monthly[0].source, "Sync");
    EXPECT_EQ(figures.monthly[0].amount, 0);
    EXPECT_EQ(figures.monthly[1].source, "Other");
}

// A month's sources come in the vocabulary's order, then others by name, whatever order the
// lines met them in: the chart stacks them so.
TEST_F(RoyaltyAnalysisTest, AMonthsSourcesComeInTheVocabularysOrderThenByName) {
    // Within each month, sources named in the vocabulary come first in its order; in this data
    // that puts Streaming and Sync before Other, and Mechanical before Other. Other sources follow
    // alphabetically.
    const Date march = at(2025, 3, 5);
    add({line(1, march, "Zed"), line(2, march, "Other"), line(3, march, "Sync"), line(4, march, "Alpha"),
         line(5, march, "Streaming"), line(6, at(2025, 4, 2), "Other"), line(7, at(2025, 4, 3), "Mechanical")});
    std::vector<std::pair<QString, double>> series;
    for (const MonthSource& cell : analyse(period("All Time")).monthly) series.emplace_back(cell.source, cell.amount);
    EXPECT_EQ(series, (std::vector<std::pair<QString, double>>{{"Streaming", 5},
                                                               {"Sync", 3},
                                                               {"Other", 2},
                                                               {"Alpha", 4},
                                                               {"Zed", 1},  // March
                                                               {"Mechanical", 7},
                                                               {"Other", 6}}));  // April
}

// Lines of one song in one month, the double nearest their decimal sum, and how money shows it.
struct SameLines {
    const char* name;
    std::vector<double> amounts;
    double total;
    const char* shown;
};

// The fixture of the analysis tests, run once for each SameLines case.
class EveryTotalOfTheSameLines : public RoyaltyAnalysisTest, public testing::WithParamInterface<SameLines> {};

// Every total drawn from one song's lines, here and elsewhere in the program, is the same to
// the bit and shows the same: a cent, half a cent and the cent back out is the exact half cent,
// "$0.01" (summed as they come, in floating point, they leave 0.0049999… and read "$0.00");
// 0.1 and 0.205 are 0.305, "$0.31" (summed exactly as doubles, 0.30499999… and "$0.30").
TEST_P(EveryTotalOfTheSameLines, IsTheSameToTheBitEverywhere) {
    const SameLines& c = GetParam();
    const QString song = addSong("Night Drive", "Original Mix");
    const Date march = at(2025, 3, 5);
    QList<RoyaltyEntry> lines;
    // The same QList feeds both the store and RoyaltyMath::SongIncome::of, so the store's path and
    // the direct computation see identical lines.
    for (const double amount : c.amounts) lines.append(line(amount, march, "Streaming", song));
    add({lines.begin(), lines.end()});
    // This checks the case data itself: the expected total must show as the expected text before
    // any computed total is compared to it.
    ASSERT_EQ(Fmt::money(c.total, "USD"), QString::fromUtf8(c.shown));

    const RoyaltyFigures figures = analyse(period("All Time"));
    ASSERT_EQ(figures.songs.size(), 1u);
    ASSERT_EQ(figures.monthly.size(), 1u);
    const RoyaltyMath::SongIncome income = RoyaltyMath::SongIncome::of(lines, "USD");
    ASSERT_EQ(income.months.size(), 1u);
    // Each total is a different route from the same lines to one number: the analysis, the store,
    // the song's own income, and the catalogue figures.
    const struct {
        const char* where;
        double total;
    } totals[] = {
        {"the royalties total", figures.total},
        {"the royalties month", figures.monthly[0].amount},
        {"the royalties source", figures.sources[0].amount},
        {"the royalties song", figures.songs[0].amount},
        {"the store's earnings of the song", store().earningsFor(song)},
        {"the song's income", income.earned},
        {"the song's month", income.months[0].amount},
        {"the lifetime earnings", CatalogFigures(store()).lifetime()},
    };
    // Every route must give the exact double and the same money text; a total that differs in its
    // last bit could round to another cent.
    for (const auto& t : totals) {
        EXPECT_EQ(t.total, c.total) << t.where;
        EXPECT_EQ(Fmt::money(t.total, "USD"), QString::fromUtf8(c.shown)) << t.where;
    }
}

// Traced: 0.01 + 0.005 − 0.01 is 0.005 and shows "$0.01"; 0.1 + 0.205 is 0.305 and shows "$0.31";
// 0.01 + 0.005 is 0.015 and shows "$0.02". Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(Lines, EveryTotalOfTheSameLines,
                         testing::Values(SameLines{"HalfACentLeft", {0.01, 0.005, -0.01}, 0.005, "$0.01"},
                                         SameLines{"ATenthAnd205Thousandths", {0.1, 0.205}, 0.305, "$0.31"},
                                         SameLines{"ACentAndAHalf", {0.01, 0.005}, 0.015, "$0.02"}),
                         [](const testing::TestParamInfo<SameLines>& info) { return std::string(info.param.name); });

TEST_F(RoyaltyAnalysisTest, RankingsNameSongsAndKeepUnassignedLinesOutOfTheSongRanking) {
    const QString original = addSong("Night Drive", "Original Mix");
    const QString remix = addSong("Night Drive", "Club Remix");
    const QString bare = addSong("Blue", "");
    // An id that names no stored song, so its line ranks under "Unknown".
    const QString gone = QStringLiteral("no-such-song");  // a song deleted since
    add({line(10, at(2025, 3, 1), "Streaming", original), line(30, at(2025, 3, 1), "Sync", remix),
         line(20, at(2025, 3, 1), "Streaming", bare), line(5, at(2025, 3, 1), "Streaming", gone),
         line(100, at(2025, 3, 1), "Mechanical"), line(7, at(2025, 3, 1), "", original)});

    // Traced songs: Club Remix 30, Blue 20, Night Drive 10 + 7 = 17, and Unknown 5. That is 4
    // songs, because the Mechanical line has no song and stays out of the ranking.
    const RoyaltyFigures figures = analyse(period("All Time"));
    // songName leaves the version off when it is "Original Mix" or empty, and otherwise appends it
    // in parentheses.
    EXPECT_EQ(RoyaltyAnalysis::songName(store(), original), "Night Drive");
    EXPECT_EQ(RoyaltyAnalysis::songName(store(), remix), "Night Drive (Club Remix)");
    EXPECT_EQ(RoyaltyAnalysis::songName(store(), bare), "Blue");
    EXPECT_EQ(RoyaltyAnalysis::songName(store(), gone), "Unknown");
    // An empty song id reads "Unassigned" in the ledger, which differs from the "Unknown" of an id
    // with no song.
    EXPECT_EQ(RoyaltyAnalysis::ledgerSongTitle(store(), {}), "Unassigned");

    ASSERT_EQ(figures.songs.size(), 4u);
    EXPECT_EQ(figures.songs[0].name, "Night Drive (Club Remix)");
    EXPECT_EQ(figures.songs[0].amount, 30);
    EXPECT_EQ(figures.total, 10 + 30 + 20 + 5 + 100 + 7);
    EXPECT_EQ(figures.songs.back().name, "Unknown");
    // The line without a song ranks its source; the line without a source ranks as an empty
    // name but forms no monthly segment.
    EXPECT_EQ(figures.sources.front().name, "Mechanical");
    const auto empty = std::find_if(figures.sources.begin(), figures.sources.end(),
                                    [](const NamedAmount& named) { return named.name.isEmpty(); });
    ASSERT_NE(empty, figures.sources.end());
    EXPECT_EQ(empty->amount, 7);
    for (const MonthSource& segment : figures.monthly) EXPECT_FALSE(segment.source.isEmpty());
}

// Both the search and the fields are lowered before matching. The fields are searched as one text
// joined by single spaces, which is why "ab stream" matches across the payer and the source.
TEST_F(RoyaltyAnalysisTest, SearchLowersBothSidesAndSpansNeighbouringFields) {
    const QString song = addSong("Midnight Run", "Original Mix");
    RoyaltyEntry spotify = line(1, at(2025, 3, 1), "Streaming", song);
    spotify.payer = "SpotiFy AB";
    spotify.statementRef = "ST-2025-03";
    RoyaltyEntry ascap = line(2, at(2025, 3, 1), "PRO Performance");
    ascap.payer = "ASCAP";
    add({spotify, ascap});

    const auto find = [&](const QString& search) {
        RoyaltyFilter filter = period("All Time");
        filter.search = search;
        return analyse(filter).total;
    };
    // "ascap " matches because one space follows the payer in the joined text, and "ascap  " with
    // two spaces matches nothing. An empty search keeps both lines, 1 + 2 = 3.
    struct Case {
        QString search;
        double total;
    } cases[] = {
        {"spotify", 1}, {"SPOTIFY", 1}, {"ab stream", 1},  // payer's end, space, source's start
        {"ascap ", 2},  {"ascap  ", 0}, {"midnight", 1},   // the song's stored title
        {"st-2025", 1}, {"", 3},        {"nothing", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(find(c.search), c.total) << c.search.toStdString();
}

// The source filter is exact and case-sensitive, so "sync" (total 2) is left out of a "Sync" view.
// The choices begin with "All Sources" and hold 10 entries.
TEST_F(RoyaltyAnalysisTest, SourceFilterIsExact) {
    add({line(1, at(2025, 3, 1), "Sync"), line(2, at(2025, 3, 1), "sync"), line(4, at(2025, 3, 1), "Streaming")});
    RoyaltyFilter filter = period("All Time");
    filter.source = "Sync";
    EXPECT_EQ(analyse(filter).total, 1);
    EXPECT_EQ(RoyaltyAnalysis::sourceChoices().front(), "All Sources");
    EXPECT_EQ(RoyaltyAnalysis::sourceChoices().size(), 10);
}

}  // namespace
