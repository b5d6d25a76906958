#include "exchange/royalty_import.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include "exchange/csv_exports.h"
#include "exchange/list_catalog.h"
#include "model/fmt.h"
#include "model/vocab.h"
#include "store/catalog_backups.h"
#include "store/store_fixture.h"

namespace {

// The first field is the currency an empty currency cell falls back to. The second is read back as
// kOptions.now, the period end a line gets when it names no period.
const Importer::RoyaltyOptions kOptions{QStringLiteral("GBP"), Date{1'800'000'000}};

// Builds the Date of midnight, local time, on a calendar day; the period and date checks compare
// against these.
Date localDay(int y, int m, int d) { return Date::fromQDateTime(QDateTime(QDate(y, m, d), QTime(0, 0))); }

// Only NIGHT carries an ISRC, so a line can reach DAY by its title alone.
class RoyaltyImport : public ::testing::Test {
protected:
    void SetUp() override {
        Song night;
        night.id = QStringLiteral("NIGHT");
        night.title = QStringLiteral("Night Drive");
        night.isrc = QStringLiteral("USABC2500001");
        Song day;
        day.id = QStringLiteral("DAY");
        day.title = QStringLiteral("Day Trip");
        catalog.songList = {night, day};
    }
    // Plans a statement against the fixture catalogue with the shared options.
    Importer::RoyaltyPlan plan(const QString& text) const { return Importer::planRoyalties(text, catalog, kOptions); }
    ListCatalog catalog;
};

TEST_F(RoyaltyImport, TiesLinesToSongsByISRCThenTitle) {
    const auto result = plan(
        "ISRC,Track Title,Net\n"
        "us-abc-25-00001,Whatever,1\n"
        "XX0000000000,day trip,1\n"
        "--,NIGHT DRIVE,1\n"
        ",Unknown,1\n"
        "Unassigned,,1\n");
    ASSERT_EQ(result.bundle.royalties.size(), 5u);
    const QStringList expected = {"NIGHT", "DAY", "NIGHT", "", ""};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(result.bundle.royalties[size_t(i)].songId, expected[i]) << i;
    // imported counts every kept line, while matched counts only those given a songId: 5 against 3
    // here.
    EXPECT_EQ(result.result.imported, 5);
    EXPECT_EQ(result.result.matched, 3);
    EXPECT_EQ(result.result.text(), "Imported 5 statement lines — 3 matched to songs");
}

// The first song in the catalogue's order wins, among songs sharing an ISRC (also when an id
// is carried twice) and among titles that fold alike: accents, a micro sign against a Greek
// capital, a title kept in two-byte characters, and one stored decomposed.
TEST(RoyaltyImportMatching, TakesTheFirstSongByISRCThenByFoldedTitle) {
    ListCatalog catalog;
    const auto song = [](const char* id, const QString& title, const char* isrc) {
        Song s;
        s.id = QString::fromUtf8(id);
        s.title = title;
        s.isrc = QString::fromUtf8(isrc);
        return s;
    };
    // Order matters here: A precedes B under both the shared ISRC and the folding title, and the
    // first X precedes Y.
    catalog.songList = {
        song("A", QStringLiteral("\u00c9t\u00e9 \u00b5 Stra\u00dfe"), "GBAAA2500001"),
        song("B", QStringLiteral("\u00e9t\u00e9 \u00b5 stra\u00dfe"), "GBAAA2500001"),
        song("C", QStringLiteral("Don\u2019t Stop"), ""),
        song("D", QStringLiteral("Cafe\u0301"), "GBAAA2500002"),
        song("X", QStringLiteral("Twice"), "GBAAA2500003"),
        song("Y", QStringLiteral("Other"), "GBAAA2500003"),
        song("X", QStringLiteral("Twice Again"), "GBAAA2500009"),
    };
    const QString statement = QStringLiteral(
        "ISRC,Title,Amount\n"
        "gb-aaa-25-00001,Whatever,1\n"
        ",\u00c9T\u00c9 \u039c STRA\u00dfE,1\n"
        ",DON\u2019T STOP,1\n"
        "GBAAA2500099,CAF\u00c9,1\n"
        "GBAAA2500003,,1\n"
        ",Nowhere,1\n");
    const auto result = Importer::planRoyalties(statement, catalog, kOptions);
    const QStringList expected = {"A", "A", "C", "D", "X", ""};
    ASSERT_EQ(result.bundle.royalties.size(), size_t(expected.size()));
    for (size_t i = 0; i < result.bundle.royalties.size(); ++i)
        EXPECT_EQ(result.bundle.royalties[i].songId, expected[qsizetype(i)]) << i;
    EXPECT_EQ(result.result.matched, 5);
}

TEST_F(RoyaltyImport, ReadsAmountsAndUnitsAndSkipsOnlyLinesWithoutAnAmount) {
    const auto result = plan(
        "Title;Amount;Streams\n"
        "A;$1,234.56;12,345 streams\n"
        "B;1.234,56;\n"
        "C;(12.00);-3\n"
        "D;n/a;5\n"
        "E;;5\n"
        "F;-12.00;1.5\n"
        "G;\"0,0042\";1.234\n"
        "H;5;n/a\n"
        "I;7;\u2014\n");
    // Units that are no whole count never drop the line's money: they are taken digit by
    // digit (none gives 0), and the lines are named.
    const std::vector<std::pair<double, std::int64_t>> expected = {{1234.56, 12345}, {1234.56, 0}, {-12, -3}, {-12, 15},
                                                                   {0.0042, 1234},   {5, 0},       {7, 0}};
    ASSERT_EQ(result.bundle.royalties.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(result.bundle.royalties[i].amount, expected[i].first) << i;
        EXPECT_EQ(result.bundle.royalties[i].units, expected[i].second) << i;
    }
    // Only a missing or unreadable amount skips a line; unclear units are flagged while the line
    // is still kept.
    EXPECT_EQ(result.result.skipped, 2);
    EXPECT_EQ(result.result.skippedLines, QList<int>({5, 6}));
    EXPECT_EQ(result.result.unclearUnits, 3);
    EXPECT_EQ(result.result.unclearUnitLines, QList<int>({7, 9, 10}));
    EXPECT_EQ(result.result.text(),
              "Imported 7 statement lines — 0 matched to songs; 2 unreadable lines skipped (5, 6); units unclear "
              "on 3 lines (7, 9, 10), read from their digits");
}

// Amounts in other notations: scientific notation is the number it writes; a formula, a
// fraction or a coded number is no amount, and its line is named, never given a value.
TEST_F(RoyaltyImport, AmountsInOtherNotations) {
    // Cases without an amount are expected in skippedLines, and all the others in the bundle, in
    // order.
    const struct {
        const char* cell;
        std::optional<double> amount;  // none: unreadable, the line is skipped
    } cases[] = {
        {"1.5E+03", 1500},       {"1E3", 1000},
        {"1e-3", 0.001},         {"€1.234,56", 1234.56},
        {"1 234,56", 1234.56},   {"12.50-", -12.5},
        {"(12.00)", -12},        {"USD 12.50", 12.5},
        {"1e400", std::nullopt}, {"=SUM(B2:B3)", std::nullopt},
        {"=1+1", std::nullopt},  {"1/2", std::nullopt},
        {"0x1F", std::nullopt},  {"NaN", std::nullopt},
    };
    QString statement = QStringLiteral("Title;Amount\n");
    for (const auto& c : cases) statement += QStringLiteral("T;") + QString::fromUtf8(c.cell) + u'\n';
    const auto result = plan(statement);

    QList<int> unreadable;
    std::vector<double> read;
    for (size_t i = 0; i < std::size(cases); ++i) {
        if (cases[i].amount)
            read.push_back(*cases[i].amount);
        else
            unreadable.append(int(i) + 2);
    }
    ASSERT_EQ(result.bundle.royalties.size(), read.size());
    for (size_t i = 0; i < read.size(); ++i) EXPECT_DOUBLE_EQ(result.bundle.royalties[i].amount, read[i]) << i;
    EXPECT_EQ(result.result.skippedLines, unreadable);
}

// Units written as a formula or a fraction take no invented count: 0, and the line is named.
TEST_F(RoyaltyImport, UnitsInOtherNotations) {
    const auto result = plan("Amount;Units\n1;=2*3\n1;1/2\n1;1.5E+03\n1;0x1F\n");
    ASSERT_EQ(result.bundle.royalties.size(), 4u);
    const std::int64_t units[] = {0, 0, 1500, 0};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(result.bundle.royalties[i].units, units[i]) << i;
    EXPECT_EQ(result.result.unclearUnitLines, QList<int>({2, 3, 5}));
}

TEST_F(RoyaltyImport, SourcesPeriodsAndCurrencies) {
    // The sources come out as: "stream" to Streaming, "pro performance" and "Performance" to PRO
    // Performance, and "YouTube" to YouTube Content ID. "Sync licence" goes to Other and is named.
    // An empty cell goes to Streaming.
    const auto result = plan(
        "Amount,Income Type,Sale Month,Start,Currency,Payment Date,Country,Invoice,Platform\n"
        "1,stream,2025-03,,eur,2025-04-15,DE,INV-1,Spotify\n"
        "1,pro performance,2025-01-31,2024-11-01,,,,,\n"
        "1,Sync licence,,,,,,,\n"
        "1,YouTube,,,,,,,\n"
        "1,Performance,,,,,,,\n"
        "1,,,,,,,,\n");
    ASSERT_EQ(result.bundle.royalties.size(), 6u);
    const QStringList sources = {"Streaming",          "PRO Performance", "Other",
                                 "YouTube Content ID", "PRO Performance", "Streaming"};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(result.bundle.royalties[i].source, sources[qsizetype(i)]) << i;
    // Filed under "Other", but named as the sheet wrote it: "Sync licence" is no source.
    ASSERT_EQ(result.result.unknownSources.size(), 1);
    EXPECT_EQ(result.result.unknownSources[0].text, "Sync licence");
    EXPECT_EQ(result.result.unknownSources[0].lines, QList<int>({4}));
    EXPECT_TRUE(
        result.result.text().endsWith("; source “Sync licence” not recognised on 1 line (4), filed under Other"))
        << result.result.text().toStdString();
    // A sale month of "2025-03" with no start gives periodEnd 2025-03-01 and periodStart one month
    // earlier, 2025-02-01. Currency is upper-cased, and the remaining columns are copied as
    // written.
    const RoyaltyEntry& first = result.bundle.royalties[0];
    EXPECT_EQ(first.periodEnd, localDay(2025, 3, 1));
    EXPECT_EQ(first.periodStart, localDay(2025, 2, 1));
    EXPECT_EQ(first.currency, "EUR");
    EXPECT_EQ(Fmt::day(first.dateReceived), "2025-04-15");
    EXPECT_EQ(first.territory, "DE");
    EXPECT_EQ(first.statementRef, "INV-1");
    EXPECT_EQ(first.payer, "Spotify");
    // An explicit Start cell sets periodStart. An empty currency takes the reporting currency, and
    // an empty payment date leaves dateReceived unset.
    const RoyaltyEntry& second = result.bundle.royalties[1];
    EXPECT_EQ(second.periodStart, localDay(2024, 11, 1));
    EXPECT_EQ(second.currency, "GBP");
    EXPECT_FALSE(second.dateReceived);
    // A line with no period cells at all ends at the options' now date.
    EXPECT_EQ(result.bundle.royalties[2].periodEnd, kOptions.now);
}

// A source the program knows is kept, whether the sheet names it whole, by its first letters
// or by one of its words: "Performance" was once filed under "Other". Only what names none of
// them goes there.
TEST_F(RoyaltyImport, KnownSourcesAreKeptByTheirNamesOrWords) {
    // Every case maps its cell to the stored source, and case plays no part ("PERFORMANCE
    // ROYALTIES", "pro").
    const struct {
        const char* cell;
        const char* source;
    } cases[] = {
        {"Performance", "PRO Performance"},
        {"PERFORMANCE ROYALTIES", "PRO Performance"},
        {"pro", "PRO Performance"},
        {"Downloads", "Sales / Downloads"},
        {"Content ID", "YouTube Content ID"},
        {"Rights", "Neighbouring Rights"},
        {"stream", "Streaming"},
        {"Sync licence", "Other"},
        {"Public performance", "Other"},
        {"Airplay", "Other"},
    };
    QString sheet = QStringLiteral("Amount,Source\n");
    for (const auto& c : cases) sheet += QStringLiteral("1,%1\n").arg(QString::fromUtf8(c.cell));
    // Every source the program offers reads back as itself.
    for (const QString& source : Vocab::royaltySources()) sheet += QStringLiteral("1,%1\n").arg(source);
    const auto result = plan(sheet);
    // Every line is kept, known or not, so entry i lines up with case i and then with each offered
    // source.
    ASSERT_EQ(result.bundle.royalties.size(), std::size(cases) + size_t(Vocab::royaltySources().size()));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(result.bundle.royalties[i].source, QString::fromUtf8(cases[i].source)) << cases[i].cell;
    for (qsizetype i = 0; i < Vocab::royaltySources().size(); ++i)
        EXPECT_EQ(result.bundle.royalties[std::size(cases) + size_t(i)].source, Vocab::royaltySources()[i]);
}

// An amount no statement holds (beyond a trillion either way) is refused like an unreadable
// one: its line is skipped and named, never stored, so no total can overflow to infinity.
TEST_F(RoyaltyImport, AmountsBeyondWhatAStatementHoldsAreSkippedAndNamed) {
    // The too-large and unreadable lines go into two separate lists, tooLargeLines and
    // skippedLines. "1e400" overflows a double, so like inf and nan it counts as unreadable rather
    // than too large. The limit is inclusive: 1e12 and -1e12 are stored, while 1000000000001 is
    // refused.
    enum Outcome { stored, tooLarge, unreadable };
    const struct {
        const char* cell;
        Outcome outcome;
        double amount = 0;
    } cases[] = {
        {"1e308", tooLarge},
        {"-1e308", tooLarge},
        {"1000000000001", tooLarge},
        {"1,000,000,000,000.01", tooLarge},
        {"(2e12)", tooLarge},
        {"1e400", unreadable},
        {"inf", unreadable},
        {"-inf", unreadable},
        {"nan", unreadable},
        {"1e12", stored, 1e12},
        {"-1,000,000,000,000.00", stored, -1e12},
        {"999999999999.99", stored, 999999999999.99},
        {"1,234.50", stored, 1234.5},
    };
    QString statement = QStringLiteral("Title;Amount\n");
    for (const auto& c : cases) statement += QStringLiteral("T;") + QString::fromUtf8(c.cell) + u'\n';
    const auto result = plan(statement);

    std::vector<double> amounts;
    QList<int> tooLargeLines;
    QList<int> unreadableLines;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const int line = int(i) + 2;
        if (cases[i].outcome == stored) amounts.push_back(cases[i].amount);
        if (cases[i].outcome == tooLarge) tooLargeLines.append(line);
        if (cases[i].outcome == unreadable) unreadableLines.append(line);
    }
    ASSERT_EQ(result.bundle.royalties.size(), amounts.size());
    for (size_t i = 0; i < amounts.size(); ++i)
        EXPECT_DOUBLE_EQ(result.bundle.royalties[i].amount, amounts[i]) << cases[i].cell;
    EXPECT_EQ(result.result.tooLargeLines, tooLargeLines);
    EXPECT_EQ(result.result.skippedLines, unreadableLines);
    // The text reports the unreadable lines before the too-large ones, and counts only the 4
    // stored lines as imported.
    EXPECT_EQ(result.result.text(),
              "Imported 4 statement lines — 0 matched to songs; 4 unreadable lines skipped (7, 8, 9, 10); amount too "
              "large on 5 lines (2, 3, 4, 5, 6), skipped");
}

// A currency cell must be a three-letter code (in any case, stored in capitals); a line whose
// currency is a number or a fragment ("2", "90", "US") is skipped and its cell named, not filed
// under a currency no total counts. An empty cell takes the reporting currency.
TEST_F(RoyaltyImport, CurrenciesThatAreNoCodeAreSkippedAndNamed) {
    const struct {
        const char* cell;
        const char* stored;  // nullptr: the line is skipped
    } cases[] = {
        {"2", nullptr}, {"90", nullptr}, {"US", nullptr}, {"USDX", nullptr}, {"$", nullptr}, {"U2D", nullptr},
        {"€", nullptr}, {"usd", "USD"},  {"Eur", "EUR"},  {"JPY", "JPY"},    {"", "GBP"},    {"90", nullptr},
    };
    QString statement = QStringLiteral("Amount,Currency\n");
    for (const auto& c : cases) statement += QStringLiteral("1,") + QString::fromUtf8(c.cell) + u'\n';
    const auto result = plan(statement);

    QStringList stored;
    for (const auto& c : cases)
        if (c.stored) stored.append(QString::fromUtf8(c.stored));
    ASSERT_EQ(result.bundle.royalties.size(), size_t(stored.size()));
    for (size_t i = 0; i < result.bundle.royalties.size(); ++i)
        EXPECT_EQ(result.bundle.royalties[i].currency, stored[qsizetype(i)]) << i;
    // The eight skipped lines hold seven distinct cells. The text names three of them and gathers
    // the other four as "4 others".
    ASSERT_EQ(result.result.unknownCurrencies.size(), 7);
    EXPECT_EQ(result.result.unknownCurrencies[1].text, "90");
    EXPECT_EQ(result.result.unknownCurrencies[1].lines, QList<int>({3, 13}));
    EXPECT_EQ(result.result.text(),
              "Imported 4 statement lines — 0 matched to songs; currency “2” not recognised on 1 line (2), “90” on "
              "2 lines (3, 13), “US” on 1 line (4), and 4 others on 4 lines (5, 6, 7, 8), skipped");
}

// Sources no one knows are named by the cell the sheet wrote, each once with all its lines; a
// long cell is cut.
TEST_F(RoyaltyImport, UnknownSourcesAreNamedAsWritten) {
    const QString longCell = QStringLiteral("Broadcast royalties for Region Seven and beyond");
    // The two "Airplay" lines are grouped, but "airplay" stays apart, so cells are grouped exactly
    // as written. The long cell is cut to its first 29 characters followed by an ellipsis.
    const auto result = plan("Amount,Source\n1,Airplay\n1,stream\n1,Airplay\n1," + longCell + "\n1,airplay\n");
    EXPECT_EQ(result.result.text(),
              "Imported 5 statement lines — 0 matched to songs; source “Airplay” not recognised on 2 lines "
              "(2, 4), “Broadcast royalties for Regio…” on 1 line (5), “airplay” on 1 line (6), filed under "
              "Other");
}

// The exported ledger is read back in, with a quoted note and a reference containing a comma in
// its cells. The line whose song still exists matches again, the orphan's GONE id comes back
// unmatched, and every imported entry gets a fresh id.
TEST_F(RoyaltyImport, ReadsTheLedgerBack) {
    RoyaltyEntry line;
    line.songId = QStringLiteral("NIGHT");
    line.source = QStringLiteral("Mechanical");
    line.payer = QStringLiteral("MLC");
    line.periodStart = localDay(2025, 1, 1);
    line.periodEnd = localDay(2025, 3, 31);
    line.amount = -1234.5;
    line.currency = QStringLiteral("USD");
    line.units = 4321;
    line.territory = QStringLiteral("US");
    line.statementRef = QStringLiteral("Q1, 2025");
    line.dateReceived = localDay(2025, 5, 2);
    line.notes = QStringLiteral("note \"quoted\"");
    RoyaltyEntry orphan = line;
    orphan.songId = QStringLiteral("GONE");
    catalog.royaltyList = {line, orphan};

    const auto result = plan(Exporter::royaltiesCSV(catalog));
    ASSERT_EQ(result.bundle.royalties.size(), 2u);
    EXPECT_EQ(result.result.matched, 1);
    const RoyaltyEntry& back = result.bundle.royalties[0];
    EXPECT_EQ(back.songId, "NIGHT");
    EXPECT_EQ(result.bundle.royalties[1].songId, "");
    EXPECT_NE(back.id, line.id);
    for (const auto& [got, want] : std::vector<std::pair<QString, QString>>{{back.source, line.source},
                                                                            {back.payer, line.payer},
                                                                            {back.currency, line.currency},
                                                                            {back.territory, line.territory},
                                                                            {back.statementRef, line.statementRef},
                                                                            {back.notes, line.notes}})
        EXPECT_EQ(got, want);
    EXPECT_EQ(back.amount, line.amount);
    EXPECT_EQ(back.units, line.units);
    EXPECT_EQ(back.periodStart, line.periodStart);
    EXPECT_EQ(back.periodEnd, line.periodEnd);
    EXPECT_EQ(back.dateReceived, line.dateReceived);
}

// StoreTest's open() supplies a real store, so backups and stored royalties can be counted.
class RoyaltyImportStore : public StoreTest {};

TEST_F(RoyaltyImportStore, EveryImportAddsItsLinesAfterABackup) {
    auto store = open();
    // Even a statement with no lines makes one backup.
    EXPECT_EQ(Importer::royaltiesCSV("Amount,Title\n", *store).text(),
              "Imported 0 statement lines — 0 matched to songs");
    EXPECT_EQ(store->backups().backupList().size(), 1);
    const QString statement = "Amount,Title\n1.50,A\n2.50,B\n";
    Importer::royaltiesCSV(statement, *store);
    // The same statement imported twice stores its two lines twice, because nothing removes
    // duplicates.
    Importer::royaltiesCSV(statement, *store);
    EXPECT_EQ(store->royalties().size(), 4u);
    // A quote left open throws AppError before anything is stored, so the count stays at 4.
    EXPECT_THROW(Importer::royaltiesCSV("Amount,Title\n1,\"open\n", *store), AppError);
    EXPECT_EQ(store->royalties().size(), 4u);
}

}  // namespace
