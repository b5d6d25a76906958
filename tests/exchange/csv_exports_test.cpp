/*
 * Checks the CSV sheets the exporter makes for songs, royalty lines and sync deals, mostly by
 * handing each sheet to Python's csv module and comparing the cells it reads with expected text.
 * The fixture builds one catalogue of two songs, three credits, a release, three royalty lines
 * (one for a song id the catalogue lacks) and one deal for that missing id, and the tests read it
 * or copy songs from it. The expected cells pin the formats: dates as year-month-day, money to two
 * places, durations as h:mm:ss or m:ss, flags as Yes or No, and lists joined by "; ".
 */
#include "exchange/csv_exports.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <nlohmann/json.hpp>

#include "exchange/csv.h"
#include "exchange/list_catalog.h"
#include "exchange/tool_run.h"

namespace {

// Noon keeps the calendar date the same under any time-zone offset of less than twelve hours, so
// the date cells do not depend on where the test runs.
Date localNoon(int y, int m, int d) { return Date::fromQDateTime(QDateTime(QDate(y, m, d), QTime(12, 0))); }

// The sheet's rows as maps from header to cell, read by Python's csv.DictReader.
std::vector<std::map<std::string, std::string>> pythonRows(const QString& sheet) {
    // Python reads the sheet from stdin as UTF-8 with newline='' so that CR LF line ends and line
    // breaks inside quoted cells reach the csv module untouched.
    const auto result =
        exchangetest::runTool(exchangetest::python(),
                              {"-c",
                               "import csv,io,json,sys\n"
                               "data=sys.stdin.buffer.read().decode('utf-8')\n"
                               "print(json.dumps(list(csv.DictReader(io.StringIO(data, newline='')))))"},
                              sheet.toUtf8());
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions that
    // return void.
    EXPECT_TRUE(result.ok) << result.err.toStdString();
    // Every cell comes back as a string, so the checks below compare text exactly as a spreadsheet
    // would show it.
    return nlohmann::json::parse(result.out.toStdString()).get<std::vector<std::map<std::string, std::string>>>();
}

// Holds the shared catalogue that SetUp fills anew before each test.
class CSVExports : public ::testing::Test {
protected:
    void SetUp() override {
        Song song;
        song.id = QStringLiteral("S1");
        // The comma and the quotes force the writer to quote this title and double its quotes.
        song.title = QStringLiteral("Night Drive, \"Live\"");
        song.altTitles = {QStringLiteral("Drive"), QStringLiteral("Nocturne")};
        song.artist = QStringLiteral("Ardenholt");
        song.bpm = 92.5;
        song.musicalKey = QStringLiteral("A minor");
        // 3725 seconds is 1 hour, 2 minutes and 5 seconds, which the songs sheet shows as
        // "1:02:05".
        song.duration = 3725;
        song.moodTags = {QStringLiteral("Dark"), QStringLiteral("Calm")};
        song.energy = 7;
        song.rating = 4;
        song.favorite = true;
        song.isrc = QStringLiteral("US-ABC-25-00001");
        song.dateReleased = localNoon(2025, 3, 14);
        // A leading "=" checks that the export writes no formula guard.
        song.notes = QStringLiteral("=not a formula");
        catalog.songList.push_back(song);

        Song other;
        other.id = QStringLiteral("S2");
        other.title = QStringLiteral("Plain");
        other.bpm = 120.0;
        // 59.6 seconds is expected as "1:00", so durations are rounded to the whole second before
        // they are split into minutes.
        other.duration = 59.6;
        catalog.songList.push_back(other);

        // The credits are given sortIndex 0, 1 and 2 in the order they are added. The expected
        // cells show that roles Writer and Composer go to Writers and Producer to Other Credits,
        // that a PRO of "None" and an empty IPI are left out, and that 33.3333 is shown as 33.33%.
        const auto credit = [&](QString name, QString role, double split, QString pro, QString ipi, int order) {
            Credit c;
            c.songId = QStringLiteral("S1");
            c.name = std::move(name);
            c.role = std::move(role);
            c.split = split;
            c.pro = std::move(pro);
            c.ipi = std::move(ipi);
            c.sortIndex = order;
            catalog.creditList.push_back(c);
        };
        credit(QStringLiteral("Writer One"), QStringLiteral("Writer"), 50, QStringLiteral("BMI"),
               QStringLiteral("00123456789"), 0);
        credit(QStringLiteral("Producer"), QStringLiteral("Producer"), 0, QStringLiteral("None"), {}, 1);
        credit(QStringLiteral("Writer Two"), QStringLiteral("Composer"), 33.3333, QStringLiteral("None"), {}, 2);

        Release release;
        release.id = QStringLiteral("R1");
        release.title = QStringLiteral("Nights EP");
        catalog.releaseList.push_back(release);
        ReleaseTrack track;
        track.releaseId = QStringLiteral("R1");
        track.songId = QStringLiteral("S1");
        catalog.trackList.push_back(track);

        // Each line gets the same date as both start and end of its period, and 1200 units.
        const auto line = [&](QString songId, double amount, Date end, QString ref) {
            RoyaltyEntry entry;
            entry.songId = std::move(songId);
            entry.amount = amount;
            entry.periodStart = end;
            entry.periodEnd = end;
            entry.units = 1200;
            entry.statementRef = std::move(ref);
            catalog.royaltyList.push_back(entry);
        };
        line(QStringLiteral("S1"), 10.5, localNoon(2025, 1, 31), QStringLiteral("jan-a"));
        line(QStringLiteral("S1"), -2, localNoon(2025, 3, 31), QStringLiteral("mar"));
        // "GONE" matches no song. The ledger shows this line as "Unassigned", and it does not
        // count toward S1's earnings: 10.5 - 2 = 8.50.
        line(QStringLiteral("GONE"), 1234.567, localNoon(2025, 1, 31), QStringLiteral("jan-b"));

        // The deal also points at the missing song, so its Song cell is expected to be empty.
        SyncDeal deal;
        deal.songId = QStringLiteral("GONE");
        deal.licensee = QStringLiteral("Studio");
        deal.fee = 1500;
        deal.mfn = true;
        deal.datePitched = localNoon(2025, 2, 1);
        catalog.dealList.push_back(deal);
    }

