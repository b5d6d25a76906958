// The "Royalties" screen: its empty state, figures and charts as the filters change, the
// ledger's selection, deletion and menus, the royalty line editor it opens, and the tally
// and ledger the section keeps between visits.
#include "ui/royalties/royalties_screen.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <random>
#include <set>

#include "app/core/app_state.h"
#include "app/core/song_selection.h"
#include "model/fmt.h"
#include "store/catalog_store.h"
#include "store/prefs.h"
#include "store/sample_data.h"
#include "store/store_edit.h"
#include "support/app_fixture.h"
#include "ui/inspector/records/inspector_tabs.h"
#include "ui/inspector/records/royalty_editor.h"
#include "ui/kit/buttons.h"
#include "ui/kit/display_views.h"
#include "ui/kit/fitting_text_delegate.h"
#include "ui/royalties/royalties_charts.h"
#include "ui/royalties/royalties_kept_tally.h"
#include "ui/royalties/royalties_ledger_model.h"
#include "ui/royalties/royalties_tally.h"

namespace {

class RoyaltiesScreenTest : public AppTest {
protected:
    // Pins the services' clock to now, so that the screen's periods and RoyaltyClock::current(now)
    // in the checks below start at the same instant. The record tabs are installed before any
    // screen is built.
    void SetUp() override {
        AppTest::SetUp();
        RecordTabsUI::install(app());
        services().setNow(now);
    }

