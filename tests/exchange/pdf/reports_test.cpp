/*
 * Tests Reports::splitSheet and Reports::catalogReport by building catalogues in ListCatalog,
 * rendering them with a fixed ReportContext and reading the PDF back through pdftest. Most checks
 * use the physical layout squeezed to single spaces, so a table row reads as one line of cell
 * values and can be matched whole. The cases cover empty input, the threshold of the shares
 * warning, sections shown only when they have data, and signature lines kept with what comes
 * before them. They also cover exact money sums, sort orders, and a songs table whose header
 * repeats on each page.
 */
#include "exchange/pdf/reports.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QRegularExpression>

#include "exchange/list_catalog.h"
#include "exchange/pdf/pdf_tools.h"
#include "model/fmt.h"

namespace {

using pdftest::Layout;

// Currency USD, a default artist, a fixed date for today so that printed dates are known,
// catalogue health 87 and no per-song health scores.
const ReportContext kContext{QStringLiteral("USD"), QStringLiteral("Ardenholt"), Date{1'741'946'400}, 87, {}};

// The role is left unset; the split sheet lists such credits on the writer lines, as "Name —
// Writer, share".
Credit writer(const QString& songId, const QString& name, double split, int order = 0) {
    Credit c;
    c.songId = songId;
    c.name = name;
    c.split = split;
    c.sortIndex = order;
    return c;
}

// Lines of the page text with runs of blanks made single, for matching table rows.
QString squeezed(const QString& text) {
    // Only spaces and tabs are squeezed, so newlines and the form feeds between pages survive for
    // matching lines and pages.
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    return QString(text).replace(blanks, QStringLiteral(" "));
}

TEST(SplitSheet, ASongWithoutWritersGetsTheWarningAndThreeBlankLines) {
    ListCatalog catalog;
    Song song;
    song.title = QStringLiteral("Night Drive");
    song.artist = QStringLiteral("Ardenholt");
    song.version = QString();
    song.isrc = QStringLiteral("US-ABC-25-00001");
    catalog.songList.push_back(song);

    const QByteArray pdf = Reports::splitSheet(song, catalog, kContext);
    const pdftest::Info info = pdftest::inspect(pdf);
    EXPECT_TRUE(info.checked) << info.error.toStdString();
    EXPECT_EQ(info.pages, 1);
    const QString text = squeezed(pdftest::text(pdf, 0, Layout::physical));
    for (const QString& expected :
         {QStringLiteral("SPLIT SHEET"), QStringLiteral("Night Drive"), QStringLiteral("Ardenholt ·\n"),
          QStringLiteral("US-ABC-25-00001"), QStringLiteral("COMPOSITION OWNERSHIP"), QStringLiteral("Total 0%"),
          QStringLiteral("⚠"), QStringLiteral("Shares currently total 0%. Shares must total 100% before signing."),
          QStringLiteral("AGREEMENT"),
          QStringLiteral("Vorlix Cadenzo · Quorvane · Split sheet generated ") + Fmt::date(kContext.today)})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    // With no writers the sheet prints three blank signature lines, each with an empty share.
    EXPECT_EQ(text.count(QStringLiteral("Writer — Share ____%")), 3);
    // These sections appear only when the song has other credits or samples.
    EXPECT_FALSE(text.contains(QStringLiteral("PRODUCTION & PERFORMANCE")));
    EXPECT_FALSE(text.contains(QStringLiteral("SAMPLES & INTERPOLATIONS")));
}

TEST(SplitSheet, WarnsOnlyWhenSharesMissOneHundredByMoreThanATinyBit) {
    const struct {
        double first, second;
        bool warns;
    } cases[] = {{50, 50, false}, {50, 49.9995, false}, {50, 49.99, true}, {60, 50, true}};
    for (const auto& c : cases) {
        ListCatalog catalog;
        Song song;
        catalog.songList.push_back(song);
        catalog.creditList = {writer(song.id, QStringLiteral("One"), c.first, 0),
                              writer(song.id, QStringLiteral("Two"), c.second, 1)};
        const QString text = pdftest::text(Reports::splitSheet(song, catalog, kContext));
        EXPECT_EQ(text.contains(QStringLiteral("Shares currently total")), c.warns) << c.first << " " << c.second;
        // Each writer line shows the share as Fmt::percent formats it, whether or not there is a
        // warning.
        EXPECT_TRUE(text.contains(QStringLiteral("One — Writer, ") + Fmt::percent(c.first)));
    }
}

TEST(SplitSheet, OtherCreditsAndSamples) {
    ListCatalog catalog;
    Song song;
    song.title = QStringLiteral("Credits");
    catalog.songList.push_back(song);
    // With split 0 and a Producer role, the credit shows in the production table together with its
    // notes.
    Credit producer = writer(song.id, QStringLiteral("Pat Producer"), 0, 1);
    producer.role = QStringLiteral("Producer");
    producer.notes = QStringLiteral("Additional drums");
    catalog.creditList = {writer(song.id, QStringLiteral("Wanda"), 100, 0), producer};
    SampleClearance both;
    both.songId = song.id;
    both.sourceTitle = QStringLiteral("Old Song");
    both.sourceArtist = QStringLiteral("Old Band");
    both.type = QStringLiteral("Loop");
    both.status = QStringLiteral("Cleared");
    SampleClearance publishing = both;
    // The copy gets its own id so that the two clearances are separate records.
    publishing.id = Text::newId();
    publishing.publishingOwner = QStringLiteral("Only Publisher");
    publishing.royaltyShare = 12.5;
    catalog.sampleList = {both, publishing};

    const QString text = squeezed(pdftest::text(Reports::splitSheet(song, catalog, kContext), 0, Layout::physical));
    EXPECT_TRUE(text.contains(QStringLiteral("PRODUCTION & PERFORMANCE CREDITS")));
    EXPECT_TRUE(text.contains(QStringLiteral("Pat Producer Producer Additional drums")));
    EXPECT_TRUE(text.contains(QStringLiteral("SAMPLES & INTERPOLATIONS")));
    // Without a publishing owner the owner cell is blank, so it is squeezed away, and the share
    // shows as a dash; with an owner, the name and a share at two decimals appear.
    EXPECT_TRUE(text.contains(QStringLiteral("Old Song — Old Band Loop Cleared —"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Old Song — Old Band Only Publisher Loop Cleared 12.50%")));
    EXPECT_TRUE(text.contains(QStringLiteral("Wanda — Writer, 100%")));
    // Wanda's 100% makes the shares whole, so there is no warning.
    EXPECT_FALSE(text.contains(QStringLiteral("Shares currently total")));
}

// However far down the page the agreement ends, the last signature line shares its page
// with the agreement (one writer) or with the line before it. Between them, the numbers of
// other credits below move the agreement's end across the foot of the first page.
TEST(SplitSheet, TheLastSignatureLineNeverStandsAlone) {
    for (const int writers : {1, 2}) {
        for (int others = 0; others < 14; ++others) {
            ListCatalog catalog;
            Song song;
            song.title = QStringLiteral("Signatures");
            catalog.songList.push_back(song);
            const QStringList names = {QStringLiteral("Alex One"), QStringLiteral("Blair Two")};
            for (int w = 0; w < writers; ++w)
                catalog.creditList.push_back(writer(song.id, names[w], 100.0 / writers, w));
            for (int o = 0; o < others; ++o) {
                Credit player = writer(song.id, QStringLiteral("Player %1").arg(o), 0, 10 + o);
                player.role = QStringLiteral("Producer");
                catalog.creditList.push_back(player);
            }
            const QStringList pages =
                pdftest::text(Reports::splitSheet(song, catalog, kContext)).split(u'\f', Qt::SkipEmptyParts);
            ASSERT_FALSE(pages.isEmpty());
            const QString& last = pages.last();
            // The agreement is recognised on the page by its closing word, and the earlier
            // signature line by the first writer's name and dash.
            const QString partner = writers == 1 ? QStringLiteral("separately.") : names[0] + QStringLiteral(" — ");
            EXPECT_TRUE(last.contains(names[writers - 1] + QStringLiteral(" — "))) << writers << " " << others;
            EXPECT_TRUE(last.contains(partner)) << writers << " " << others << "\n" << last.toStdString();
        }
    }
}

TEST(CatalogReport, AnEmptyCatalogue) {
    ReportContext context = kContext;
    // With no default artist the date stands alone under the title, with no "·" before it.
    context.defaultArtist.clear();
    context.catalogHealth = 100;
    const QByteArray pdf = Reports::catalogReport(ListCatalog(), context);
    const pdftest::Info info = pdftest::inspect(pdf);
    EXPECT_TRUE(info.checked) << info.error.toStdString();
    EXPECT_EQ(info.pages, 1);
    const QString text = squeezed(pdftest::text(pdf, 0, Layout::physical));
    for (const QString& expected :
         {QStringLiteral("CATALOG REPORT\n") + Fmt::date(context.today) + u'\n',
          QStringLiteral("LIFETIME EARNINGS (USD)"), Fmt::money(0, QStringLiteral("USD")), QStringLiteral("100%"),
          QStringLiteral("No royalties recorded"), QStringLiteral("No songs yet"),
          QStringLiteral("Catalog report generated ") + Fmt::date(context.today)})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("· ") + Fmt::date(context.today) + u'\n'));  // no artist, no separator
    // The newline makes this match the section title as a whole line; sections with nothing to
    // list are left out.
    EXPECT_FALSE(text.contains(QStringLiteral("RELEASES\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("SYNC LICENSING")));
}

TEST(CatalogReport, FiguresTablesAndOrders) {
    ListCatalog catalog;
    Song b, a, c;
    b.title = QStringLiteral("beta");
    a.title = QStringLiteral("Alpha");
    c.title = QStringLiteral("Charlie");
    catalog.songList = {b, a, c};
    // "Same Name" writes two songs but counts once among the writer names.
    catalog.creditList = {writer(a.id, QStringLiteral("Same Name"), 60), writer(b.id, QStringLiteral("Same Name"), 40),
                          writer(c.id, QStringLiteral("Other"), 100)};
    const auto line = [&](const QString& songId, const QString& source, double amount, const QString& currency) {
        RoyaltyEntry e;
        e.songId = songId;
        e.source = source;
        e.amount = amount;
        e.currency = currency;
        catalog.royaltyList.push_back(e);
    };
    line(a.id, QStringLiteral("Streaming"), 30, QStringLiteral("USD"));
    line(b.id, QStringLiteral("Sync"), 70, QStringLiteral("USD"));
    // The EUR line still counts as a royalty line, but it adds to no USD total and its source
    // never appears.
    line(b.id, QStringLiteral("Mechanical"), 500, QStringLiteral("EUR"));
    Release dated, undated;
    dated.title = QStringLiteral("Dated EP");
    dated.releaseDate = Date{1'700'000'000};
    undated.title = QStringLiteral("Undated LP");
    catalog.releaseList = {dated, undated};
    SyncDeal orphan;
    // The deal points at a song id missing from the catalogue, so its song cell shows a dash.
    orphan.songId = QStringLiteral("DELETED");
    orphan.licensee = QStringLiteral("Studio");
    orphan.project = QStringLiteral("Film");
    // The "Paid" stage counts this deal as licensed in the figures.
    orphan.stage = QStringLiteral("Paid");
    orphan.fee = 1000;
    catalog.dealList = {orphan};
    SampleClearance cleared, open;
    cleared.status = QStringLiteral("Cleared");
    // Only the sample without Cleared status counts as uncleared.
    catalog.sampleList = {cleared, open};

    ReportContext context = kContext;
    // Only Alpha has a song health score, so only its row ends with 64%.
    context.songHealth.insert(a.id, 64);
    const QByteArray pdf = Reports::catalogReport(catalog, context);
    EXPECT_TRUE(pdftest::inspect(pdf).checked);
    const QString text = squeezed(pdftest::text(pdf, 0, Layout::physical));
    const QString usd = QStringLiteral("USD");
    for (const QString& expected :
         {Fmt::money(100, usd), QStringLiteral("Sync ") + Fmt::money(70, usd) + QStringLiteral(" 70.0%"),
          QStringLiteral("Streaming ") + Fmt::money(30, usd) + QStringLiteral(" 30.0%"),
          QStringLiteral("— Studio — Film TV Worldwide ") + Fmt::money(1000, usd) + QStringLiteral(" Paid"),
          QStringLiteral("Alpha Original Mix — — — 60% ") + Fmt::money(30, usd) + QStringLiteral(" 64%"),
          QStringLiteral("87%"), QStringLiteral("Ardenholt · ") + Fmt::date(context.today)})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Mechanical")));
    // Figures: 3 songs, 2 releases, 1 licensed deal, 3 royalty lines, 2 writer names, 1 uncleared sample.
    EXPECT_TRUE(text.contains(QStringLiteral("3 2 87%"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("3 2 1"))) << text.toStdString();
    // Songs by title ignoring case; releases newest first with undated ones before all.
    EXPECT_LT(text.indexOf(QStringLiteral("Alpha Original")), text.indexOf(QStringLiteral("beta Original")));
    EXPECT_LT(text.indexOf(QStringLiteral("beta Original")), text.indexOf(QStringLiteral("Charlie Original")));
    EXPECT_LT(text.indexOf(QStringLiteral("Undated LP")), text.indexOf(QStringLiteral("Dated EP")));
}

// The report adds money exactly, in decimal, as the screens do: lines and licensed fees of
// 0.10, 0.20 and 0.005 come to 0.305, "$0.31" (added exactly as the doubles that hold them,
// 0.30499999… showed "$0.30"), and amounts that cancel come to "$0.00", never "-$0.00".
TEST(CatalogReport, MoneyAddsUpExactly) {
    const struct {
        std::vector<double> amounts;
        double total;
        const char* notShown;
    } cases[] = {{{0.10, 0.20, 0.005}, 0.31, "$0.30"}, {{0.30, -0.10, -0.20}, 0.0, "-$0.00"}};
    const QString usd = QStringLiteral("USD");
    for (const auto& c : cases) {
        ListCatalog catalog;
        for (const double amount : c.amounts) {
            RoyaltyEntry line;
            line.source = QStringLiteral("Streaming");
            line.amount = amount;
            line.currency = usd;
            catalog.royaltyList.push_back(line);
            SyncDeal deal;
            // Licensed deals add into the sync fee total, which is why each total appears three
            // times.
            deal.stage = QStringLiteral("Licensed");
            deal.fee = amount;
            deal.currency = usd;
            catalog.dealList.push_back(deal);
        }
        const QString text = squeezed(pdftest::text(Reports::catalogReport(catalog, kContext), 0, Layout::physical));
        // The expected total is formatted with Fmt::money, so the check follows the app's money
        // format instead of a hard-coded one.
        const QString total = Fmt::money(c.total, usd);
        // The lifetime figure, the sync fees and the source's row.
        EXPECT_EQ(text.count(total), 3) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Streaming ") + total)) << text.toStdString();
        EXPECT_FALSE(text.contains(QString::fromUtf8(c.notShown))) << text.toStdString();
        // The locale's own minus sign is used, so the check holds under any default locale.
        EXPECT_FALSE(text.contains(QLocale().negativeSign() + total)) << text.toStdString();
    }
}

TEST(CatalogReport, TheSongsTableRepeatsItsHeaderOnEveryPage) {
    ListCatalog catalog;
    for (int i = 0; i < 150; ++i) {
        Song song;
        // Titles are zero-padded to three digits so they sort in the same order as their numbers.
        song.title = QStringLiteral("Song %1").arg(i, 3, 10, QLatin1Char('0'));
        catalog.songList.push_back(song);
    }
    const QStringList pages = squeezed(pdftest::text(Reports::catalogReport(catalog, kContext), 0, Layout::physical))
                                  .split(u'\f', Qt::SkipEmptyParts);
    // 150 rows need at least three pages.
    ASSERT_GE(pages.size(), 3);
    for (qsizetype page = 0; page < pages.size(); ++page)
        EXPECT_TRUE(pages[page].contains(QStringLiteral("Title Version BPM Key ISRC Splits Earned Health"))) << page;
}

}  // namespace