    ListCatalog catalog;
};

TEST_F(CSVExports, EmptyCatalogueGivesHeaderLinesOnly) {
    const ListCatalog empty;
    EXPECT_EQ(Exporter::songsCSV(empty), CSV::write(Exporter::songHeader(), {}));
    EXPECT_EQ(Exporter::songHeader().size(), 43);
    // A single CR LF means the sheet holds the header line and no rows.
    EXPECT_EQ(Exporter::royaltiesCSV(empty).count(QStringLiteral("\r\n")), 1);
    EXPECT_EQ(Exporter::syncCSV(empty).count(QStringLiteral("\r\n")), 1);
    // An explicit empty selection yields only the header, even though the catalogue has songs.
    EXPECT_EQ(Exporter::songsCSV(catalog, std::vector<Song>{}), CSV::write(Exporter::songHeader(), {}));
}

TEST_F(CSVExports, SongsSheetAsPythonReadsIt) {
    const auto rows = pythonRows(Exporter::songsCSV(catalog));
    ASSERT_EQ(rows.size(), 2u);
    const auto& first = rows[0];
    const std::map<std::string, std::string> expected = {
        {"ID", "S1"},
        {"Title", "Night Drive, \"Live\""},
        {"Alt Titles", "Drive; Nocturne"},
        {"Date Released", "2025-03-14"},
        {"Date Created", ""},
        {"BPM", "92.5"},
        {"Key", "A minor"},
        {"Camelot", "8A"},
        {"Duration", "1:02:05"},
        {"Moods", "Dark; Calm"},
        {"Energy", "7"},
        {"ISRC", "US-ABC-25-00001"},
        {"Rating", "4"},
        {"Favorite", "Yes"},
        {"Writers", "Writer One (BMI, IPI 00123456789) 50%; Writer Two 33.33%"},
        {"Other Credits", "Producer [Producer]"},
        {"Releases", "Nights EP"},
        {"Earnings", "8.50"},
        {"Notes", "=not a formula"},
    };
    for (const auto& [column, value] : expected) EXPECT_EQ(first.at(column), value) << column;
    EXPECT_EQ(rows[1].at("BPM"), "120");
    EXPECT_EQ(rows[1].at("Duration"), "1:00");
    EXPECT_EQ(rows[1].at("Writers"), "");
    EXPECT_EQ(rows[1].at("Earnings"), "0.00");
    EXPECT_EQ(rows[1].at("Favorite"), "No");

    // A BPM and duration of 0 are written as empty cells, not as "0" or "0:00".
    Song silent = catalog.songList[1];
    silent.bpm = 0;
    silent.duration = 0;
    const auto chosen = pythonRows(Exporter::songsCSV(catalog, std::vector<Song>{silent}));
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].at("BPM"), "");
    EXPECT_EQ(chosen[0].at("Duration"), "");
}