    // An empty kept pointer is passed straight on to the screen. The size is set before show(),
    // and settle() runs so that layout-dependent checks see final geometry.
    std::unique_ptr<RoyaltiesScreen> open(std::shared_ptr<RoyaltiesKeptTally> kept = {}) {
        auto screen = std::make_unique<RoyaltiesScreen>(app(), nullptr, std::move(kept));
        screen->resize(1300, 900);
        screen->show();
        settle();
        return screen;
    }
    // Sends the pending layout requests, then runs one pass of the event loop; it does not wait on
    // a timer.
    static void settle() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
    // Lines a day apart, newest first in time, of the given sources in turn.
    std::vector<RoyaltyEntry> addLines(int count, const QStringList& sources = {"Streaming"},
                                       const QString& songId = {}) {
        // Amounts are 10, 11, 12 and so on. Each line ends i + 1 days before now and spans 30
        // days. Copies are taken after each save, because the tests find lines again by the ids
        // those copies carry.
        std::vector<RoyaltyEntry> lines;
        store().edit([&](StoreEdit& edit) {
            for (int i = 0; i < count; ++i) {
                RoyaltyEntry line;
                line.songId = songId;
                line.amount = 10 + i;
                line.source = sources[i % sources.size()];
                line.periodEnd = now.addingSeconds(-86400.0 * (i + 1));
                line.periodStart = line.periodEnd.addingSeconds(-86400.0 * 30);
                edit.save(line);
                lines.push_back(line);
            }
        });
        return lines;
    }
    QString addSong(const QString& title) {
        Song song;
        song.title = title;
        // With "Original Mix" as the version, the song's name reads as the title alone, for
        // example "Night Drive".
        song.version = "Original Mix";
        store().edit([&](StoreEdit& edit) { edit.save(song); });
        return song.id;
    }
    // The screen's figures, tiles and ledger rows equal those worked out afresh from the store.
    void expectFullRecompute(const RoyaltiesScreen& screen, const std::string& what) {
        // Compares the figures and the ledger first, then the line count text, then the texts the
        // four tiles show.
        expectFullRecompute(screen.figures(), screen.filter(), *screen.ledgerModel(), what);
        EXPECT_EQ(screen.ledgerCount()->text(), Fmt::count(qsizetype(screen.figures().lines.size()), "line", "lines"))
            << what;
        // The money the tiles show, to the cent (names of equal amounts may swap places).
        const RoyaltyFigures want = RoyaltyAnalysis::analyse(store(), screen.filter(), RoyaltyClock::current(now));
        const QString& currency = screen.filter().currency;
        const auto& tiles = screen.tiles();
        // Tile 0 shows the total and tile 1 the monthly average. The details of tiles 2 and 3 show
        // the top source's amount and the top song's amount, and are empty when that ranking is
        // empty.
        EXPECT_EQ(tiles[0]->value(), Fmt::money(want.total, currency)) << what;
        EXPECT_EQ(tiles[1]->value(), Fmt::money(want.monthlyAverage, currency)) << what;
        EXPECT_EQ(tiles[2]->detail(), want.sources.empty() ? QString() : Fmt::money(want.sources[0].amount, currency))
            << what;
        EXPECT_EQ(tiles[3]->detail(), want.songs.empty() ? QString() : Fmt::money(want.songs[0].amount, currency))
            << what;
    }
    // The same of figures and a ledger kept for `filter`: every amount the same to the bit.
    void expectFullRecompute(const RoyaltyFigures& got, const RoyaltyFilter& filter, const RoyaltyLedgerModel& ledger,
                             const std::string& what) {
        // A fresh analysis of the whole store with the same filter and clock is the reference that
        // every kept figure must equal.
        const RoyaltyFigures want = RoyaltyAnalysis::analyse(store(), filter, RoyaltyClock::current(now));
        // The line slots must match in the same order, not just as a set.
        EXPECT_EQ(got.lines, want.lines) << what;
        EXPECT_EQ(got.total, want.total) << what;
        EXPECT_EQ(got.monthlyAverage, want.monthlyAverage) << what;
        EXPECT_EQ(got.monthsWithIncome, want.monthsWithIncome) << what;
        EXPECT_EQ(got.songCount, want.songCount) << what;
        // Names are sorted along with their amounts, because sources of equal amounts may rank in
        // either order; this compares the sources as a set.
        const auto named = [](const std::vector<NamedAmount>& list) {
            std::vector<std::pair<QString, double>> out;
            for (const NamedAmount& item : list) out.emplace_back(item.name, item.amount);
            std::sort(out.begin(), out.end());
            return out;
        };
        EXPECT_EQ(named(got.sources), named(want.sources)) << what;
        // The same amounts ranked; names may swap places between songs of equal amounts.
        ASSERT_EQ(got.songs.size(), want.songs.size()) << what;
        // Only the amounts are compared rank by rank, so two songs with equal amounts may swap
        // names.
        for (size_t i = 0; i < got.songs.size(); ++i)
            EXPECT_EQ(got.songs[i].amount, want.songs[i].amount) << what << " rank " << i;
        // Months in order, and a month's sources in one order, as the chart stacks them.
        const auto cells = [](const std::vector<MonthSource>& series) {
            std::vector<std::tuple<double, QString, double>> out;
            for (const MonthSource& cell : series)
                out.emplace_back(cell.month.secondsSince1970, cell.source, cell.amount);
            return out;
        };
        EXPECT_EQ(cells(got.monthly), cells(want.monthly)) << what;
        expectCurrentLedger(ledger, filter, what);
    }
    // The ledger's rows, in order, are those worked out afresh from the store, and so are
    // the song column's texts.
    void expectCurrentLedger(const RoyaltiesScreen& screen, const std::string& what) {
        expectCurrentLedger(*screen.ledgerModel(), screen.filter(), what);
    }
    void expectCurrentLedger(const RoyaltyLedgerModel& ledger, const RoyaltyFilter& filter, const std::string& what) {
        RoyaltyTally full;
        // Builds a full tally and a new ledger model from scratch as the reference.
        full.rebuild(store(), filter, RoyaltyClock::current(now));
        RoyaltyLedgerModel fresh(store(), full);
        fresh.reload();
        const auto& keys = ledger.sortOrder();
        // Replays the sort keys from last to first, so that the primary key, first in sortOrder,
        // is applied last, just as a click sorts after the earlier ones.
        for (auto key = keys.rbegin(); key != keys.rend(); ++key) fresh.sort(key->column, key->order);
        EXPECT_EQ(ledger.rows(), fresh.rows()) << what;
        ASSERT_EQ(ledger.rowCount(), fresh.rowCount()) << what;
        // Song titles are compared as std::string so that a failure prints both texts.
        for (int row = 0; row < ledger.rowCount(); ++row)
            EXPECT_EQ(ledger.songTitle(row).toStdString(), fresh.songTitle(row).toStdString())
                << what << ", row " << row;
    }
    // Before the screen's next turn, as a paint may come: the ledger paints its rows, which
    // are already the store's present (the figures follow on the turn).
    void expectLedgerPaintableNow(RoyaltiesScreen& screen, const std::string& what) {
        // repaint() paints at once, before the flush. A ledger row that still pointed at a removed
        // or changed line would be read here, not after the screen's next turn.
        screen.ledger()->viewport()->repaint();
        expectCurrentLedger(screen, what + ", before the next turn");
    }
    static void selectRows(RoyaltiesScreen& screen, const std::vector<int>& rows) {
        QItemSelectionModel* selection = screen.ledger()->selectionModel();
        // Clears the selection first, so that only the given rows end up selected, each as a whole
        // row through its first column.
        selection->clearSelection();
        for (int row : rows)
            selection->select(screen.ledgerModel()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    static QStringList texts(QMenu* menu) {
        QStringList out;
        // Separators have empty text and are skipped, so the lists below hold only actions that
        // have words.
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) out << action->text();
        return out;
    }

    // Every line's dates are set relative to this fixed instant, and SetUp gives it to the
    // services as the current time.
    Date now{1'780'000'000};
};

TEST_F(RoyaltiesScreenTest, NoLinesShowsTheEmptyStateWithItsThreeActions) {
    auto screen = open();
    EXPECT_TRUE(screen->showsEmptyState());
    QStringList actions;
    for (QAbstractButton* button : screen->emptyState()->actionButtons()) actions << button->text();
    // The three actions are checked in order: import, add, and load sample data.
    EXPECT_EQ(actions, QStringList({"Import Statement CSV…", "Add Income", "Load Sample Data"}));
    QStringList menu = texts(screen->statementsMenu());
    EXPECT_EQ(menu, QStringList({"Import Statement CSV…", "Export Ledger CSV…"}));
    // The first line saved replaces the panel by the page.
    addLines(1);
    // flush() applies the pending store change. A single saved line is enough to replace the empty
    // state with the page.
    screen->flush();
    EXPECT_FALSE(screen->showsEmptyState());
}

// The tiles stand in one row while each has room for its title, figure and detail whole,
// else two by two; the charts stack in a narrow window.
TEST_F(RoyaltiesScreenTest, ANarrowWindowPutsTheTilesTwoByTwo) {
    auto screen = open();
    addLines(3);
    screen->flush();
    const auto& tiles = screen->tiles();
    int widest = 0;
    // The widest size hint among the four tiles decides the width at which they no longer fit in
    // one row.
    for (const StatTile* tile : tiles) widest = std::max(widest, tile->sizeHint().width());
    const auto resized = [&](int width) {
        screen->resize(width, 900);
        QCoreApplication::processEvents();
    };
    // At 2000 px the screen is not narrow, so the first and fourth tiles share a top edge in a
    // single row.
    resized(2000);
    ASSERT_FALSE(screen->narrow());
    EXPECT_EQ(tiles[0]->geometry().top(), tiles[3]->geometry().top());

    // At twice the widest tile plus 200 px the screen is narrow. Tiles 0 and 1 share a row, tile 2
    // starts under tile 0 at the same left edge, and no tile is squeezed below its hint.
    resized(2 * widest + 200);
    ASSERT_TRUE(screen->narrow());
    EXPECT_EQ(tiles[0]->geometry().top(), tiles[1]->geometry().top());
    EXPECT_GT(tiles[2]->geometry().top(), tiles[0]->geometry().bottom());
    EXPECT_EQ(tiles[2]->geometry().left(), tiles[0]->geometry().left());
    for (const StatTile* tile : tiles) EXPECT_GE(tile->width(), widest);
}

TEST_F(RoyaltiesScreenTest, LinesOutOfViewLeaveZerosDashesAndAnEmptyLedger) {
    addLines(3);
    auto screen = open();
    EXPECT_EQ(screen->ledgerModel()->rowCount(), 3);
    // No line is "Mechanical", so the view is empty while the store is not. The page stays, with
    // zeros, dashes, no tile-2 detail and an empty chart series.
    screen->sourcePicker()->setCurrentText("Mechanical");
    EXPECT_FALSE(screen->showsEmptyState());
    const auto& tiles = screen->tiles();
    EXPECT_EQ(tiles[0]->value(), Fmt::money(0, "USD"));
    // The total tile's detail names the period that is in force.
    EXPECT_EQ(tiles[0]->detail(), "Last 12 Months");
    EXPECT_EQ(tiles[1]->value(), Fmt::money(0, "USD"));
    EXPECT_EQ(tiles[1]->detail(), "0 months with income");
    EXPECT_EQ(tiles[2]->value(), "—");
    EXPECT_EQ(tiles[2]->detail(), "");
    EXPECT_EQ(tiles[3]->value(), "—");
    EXPECT_EQ(screen->ledgerCount()->text(), "0 lines");
    EXPECT_TRUE(screen->monthlyChart()->series().empty());
}

// One line in one month reads in the singular, as every count does.
TEST_F(RoyaltiesScreenTest, TheLedgerAndMonthCountsNameOneInTheSingular) {
    const struct {
        int lines;
        const char* ledger;
        const char* months;
    } cases[] = {{1, "1 line", "1 month with income"}, {2, "2 lines", "2 months with income"}};
    for (const auto& c : cases) {
        // Each case empties the store first, so that its line count alone decides the texts.
        std::vector<RoyaltyEntry> before;
        for (const RoyaltyEntry& line : store().royalties()) before.push_back(line);
        store().edit([&](StoreEdit& edit) {
            for (const RoyaltyEntry& line : before) edit.remove(line);
        });
        store().edit([&](StoreEdit& edit) {
            for (int i = 0; i < c.lines; ++i) {
                RoyaltyEntry line;
                line.amount = 10;
                line.source = "Streaming";
                // A second line falls 41 days back, 40 days after the first, so the two land in
                // different months and give "2 months with income".
                line.periodEnd = now.addingSeconds(-86400.0 * (1 + 40 * i));  // months apart
                line.periodStart = line.periodEnd.addingSeconds(-86400.0 * 30);
                edit.save(line);
            }
        });
        // A new screen per case reads the store as it stands, with no flush needed.
        auto screen = open();
        EXPECT_EQ(screen->ledgerCount()->text(), c.ledger);
        EXPECT_EQ(screen->tiles()[1]->detail(), c.months);
    }
}

// An amount as wide as a statement line can hold reads in its short form in a column too
// narrow for its digits (never cut: "$999,999,99…"), and whole once the column is wide.
// Each ledger heading stands on the side its column's cells do: the words on the left, the
// units and amounts on the right. Centred, the headings stood apart from every column.
TEST_F(RoyaltiesScreenTest, EachLedgerHeadingStandsOnTheSideOfItsColumnsCells) {
    store().edit([&](StoreEdit& edit) {
        RoyaltyEntry line;
        line.amount = 12.5;
        line.units = 40;
        line.source = "Streaming";
        line.payer = "The MLC";
        line.periodEnd = now.addingSeconds(-86400.0);
        line.periodStart = line.periodEnd.addingSeconds(-86400.0 * 30);
        edit.save(line);
    });
    auto screen = open();
    QAbstractItemModel* model = screen->ledger()->model();
    QHeaderView* header = screen->ledger()->horizontalHeader();
    ASSERT_EQ(model->rowCount(), 1);
    for (int column = 0; column < model->columnCount(); ++column) {
        // As the header paints it: the model's heading alignment, else the header's own.
        const QVariant given = model->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole);
        const Qt::Alignment heading = given.isValid() ? given.value<Qt::Alignment>() : header->defaultAlignment();
        const Qt::Alignment cells = model->index(0, column).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
        // Only the horizontal bits are compared; the vertical alignment may differ between a
        // heading and its cells.
        EXPECT_EQ(heading & Qt::AlignHorizontal_Mask, cells & Qt::AlignHorizontal_Mask)
            << model->headerData(column, Qt::Horizontal).toString().toStdString();
    }
}

TEST_F(RoyaltiesScreenTest, LedgerAmountsTooWideForTheirColumnReadInTheirShortForm) {
    const double amounts[] = {999'999'999'999.0, -1e12, 12.5};
    store().edit([&](StoreEdit& edit) {
        for (size_t i = 0; i < std::size(amounts); ++i) {
            RoyaltyEntry line;
            line.amount = amounts[i];
            line.source = "Streaming";
            line.periodEnd = now.addingSeconds(-86400.0 * double(i + 1));
            line.periodStart = line.periodEnd.addingSeconds(-86400.0 * 30);
            edit.save(line);
        }
    });
    auto screen = open();
    QTableView* ledger = screen->ledger();
    // The amount column must be drawn by a FittingTextDelegate, because the short form comes from
    // that delegate.
    auto* delegate = qobject_cast<FittingTextDelegate*>(ledger->itemDelegateForColumn(RoyaltyLedgerModel::amount));
    ASSERT_NE(delegate, nullptr);
    ASSERT_EQ(screen->ledgerModel()->rowCount(), int(std::size(amounts)));
    // Builds the same view option the table would paint the cell with, and asks the delegate which
    // text it would show at that width.
    const auto shown = [&](int row) {
        const QModelIndex index = screen->ledgerModel()->index(row, RoyaltyLedgerModel::amount);
        QStyleOptionViewItem option;
        option.initFrom(ledger->viewport());
        option.widget = ledger;
        option.rect = ledger->visualRect(index);
        const QString text = delegate->shownText(option, index);
        QFont bold = ledger->font();
        bold.setWeight(QFont::DemiBold);
        // The shown text must fit the cell's text width when measured at DemiBold, the weight
        // these amounts are drawn in.
        EXPECT_LE(QFontMetrics(bold).horizontalAdvance(text), FittingTextDelegate::textWidth(option))
            << text.toStdString();
        return text;
    };
    // Newest first: the amounts in the order saved.
    EXPECT_EQ(shown(0), "$1.0T");
    EXPECT_EQ(shown(1), "$-1.0T");
    EXPECT_EQ(shown(2), "$12.50");
    // At 400 px the full amounts fit, so the delegate shows money's long form.
    ledger->setColumnWidth(RoyaltyLedgerModel::amount, 400);
    EXPECT_EQ(shown(0), Fmt::money(amounts[0], "USD"));
    EXPECT_EQ(shown(1), Fmt::money(amounts[1], "USD"));
}

TEST_F(RoyaltiesScreenTest, TilesChartsAndLedgerFollowTheStoreAndTheCurrency) {
    const QString song = addSong("Night Drive");
    addLines(2, {"Streaming", "Sync"}, song);
    auto screen = open();
    const auto& tiles = screen->tiles();
    // Traced: the lines are 10 on Streaming and 11 on Sync, both on Night Drive. The total is 21,
    // the top source is Sync with 11, and the top song is Night Drive with 21. The song chart has
    // one bar.
    EXPECT_EQ(tiles[0]->value(), Fmt::money(21, "USD"));
    EXPECT_EQ(tiles[2]->value(), "Sync");
    EXPECT_EQ(tiles[3]->value(), "Night Drive");
    EXPECT_EQ(tiles[3]->detail(), Fmt::money(21, "USD"));
    EXPECT_EQ(screen->songChart()->bars().size(), 1u);
    // The latest period end comes first.
    EXPECT_EQ(screen->ledgerModel()->line(0).amount, 10);
    EXPECT_EQ(screen->ledgerModel()->songTitle(0), "Night Drive");

    RoyaltyEntry euro;
    euro.amount = 5;
    euro.currency = "EUR";
    euro.periodEnd = now;
    store().save(euro);
    screen->flush();
    // The EUR line is stored, but the reporting currency is still USD, so the total stays at 21.
    EXPECT_EQ(tiles[0]->value(), Fmt::money(21, "USD"));
    Prefs::setCurrency("EUR");
    screen->flush();
    // Once the preference becomes "EUR", only the EUR line counts. Its period ends at now, so it
    // leads the ledger, and it has no song.
    EXPECT_EQ(tiles[0]->value(), Fmt::money(5, "EUR"));
    EXPECT_EQ(screen->ledgerModel()->songTitle(0), "Unassigned");
}

TEST_F(RoyaltiesScreenTest, TheTopSongsChartGrowsWithTheRankingUpToTenSongs) {
    for (int n : {0, 3, 5, 10, 14}) {
        // The chart height is 98 for up to three songs, 20 + 26 × n from four to nine (for example
        // 150 for five), and 280 from ten songs on.
        EXPECT_EQ(topSongsHeight(size_t(n)), n <= 3 ? 98 : (n >= 10 ? 280 : 20 + 26 * n)) << n;
    }
    std::vector<QString> songs;
    for (int i = 0; i < 12; ++i) songs.push_back(addSong(QString("Song %1").arg(i)));
    store().edit([&](StoreEdit& edit) {
        for (int i = 0; i < 12; ++i) {
            RoyaltyEntry line;
            line.songId = songs[size_t(i)];
            // Song i earns 1 + i, so "Song 11" earns 12, the most. These lines are given no
            // source.
            line.amount = 1 + i;
            line.periodEnd = now;
            edit.save(line);
        }
    });
    auto screen = open();
    // Twelve songs are ranked, but the chart shows only the top ten, led by "Song 11".
    EXPECT_EQ(screen->songChart()->bars().size(), 10u);
    EXPECT_EQ(screen->songChart()->bars().front().name, "Song 11");
    // The expected height is 280 scaled by the UI zoom through zi.
    EXPECT_EQ(screen->songChart()->height(), UIState::shared().zi(280));
}

TEST_F(RoyaltiesScreenTest, SelectedRowsThatLeaveViewAreNeitherCountedNorDeleted) {
    addLines(4, {"Streaming", "Sync"});
    auto screen = open();
    selectRows(*screen, {0, 1, 2});  // two "Streaming" lines and one "Sync" line
    EXPECT_EQ(screen->deleteButton()->text(), "Delete 3");
    // Row 1 is a "Sync" line. After the filter switches to "Streaming" it is hidden but still
    // selected, and the count and the delete must both leave it out.
    const QString hidden = screen->ledgerModel()->lineId(1);
    screen->sourcePicker()->setCurrentText("Streaming");
    EXPECT_EQ(screen->selectedIds().size(), 2);
    EXPECT_EQ(screen->deleteButton()->text(), "Delete 2");

    // The confirmation counts only the 2 lines in view; answering yes removes those two and no
    // others.
    services().expectConfirm("Delete 2 income lines?", true);
    screen->deleteButton()->click();
    EXPECT_EQ(store().royalties().size(), 2u);
    const bool kept = std::any_of(store().royalties().begin(), store().royalties().end(),
                                  [&](const RoyaltyEntry& line) { return line.id == hidden; });
    EXPECT_TRUE(kept);
    screen->flush();
    // After the deletion, the selection is empty and the delete button is hidden.
    EXPECT_TRUE(screen->selectedIds().isEmpty());
    EXPECT_FALSE(screen->deleteButton()->isVisibleTo(screen.get()));
}

TEST_F(RoyaltiesScreenTest, TheDeleteKeyAsksInTheSingularAndCancellingKeepsTheLine) {
    addLines(2);
    auto screen = open();
    selectRows(*screen, {1});
    screen->ledger()->setFocus();
    // A single line takes the singular wording. Answering no leaves both lines stored.
    services().expectConfirm("Delete 1 income line?", false);
    QTest::keyClick(screen->ledger(), Qt::Key_Delete);
    EXPECT_EQ(store().royalties().size(), 2u);
}

TEST_F(RoyaltiesScreenTest, TheContextMenuOffersWhatTheRowsAllow) {
    const QString song = addSong("Night Drive");
    const auto lines = addLines(1, {"Streaming"}, song);
    const auto loose = addLines(1);
    auto screen = open();
    std::unique_ptr<QMenu> one(screen->contextMenu({lines[0].id}, nullptr));
    // "Open Song" appears only when exactly one line is chosen and that line has a song, and
    // "Edit…" only for a single line. Two lines leave "Delete…" alone.
    EXPECT_EQ(texts(one.get()), QStringList({"Edit…", "Open Song", "Delete…"}));
    std::unique_ptr<QMenu> noSong(screen->contextMenu({loose[0].id}, nullptr));
    EXPECT_EQ(texts(noSong.get()), QStringList({"Edit…", "Delete…"}));
    std::unique_ptr<QMenu> both(screen->contextMenu({lines[0].id, loose[0].id}, nullptr));
    EXPECT_EQ(texts(both.get()), QStringList({"Delete…"}));

    // Opening the song switches to the library section and makes that song the primary selection.
    one->actions()[1]->trigger();  // "Open Song"
    EXPECT_EQ(app().state().section(), AppSection::library);
    EXPECT_EQ(app().state().primarySongID(), song);
}

TEST_F(RoyaltiesScreenTest, AddIncomeOpensTheEditorOnALineForTheSelectedSong) {
    const QString song = addSong("Night Drive");
    addLines(1);
    auto screen = open();
    // The song selected in the app becomes the new line's song. The currency comes from the
    // current preference, the period ends at now, and it starts one calendar month earlier.
    app().selection().setIds({song});
    screen->addButton()->click();
    auto* editor = qobject_cast<RoyaltyEditor*>(screen->editor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->entry().songId, song);
    EXPECT_EQ(editor->entry().currency, "USD");
    EXPECT_EQ(editor->entry().periodEnd, now);
    EXPECT_EQ(Date::fromQDateTime(now.toQDateTime().addMonths(-1)), editor->entry().periodStart);
    EXPECT_EQ(store().royalties().size(), 1u);  // nothing stored until the editor saves
    editor->close();

    // With nothing selected, the new line has no song.
    app().selection().setIds({});
    screen->addButton()->click();
    editor = qobject_cast<RoyaltyEditor*>(screen->editor());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->entry().songId.isEmpty());
}

TEST_F(RoyaltiesScreenTest, TheLedgerSortsByTheLastClickedColumnThenTheOnesBefore) {
    // Newest first: a Sync 5, b Streaming 5, c Sync 7, d Streaming 7.
    const auto lines = addLines(4, {"Sync", "Streaming"});
    store().edit([&](StoreEdit& edit) {
        for (size_t i = 0; i < lines.size(); ++i) {
            RoyaltyEntry line = lines[i];
            // Sets the first two lines to 5 and the last two to 7, which gives the ties that show
            // the secondary keys at work.
            line.amount = i < 2 ? 5 : 7;
            edit.save(line);
        }
    });
    auto screen = open();
    const auto order = [&] {
        QStringList ids;
        for (int row = 0; row < screen->ledgerModel()->rowCount(); ++row) ids << screen->ledgerModel()->lineId(row);
        return ids;
    };
    const QString a = lines[0].id, b = lines[1].id, c = lines[2].id, d = lines[3].id;
    EXPECT_EQ(order(), QStringList({a, b, c, d}));
    screen->ledger()->sortByColumn(RoyaltyLedgerModel::source, Qt::AscendingOrder);
    // Traced: Streaming sorts before Sync, so b and d come before a and c, and each pair keeps its
    // newest-first order.
    EXPECT_EQ(order(), QStringList({b, d, a, c}));  // within a source, still newest first
    screen->ledger()->sortByColumn(RoyaltyLedgerModel::amount, Qt::DescendingOrder);
    // Traced: the 7s (c, d) come before the 5s, and within each amount the earlier source sort
    // puts Streaming first, giving d, c, b, a.
    EXPECT_EQ(order(), QStringList({d, c, b, a}));  // within an amount, by source
    screen->ledger()->sortByColumn(RoyaltyLedgerModel::source, Qt::DescendingOrder);
    // Traced: Sync comes before Streaming, and within each source the 7 comes before the 5, giving
    // c, a, d, b.
    EXPECT_EQ(order(), QStringList({c, a, d, b}));  // within a source, by amount
    using Key = RoyaltyLedgerModel::SortKey;
    // The order holds each column once, the latest click first. "source" moved to the front rather
    // than appearing twice, and the starting key, newest first, stays last.
    EXPECT_EQ(screen->ledgerModel()->sortOrder(),
              (std::vector<Key>{{RoyaltyLedgerModel::source, Qt::DescendingOrder},
                                {RoyaltyLedgerModel::amount, Qt::DescendingOrder},
                                {RoyaltyLedgerModel::periodEnd, Qt::DescendingOrder}}));
}

// After each change the screen has followed line by line, its figures and ledger are those
// worked out afresh from every line.
TEST_F(RoyaltiesScreenTest, LineByLineUpdatesEqualAFullRecompute) {
    const QString night = addSong("Night Drive");
    const QString dawn = addSong("Dawn");
    std::vector<RoyaltyEntry> lines = addLines(6, {"Streaming", "Sync", "Mechanical"}, night);
    for (const RoyaltyEntry& line : addLines(4, {"Sync", "PRO Performance"}, dawn)) lines.push_back(line);
    for (const RoyaltyEntry& line : addLines(3, {"Other"})) lines.push_back(line);
    // The sixth line, index 5, is moved 800 days back, outside the default "Last 12 Months", so
    // that a later step can bring it into view.
    RoyaltyEntry old = lines[5];
    old.periodEnd = now.addingSeconds(-86400.0 * 800);  // outside the last 12 months
    store().save(old);
    auto screen = open();
    // A non-default sort and a selection are set so that row-level updates must keep both.
    screen->ledger()->sortByColumn(RoyaltyLedgerModel::source, Qt::AscendingOrder);
    selectRows(*screen, {0, 1});
    const QStringList selected = screen->selectedIds();
    // Any model reset would mean that a change was taken by reloading everything instead of row by
    // row; the test expects none.
    QSignalSpy resets(screen->ledgerModel(), &QAbstractItemModel::modelReset);

    // Saves a changed copy and keeps the local list current, so later steps change the line as it
    // now stands.
    const auto edited = [&](int i, const std::function<void(RoyaltyEntry&)>& change) {
        RoyaltyEntry line = lines[size_t(i)];
        change(line);
        store().save(line);
        lines[size_t(i)] = line;
    };
    const auto removed = [&](int i) { store().remove(lines[size_t(i)]); };
    const std::vector<std::pair<const char*, std::function<void()>>> steps{
        {"amount changed", [&] { edited(0, [](RoyaltyEntry& l) { l.amount = 999; }); }},
        {"out of the period", [&] { edited(1, [&](RoyaltyEntry& l) { l.periodEnd = old.periodEnd; }); }},
        {"back into it", [&] { edited(5, [&](RoyaltyEntry& l) { l.periodEnd = now; }); }},
        {"to another song", [&] { edited(2, [&](RoyaltyEntry& l) { l.songId = dawn; }); }},
        {"to no song", [&] { edited(3, [](RoyaltyEntry& l) { l.songId.clear(); }); }},
        {"a line without a song", [&] { edited(11, [](RoyaltyEntry& l) { l.source = "Sync"; }); }},
        {"another currency", [&] { edited(7, [](RoyaltyEntry& l) { l.currency = "EUR"; }); }},
        {"appended", [&] { lines.push_back(addLines(1, {"Streaming"}, night)[0]); }},
        {"removed", [&] { removed(4); }},
        {"two removed and one saved in one turn",
         [&] {
             // Three changes are made before the screen's next turn, so they arrive together.
             removed(6);
             removed(9);
             edited(8, [](RoyaltyEntry& l) { l.amount = -3; });
         }},
    };
    // Each step is checked twice: right away, as a paint could come, and again after the flush.
    for (const auto& [what, step] : steps) {
        step();
        expectLedgerPaintableNow(*screen, what);
        screen->flush();
        expectFullRecompute(*screen, what);
    }
    EXPECT_EQ(resets.count(), 0);
    // The selected rows still in view stayed selected through it all.
    QStringList stillThere;
    // The ids still expected to be selected are those still stored in USD, that is, still in view.
    for (const QString& id : selected)
        if (std::any_of(store().royalties().begin(), store().royalties().end(),
                        [&](const RoyaltyEntry& line) { return line.id == id && line.currency == "USD"; }))
            stillThere << id;
    const QStringList kept = screen->selectedIds();
    EXPECT_FALSE(kept.isEmpty());
    EXPECT_EQ(QSet<QString>(kept.begin(), kept.end()), QSet<QString>(stillThere.begin(), stillThere.end()));
}

// Songs change the song column (followed at once) and the ranking (on the next turn); lines
// that go with them, or in the same turn, leave the ledger at once.
TEST_F(RoyaltiesScreenTest, LinesGoneWithSongChangesLeaveTheLedgerAtOnce) {
    const QString night = addSong("Night Drive");
    const QString dawn = addSong("Dawn");
    const std::vector<RoyaltyEntry> lines = addLines(5, {"Streaming", "Sync"}, night);
    addLines(3, {"Sync"}, dawn);
    auto screen = open();
    // Sorting by song makes a rename move rows, not only change their text.
    screen->ledger()->sortByColumn(RoyaltyLedgerModel::song, Qt::AscendingOrder);
    const std::vector<std::pair<const char*, std::function<void()>>> steps{
        {"a song renamed, then one of its lines removed",
         [&] {
             Song song = *store().song(night);
             song.title = "Morning Drive";
             store().save(song);
             // The removal follows the rename in the same turn, so the ledger has to handle both
             // together.
             store().remove(lines[0]);
         }},
        {"a song deleted with its lines", [&] { store().deleteSongs({dawn}); }},
    };
    for (const auto& [what, step] : steps) {
        step();
        expectLedgerPaintableNow(*screen, what);
        screen->flush();
        expectFullRecompute(*screen, what);
    }
    // Traced: Dawn's three lines went with the song and one of Night Drive's five was removed,
    // leaving 4 rows, all titled "Morning Drive".
    ASSERT_EQ(screen->ledgerModel()->rowCount(), 4);
    EXPECT_EQ(screen->ledgerModel()->songTitle(0), "Morning Drive");
}

TEST_F(RoyaltiesScreenTest, FilterChangesEqualAFullRecompute) {
    const QString night = addSong("Night Drive");
    const QString dawn = addSong("Dawn");
    addLines(8, {"Streaming", "Sync", "Mechanical"}, night);
    addLines(5, {"Sync", "PRO Performance"}, dawn);
    addLines(3, {"Other"});
    // One line is moved 500 days back, so it shows in "Last 24 Months" and "All Time" but not in
    // "Last 12 Months".
    RoyaltyEntry old = store().royalties()[0];
    old.periodEnd = now.addingSeconds(-86400.0 * 500);  // in the last 24 months only
    store().save(old);
    auto screen = open();
    // Each step from the one before: a search that grows, shrinks, changes, goes; periods
    // and sources back and forth.
    const std::vector<std::pair<const char*, std::function<void()>>> steps{
        {"search d", [&] { app().state().setSearch("d"); }},
        {"search da", [&] { app().state().setSearch("Da"); }},
        {"search dawn", [&] { app().state().setSearch("dawn"); }},
        {"search d again", [&] { app().state().setSearch("d"); }},
        {"search sync", [&] { app().state().setSearch("sync"); }},
        {"search with a space", [&] { app().state().setSearch("sync night"); }},
        {"no search", [&] { app().state().setSearch({}); }},
        {"last 24 months", [&] { screen->periodPicker()->setCurrentText("Last 24 Months"); }},
        {"one source", [&] { screen->sourcePicker()->setCurrentText("Sync"); }},
        {"a source without lines", [&] { screen->sourcePicker()->setCurrentText("SoundExchange"); }},
        {"all time, all sources",
         [&] {
             screen->periodPicker()->setCurrentText("All Time");
             screen->sourcePicker()->setCurrentText("All Sources");
         }},
        {"this year with a search",
         [&] {
             screen->periodPicker()->setCurrentText("This Year");
             app().state().setSearch("night");
         }},
    };
    for (const auto& [what, step] : steps) {
        step();
        expectFullRecompute(*screen, what);
    }
    // Clears the search, which is kept in the app state and not in the screen.
    app().state().setSearch({});
}

TEST_F(RoyaltiesScreenTest, RandomStoreChangesEqualAFullRecomputeWithoutAReset) {
    struct Case {
        const char* what;
        QString period, source, search;
        RoyaltyLedgerModel::Column sortedBy;
    };
    const std::vector<Case> cases{
        {"everything shown", "All Time", "All Sources", "", RoyaltyLedgerModel::periodEnd},
        {"one source, by amount", "Last 12 Months", "Sync", "", RoyaltyLedgerModel::amount},
        {"a search, by song", "Last 24 Months", "All Sources", "dawn", RoyaltyLedgerModel::song},
        {"this year, by payer", "This Year", "All Sources", "", RoyaltyLedgerModel::payer},
    };
    const QStringList sources{"Streaming", "Sync", "Mechanical", "PRO Performance"};
    const QStringList payers{"ASCAP", "The MLC", "Distributor"};
    const QStringList songs{addSong("Night Drive"), addSong("Dawn"), addSong("Harbour"), QString()};
    for (const Case& c : cases) {
        // Each case starts from an empty store.
        const std::vector<RoyaltyEntry> before = store().royalties().toVector();
        store().edit([&](StoreEdit& edit) {
            for (const RoyaltyEntry& line : before) edit.remove(line);
        });
        // The generator is re-seeded with 7 for each case, so every case gets the same sequence of
        // random changes.
        std::mt19937 random(7);
        const auto pick = [&](int n) { return int(random() % unsigned(n)); };
        const auto randomise = [&](RoyaltyEntry& line) {
            // Amounts run from −20.00 to 179.99 in whole cents, and about one line in eight is in
            // EUR, which takes it out of a USD view.
            line.amount = pick(20000) / 100.0 - 20;
            line.songId = songs[pick(songs.size())];
            line.source = sources[pick(sources.size())];
            line.payer = payers[pick(payers.size())];
            line.currency = pick(8) == 0 ? "EUR" : "USD";
            line.periodEnd = now.addingSeconds(-86400.0 * pick(900));
        };
        std::vector<RoyaltyEntry> lines(40);
        store().edit([&](StoreEdit& edit) {
            for (RoyaltyEntry& line : lines) {
                randomise(line);
                edit.save(line);
            }
        });
        auto screen = open();
        screen->periodPicker()->setCurrentText(c.period);
        screen->sourcePicker()->setCurrentText(c.source);
        app().state().setSearch(c.search);
        screen->ledger()->sortByColumn(c.sortedBy, Qt::AscendingOrder);
        // Checks that the picker accepted the source text; a text it does not offer would leave
        // the filter at its old value.
        ASSERT_EQ(screen->filter().source, c.source);
        // The spy is set up after the filter and sort changes, so any reset they cause is not
        // counted.
        QSignalSpy resets(screen->ledgerModel(), &QAbstractItemModel::modelReset);

        // One change of a random line: edited, added or removed.
        const auto change = [&](StoreEdit& edit) {
            // When there are no lines, only an addition is possible. Otherwise the choice is add
            // (0), remove (1), or re-randomise an existing line (2 or 3).
            const int what = pick(lines.empty() ? 1 : 4);
            if (what == 0) {
                lines.emplace_back();
                randomise(lines.back());
                edit.save(lines.back());
            } else if (what == 1) {
                const auto at = lines.begin() + pick(int(lines.size()));
                edit.remove(*at);
                lines.erase(at);
            } else {
                RoyaltyEntry& line = lines[size_t(pick(int(lines.size())))];
                randomise(line);
                edit.save(line);
            }
        };
        for (int step = 0; step < 60; ++step) {
            // One change, several in one operation, or several operations before the screen looks.
            const int turns = pick(3) == 0 ? 1 + pick(3) : 1;
            for (int turn = 0; turn < turns; ++turn)
                store().edit([&](StoreEdit& edit) {
                    for (int n = pick(3) == 0 ? 1 + pick(4) : 1; n > 0; --n) change(edit);
                });
            const std::string what = std::string(c.what) + ", step " + std::to_string(step);
            expectLedgerPaintableNow(*screen, what);
            screen->flush();
            expectFullRecompute(*screen, what);
            // Stops at the first failure, so that one divergence does not flood the log with the
            // same error at every later step.
            if (HasFailure()) return;
        }
        EXPECT_EQ(resets.count(), 0) << c.what;
        app().state().setSearch({});
    }
}

// The section keeps its tally and ledger between visits: a screen shown again starts as a
// new screen does (the first period, source and order) with the lines followed meanwhile,
// and after a screen that left them so, reads nothing again. A catalogue replaced meanwhile
// lets go of them, to be read when the section next shows.
TEST_F(RoyaltiesScreenTest, AScreenShownAgainHasTheKeptTallyFollowedMeanwhile) {
    const QString night = addSong("Night Drive");
    const QString dawn = addSong("Dawn");
    std::vector<RoyaltyEntry> lines = addLines(6, {"Streaming", "Sync"}, night);
    for (const RoyaltyEntry& line : addLines(4, {"Sync", "Mechanical"}, dawn)) lines.push_back(line);
    // The kept tally outlives the screens; each screen opened with it shares the same tally and
    // ledger.
    auto kept = std::make_shared<RoyaltiesKeptTally>(app());
    {
        // This screen leaves a period, source, sort and selection that differ from the defaults,
        // and is destroyed when the block ends.
        auto first = open(kept);
        first->periodPicker()->setCurrentText("All Time");
        first->sourcePicker()->setCurrentText("Sync");
        first->ledger()->sortByColumn(RoyaltyLedgerModel::amount, Qt::AscendingOrder);
        selectRows(*first, {0});
    }
    // While no screen shows them: a line saved, one added, one removed, a song renamed and
    // one deleted with its lines, each followed row by row.
    QSignalSpy resets(&kept->ledger(), &QAbstractItemModel::modelReset);
    RoyaltyEntry saved = lines[1];
    saved.amount = 500;
    store().save(saved);
    addLines(1, {"Sync"}, night);
    store().remove(lines[2]);
    Song renamed = *store().song(night);
    renamed.title = "Morning Drive";
    store().save(renamed);
    store().deleteSongs({dawn});
    EXPECT_EQ(resets.count(), 0);
    // kept() stays true: the changes were followed row by row without a screen, and nothing was
    // dropped.
    EXPECT_TRUE(kept->kept());
    {
        auto second = open(kept);
        // A screen shown again goes back to the defaults: "Last 12 Months", "All Sources", newest
        // first, and no selection.
        EXPECT_EQ(second->filter().period, "Last 12 Months");
        EXPECT_EQ(second->filter().source, "All Sources");
        EXPECT_EQ(second->ledgerModel()->sortOrder(),
                  (std::vector<RoyaltyLedgerModel::SortKey>{{RoyaltyLedgerModel::periodEnd, Qt::DescendingOrder}}));
        EXPECT_TRUE(second->selectedIds().isEmpty());
        expectFullRecompute(*second, "shown again");
        ASSERT_GT(second->ledgerModel()->rowCount(), 0);
        EXPECT_EQ(second->ledgerModel()->songTitle(0), "Morning Drive");
        EXPECT_EQ(second->tiles()[3]->value(), "Morning Drive");
    }
    // The screen before left the first filter and order: the next one reads nothing again.
    QSignalSpy reread(&kept->ledger(), &QAbstractItemModel::modelReset);
    QSignalSpy reordered(&kept->ledger(), &QAbstractItemModel::layoutChanged);
    {
        auto third = open(kept);
        // The second screen left the default filter and order, so opening the third neither
        // rereads nor reorders the ledger.
        EXPECT_EQ(reread.count(), 0);
        EXPECT_EQ(reordered.count(), 0);
        expectFullRecompute(*third, "shown a third time");
    }
    // The catalogue replaced by the sample one meanwhile.
    store().bundles().insert(SampleData::build(now));
    EXPECT_FALSE(kept->kept());
    EXPECT_EQ(kept->tally().keyCount(), 0);
    EXPECT_EQ(kept->ledger().rowCount(), 0);
    {
        auto fourth = open(kept);
        // Opening a screen reads the replaced catalogue afresh, and the tally is kept again.
        EXPECT_TRUE(kept->kept());
        expectFullRecompute(*fourth, "shown after the catalogue was replaced");
        EXPECT_GT(fourth->ledgerModel()->rowCount(), 0);
    }

    // The section's screens share the tally the first one read.
    RoyaltiesUI::install(app());
    std::unique_ptr<QWidget> one(app().screens().make(app(), AppSection::royalties, nullptr));
    std::unique_ptr<QWidget> two(app().screens().make(app(), AppSection::royalties, nullptr));
    // Two screens made for the section by the screen factory use the very same ledger model.
    EXPECT_EQ(qobject_cast<RoyaltiesScreen*>(one.get())->ledgerModel(),
              qobject_cast<RoyaltiesScreen*>(two.get())->ledgerModel());
}

// Random changes of lines and songs, with a screen shown and with none (after screens that
// left various filters and orders): the kept figures and ledger equal a full recompute after
// each, and no change was taken as a reset.
TEST_F(RoyaltiesScreenTest, TheKeptTallyFollowsRandomChangesOfLinesAndSongsShownOrNot) {
    struct Look {
        QString period, source, search;
        RoyaltyLedgerModel::Column sortedBy;
    };
    const std::vector<Look> looks{
        {"All Time", "All Sources", "", RoyaltyLedgerModel::periodEnd},
        {"Last 12 Months", "Sync", "", RoyaltyLedgerModel::amount},
        {"Last 24 Months", "All Sources", "dawn", RoyaltyLedgerModel::song},
        {"All Time", "All Sources", "night", RoyaltyLedgerModel::payer},
        {"This Year", "Streaming", "", RoyaltyLedgerModel::song},
    };
    const QStringList titles{"Dawn Chorus", "Night", "Harbour", "Dawn", "Night Drive", ""};
    const QStringList sources{"Streaming", "Sync", "Mechanical"};
    // Four songs are stored. One id belongs to no song, for lines that name a song not yet there,
    // and the empty id stands for no song.
    QStringList songs{addSong("Night Drive"),           addSong("Dawn"), addSong("Harbour"), addSong("Dawn Patrol"),
                      RecordId::generate().toQString(), QString()};
    std::mt19937 random(23);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const auto randomise = [&](RoyaltyEntry& line) {
        line.amount = pick(20000) / 100.0 - 20;
        line.songId = songs[pick(int(songs.size()))];
        line.source = sources[pick(int(sources.size()))];
        line.payer = pick(2) == 0 ? "ASCAP" : "The MLC";
        line.currency = pick(8) == 0 ? "EUR" : "USD";
        line.periodEnd = now.addingSeconds(-86400.0 * pick(900));
    };
    store().edit([&](StoreEdit& edit) {
        for (int i = 0; i < 40; ++i) {
            RoyaltyEntry line;
            randomise(line);
            edit.save(line);
        }
    });
    // One change of a random line or song, as one operation.
    const auto change = [&]() -> std::string {
        // Snapshots are taken before the change, so a pick is made from the lines and songs as
        // they stood.
        const std::vector<RoyaltyEntry> lines = store().royalties().toVector();
        const std::vector<Song> stored = store().songs().toVector();
        switch (pick(6)) {
            case 0: {
                RoyaltyEntry line;
                randomise(line);
                store().save(line);
                return "a line added";
            }
            case 1:
                if (lines.empty()) return "nothing";
                store().remove(lines[size_t(pick(int(lines.size())))]);
                return "a line removed";
            case 2:
                if (stored.empty()) return "nothing";
                {
                    Song song = stored[size_t(pick(int(stored.size())))];
                    song.title = titles[pick(int(titles.size()))];
                    store().save(song);
                }
                return "a song renamed";
            case 3:
                // Deletes only when at least two songs exist, and only one time in three, so songs
                // are not used up early in the run.
                if (stored.size() < 2 || pick(3) != 0) return "nothing";
                store().deleteSongs({stored[size_t(pick(int(stored.size())))].id});
                return "a song deleted with its lines";
            case 4:
                // Gives a song to the first non-empty id that has none: the unstored id, or a song
                // deleted earlier. Lines that already named it then gain a title.
                for (const QString& id : songs)
                    if (!id.isEmpty() && !store().song(id)) {
                        Song song;
                        song.id = id;
                        song.title = titles[pick(int(titles.size()))];
                        store().edit([&](StoreEdit& edit) { edit.save(song); });
                        return "a song added for lines that named it";
                    }
                return "nothing";
            default:
                if (lines.empty()) return "nothing";
                {
                    RoyaltyEntry line = lines[size_t(pick(int(lines.size())))];
                    randomise(line);
                    store().save(line);
                }
                return "a line saved";
        }
    };
    std::set<std::string> made;
    // Records each kind of change made, for the check at the end that all six kinds occurred.
    const auto changed = [&] {
        std::string what = change();
        made.insert(what);
        return what;
    };
    auto kept = std::make_shared<RoyaltiesKeptTally>(app());
    QSignalSpy resets(&kept->ledger(), &QAbstractItemModel::modelReset);
    // Only resets that happen during a change count here. Resets from the filter or sort set at
    // each visit's start are left out.
    int resetsMeanwhile = 0;  // while changes were followed
    for (int visit = 0; visit < 12; ++visit) {
        const Look& look = looks[size_t(pick(int(looks.size())))];
        const std::string visiting = "visit " + std::to_string(visit);
        {
            auto screen = open(kept);
            expectFullRecompute(*screen, visiting + ", shown");
            // The look is set after the first check, so each visit begins from the defaults and
            // each later hidden phase starts from a different filter and order.
            screen->periodPicker()->setCurrentText(look.period);
            screen->sourcePicker()->setCurrentText(look.source);
            app().state().setSearch(look.search);
            screen->ledger()->sortByColumn(look.sortedBy, Qt::AscendingOrder);
            for (int step = 0; step < 5; ++step) {
                const int before = resets.count();
                const std::string what = visiting + ", shown, step " + std::to_string(step) + ": " + changed();
                resetsMeanwhile += resets.count() - before;
                expectLedgerPaintableNow(*screen, what);
                screen->flush();
                expectFullRecompute(*screen, what);
                if (HasFailure()) return;
            }
        }
        for (int step = 0; step < 5; ++step) {
            const int before = resets.count();
            const std::string what = visiting + ", hidden, step " + std::to_string(step) + ": " + changed();
            resetsMeanwhile += resets.count() - before;
            // The tally must stay kept through every change made while no screen shows it.
            ASSERT_TRUE(kept->kept()) << what;
            // Without a screen, the tally is checked against its own filter, which is the one the
            // last screen left.
            expectFullRecompute(kept->tally().figures(), kept->tally().filter(), kept->ledger(), what);
            if (HasFailure()) return;
        }
    }
    EXPECT_EQ(resetsMeanwhile, 0);
    // Every kind of change was met on the way.
    made.erase("nothing");
    // With seed 23, all six kinds of change (add, remove, save, rename, delete, song added)
    // occurred at least once.
    EXPECT_EQ(made.size(), 6u);
    app().state().setSearch({});
}

// A cent of one song and half a cent of another in the same month and source; the cent
// taken away while the screen shows the kept tally, and while no screen does: the total is
// the half cent's, "$0.01" as a fresh tally shows it, not a residue that reads "$0.00".
TEST_F(RoyaltiesScreenTest, ALineTakenAwayLeavesNoResidueInTheKeptTotal) {
    const QString night = addSong("Night Drive");
    const QString dawn = addSong("Dawn");
    const auto line = [&](const QString& songId, double amount) {
        RoyaltyEntry entry;
        entry.songId = songId;
        entry.amount = amount;
        entry.source = "Streaming";
        entry.periodEnd = now.addingSeconds(-86400.0);
        return entry;
    };
    for (const bool shown : {true, false}) {
        const std::string what = shown ? "shown" : "hidden";
        const RoyaltyEntry cent = line(night, 0.01), halfCent = line(dawn, 0.005);
        store().edit([&](StoreEdit& edit) {
            edit.save(cent);
            edit.save(halfCent);
        });
        // A new kept tally for each round, so the hidden round does not start from the shown
        // round's state.
        auto kept = std::make_shared<RoyaltiesKeptTally>(app());
        auto screen = open(kept);
        expectFullRecompute(*screen, what + ", both lines");
        // In the hidden round, the screen is destroyed before the removal and a new one opened
        // after, so the kept tally alone must follow it.
        if (!shown) screen.reset();
        store().remove(cent);
        if (!shown) screen = open(kept);
        screen->flush();
        // The total, the top source's detail and the top song's detail all show Dawn's half cent
        // as "$0.01".
        EXPECT_EQ(screen->tiles()[0]->value(), "$0.01") << what;
        EXPECT_EQ(screen->tiles()[2]->detail(), "$0.01") << what;
        EXPECT_EQ(screen->tiles()[3]->detail(), "$0.01") << what;
        expectFullRecompute(*screen, what);
        // The half cent is removed too, leaving the store empty for the next round.
        store().remove(halfCent);
    }
}

// The monthly chart scales its axis to the amounts, small or large: lines of a cent and half a
// cent once drew flat bars on an axis of a dollar, their labels on top of each other
// ("$0.0$"). At zoom 1 and 2, the labels differ and none overlaps another, and the tallest
// month reaches most of the way up the plot.
TEST_F(RoyaltiesScreenTest, TheMonthlyChartScalesToTheAmountsAndKeepsItsLabelsApart) {
    // The two instants are 3,000,000 seconds, about 35 days, apart, so they always fall in
    // different months.
    const Date march{1'772'000'000}, april{1'775'000'000};
    const struct {
        const char* what;
        std::vector<MonthSource> series;
    } cases[] = {
        {"a cent and half a cent", {{march, "Streaming", 0.01}, {april, "Streaming", 0.005}}},
        {"both in one month", {{march, "Streaming", 0.01}, {march, "Sync", 0.005}}},
        {"a refund of a cent", {{march, "Streaming", 0.02}, {april, "Streaming", -0.01}}},
        {"millions", {{march, "Streaming", 1.2e6}, {april, "Sync", 2.6e6}}},
    };
    for (const double zoom : {1.0, 2.0}) {
        app().ui().setZoom(zoom);
        for (const auto& c : cases) {
            const std::string what = std::string(c.what) + " at zoom " + std::to_string(zoom);
            MonthlySourceChart chart;
            // The width is scaled by the zoom, so the plot has the same room in logical pixels at
            // zoom 1 and 2.
            chart.resize(int(600 * zoom), chart.sizeHint().height());
            chart.setSeries(c.series, "USD");
            const MonthlySourceChart::Layout layout = chart.layout();
            const std::vector<QString>& labels = layout.axis.labels;
            ASSERT_GE(labels.size(), 2u) << what;
            EXPECT_EQ(std::set<QString>(labels.begin(), labels.end()).size(), labels.size()) << what;
            // Neighbouring axis labels must not overlap.
            for (size_t i = 1; i < layout.markLabels.size(); ++i)
                EXPECT_FALSE(layout.markLabels[i].intersects(layout.markLabels[i - 1])) << what << ", label " << i;
            const auto zero = std::find(layout.axis.marks.begin(), layout.axis.marks.end(), 0.0);
            ASSERT_NE(zero, layout.axis.marks.end()) << what;
            // Zero must be a mark. The centre of its label gives the y of the zero line that bars
            // grow from.
            const double zeroY = layout.markLabels[size_t(zero - layout.axis.marks.begin())].center().y();
            double reach = 0;  // the farthest a month's stack goes from zero
            for (const QRectF& segment : layout.segments) {
                // Every segment must lie inside the plot, with half a pixel of slack for edges
                // that fall between pixels.
                EXPECT_TRUE(layout.plot.adjusted(-0.5, -0.5, 0.5, 0.5).contains(segment)) << what;
                reach = std::max({reach, zeroY - segment.top(), segment.bottom() - zeroY});
            }
            // The month that reaches farthest from zero, up or down, must span at least 40% of the
            // plot's height, so bars are not drawn flat on an axis too tall for them.
            EXPECT_GE(reach, layout.plot.height() * 0.4) << what;
        }
    }
    app().ui().setZoom(1.0);
}

// A row selected by a click brings up "Delete 1" beside the ledger's title; the table stays
// where it was under the pointer, and so it does as the selection is cleared again.
TEST_F(RoyaltiesScreenTest, SelectingALedgerRowLeavesTheTableWhereItIs) {
    addLines(3);
    auto screen = open();
    QTableView* table = screen->ledger();
    const auto place = [&] {
        settle();
        // The table's rectangle in the screen's coordinates: its top-left corner mapped into the
        // screen, with its size.
        return QRect(table->mapTo(screen.get(), QPoint(0, 0)), table->size());
    };
    const QRect before = place();
    ASSERT_FALSE(screen->deleteButton()->isVisible());
    const QRect row = table->visualRect(screen->ledgerModel()->index(1, 0));
    // A plain click selects row 1 alone, which brings up the delete button.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(screen->deleteButton()->text(), "Delete 1");
    EXPECT_TRUE(screen->deleteButton()->isVisible());
    EXPECT_EQ(place(), before);
    EXPECT_EQ(table->indexAt(row.center()).row(), 1);  // the row is still under the pointer
    // A Ctrl-click on the selected row deselects it, so the button hides again.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier, row.center());
    EXPECT_FALSE(screen->deleteButton()->isVisible());
    EXPECT_EQ(place(), before);
}

TEST_F(RoyaltiesScreenTest, ActivatingARowEditsItsLine) {
    const auto lines = addLines(2);
    auto screen = open();
    // Emitting activated() directly stands in for a double-click or Enter on row 1. The editor
    // must open on that row's line.
    emit screen->ledger()->activated(screen->ledgerModel()->index(1, 0));
    auto* editor = qobject_cast<RoyaltyEditor*>(screen->editor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->entry().id, lines[1].id);
}

}  // namespace