// A song's earnings are the decimal sum of its lines, rounded half away from zero to the cent:
// lines that cancel out, or come to less than half a cent below zero, read "0.00", never
// "-0.00", which reads as a loss.
TEST_F(CSVExports, SongEarningsAreTheirLinesRoundedToTheCent) {
    // The amounts are chosen so that a binary double sum would miss. For example, 1.005 is stored
    // slightly below 1.005, yet the expected cell is "1.01", and 0.3 - 0.1 - 0.2 is not exactly
    // zero in doubles, yet the expected cell is "0.00".
    const struct {
        std::vector<double> lines;
        const char* cell;
    } cases[] = {
        {{0.3, -0.1, -0.2}, "0.00"},   {{-0.004}, "0.00"},  {{0.305}, "0.31"},
        {{0.1, 0.205}, "0.31"},        {{-0.005}, "-0.01"}, {{1.005}, "1.01"},
        {{1234.565, 0.01}, "1234.58"},
    };
    for (const auto& c : cases) {
        ListCatalog sheet;
        sheet.songList.push_back(catalog.songList[1]);
        for (const double amount : c.lines) {
            RoyaltyEntry line;
            line.songId = catalog.songList[1].id;
            line.amount = amount;
            sheet.royaltyList.push_back(line);
        }
        const auto rows = pythonRows(Exporter::songsCSV(sheet));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].at("Earnings"), c.cell) << c.cell;
    }
}

// The rows are sorted by period end, latest first. "jan-a" and "jan-b" share an end date and stay
// in the order they were added.
TEST_F(CSVExports, LedgerIsLatestFirstAndKeepsOrderOfEqualPeriods) {
    const auto rows = pythonRows(Exporter::royaltiesCSV(catalog));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].at("Statement Ref"), "mar");
    EXPECT_EQ(rows[0].at("Amount"), "-2.00");
    EXPECT_EQ(rows[0].at("Period End"), "2025-03-31");
    EXPECT_EQ(rows[1].at("Statement Ref"), "jan-a");
    EXPECT_EQ(rows[1].at("Song"), "Night Drive, \"Live\"");
    EXPECT_EQ(rows[1].at("ISRC"), "US-ABC-25-00001");
    EXPECT_EQ(rows[1].at("Units"), "1200");
    EXPECT_EQ(rows[2].at("Statement Ref"), "jan-b");
    EXPECT_EQ(rows[2].at("Song"), "Unassigned");
    EXPECT_EQ(rows[2].at("ISRC"), "");
    EXPECT_EQ(rows[2].at("Amount"), "1234.57");
    EXPECT_EQ(rows[2].at("Date Received"), "");
}

// The expected cells show that Exclusive defaults to "No", an unset paid date is empty, and a deal
// with only a pitch date is at stage "Pitched".
TEST_F(CSVExports, SyncSheet) {
    const auto rows = pythonRows(Exporter::syncCSV(catalog));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("Song"), "");
    EXPECT_EQ(rows[0].at("Fee"), "1500.00");
    EXPECT_EQ(rows[0].at("MFN"), "Yes");
    EXPECT_EQ(rows[0].at("Exclusive"), "No");
    EXPECT_EQ(rows[0].at("Pitched"), "2025-02-01");
    EXPECT_EQ(rows[0].at("Paid"), "");
    EXPECT_EQ(rows[0].at("Stage"), "Pitched");
}

}  // namespace
