// What the sync board computes from the deals: the media menu and the search, the columns'
// order, the fee sums in the reporting currency and the win rate.
#include "ui/sync/sync_board_model.h"

#include <gtest/gtest.h>

#include "model/fmt.h"
#include "store/catalog_store.h"
#include "store/store_edit.h"
#include "support/app_fixture.h"
#include "ui/sync/sync_cards.h"

namespace {

// Each test starts from the empty store that AppTest provides, so the deals it adds are the only
// ones the board sees.
class SyncBoardModelTest : public AppTest {
protected:
    // Builds a deal that is not saved yet; `add` saves a batch in one store edit, which keeps the
    // store order the order of the vector.
    SyncDeal deal(const QString& stage, double fee = 0, const QString& currency = "USD") {
        SyncDeal d;
        d.stage = stage;
        d.fee = fee;
        d.currency = currency;
        d.updatedAt = Date{1000};
        return d;
    }
    void add(const std::vector<SyncDeal>& deals) {
        store().edit([&](StoreEdit& edit) {
            for (const SyncDeal& d : deals) edit.save(d);
        });
    }
    // Returns positions in `store().syncDeals()`, not ids, as the column test reads them back; the
    // filter is built as {media, search}, and the default media shows every media type.
    std::vector<qsizetype> board(const QString& search = {}, const QString& media = SyncBoard::allMedia) {
        return SyncBoard::deals(store(), {media, search});
    }
};

TEST_F(SyncBoardModelTest, MediaMenuAndSearchOverTheListedFieldsAndTheSongTitle) {
    Song song;
    song.title = "Neon Skyline";
    store().save(song);
    SyncDeal film = deal("Pitched");
    film.mediaType = "Film";
    film.licensee = "Northlight Pictures";
    film.usage = "opening credits";
    film.notes = "call back in May";
    SyncDeal tv = deal("Quoted");
    tv.project = "Night Shift S2";
    tv.territory = "Europe";
    tv.songId = song.id;
    add({film, tv});

    EXPECT_EQ(board().size(), 2u);
    EXPECT_EQ(board({}, "TV").size(), 1u);
    EXPECT_EQ(board({}, "tv").size(), 0u);  // the media type matches exactly
    struct Case {
        QString search;
        size_t found;
    } cases[] = {{"WORLDWIDE", 1},      {"neon sky", 1}, {"opening", 0}, {"may", 0},
                 {"pictures  film", 1}, {" ", 2},        {"europe ", 1}, {"europe  ", 0}};
    for (const Case& c : cases) EXPECT_EQ(board(c.search).size(), c.found) << c.search.toStdString();
}

TEST_F(SyncBoardModelTest, ColumnsPutTheLatestUpdateFirstAndKeepTheStoreOrderOfTies) {
    // The store stamps every save with its clock.
    store().setClock([] { return Date{1000}; });
    SyncDeal a = deal("Pitched"), b = deal("Pitched"), c = deal("Pitched"), d = deal("Paid");
    add({a, b, d});
    store().setClock([] { return Date{2000}; });
    add({c});
    // Deal d is in "Paid" and drops out; c was stamped 2000 so it leads, and a and b, both stamped
    // 1000, keep the order they were saved in.
    const auto column = SyncBoard::column(store(), board(), "Pitched");
    ASSERT_EQ(column.size(), 3u);
    const auto& deals = store().syncDeals();
    EXPECT_EQ(deals[size_t(column[0])].id, c.id);
    EXPECT_EQ(deals[size_t(column[1])].id, a.id);
    EXPECT_EQ(deals[size_t(column[2])].id, b.id);
    // "Passed" is shown only when asked for, and then as the last column.
    EXPECT_EQ(SyncBoard::visibleStages(false), QStringList({"Pitched", "Quoted", "Licensed", "Paid"}));
    EXPECT_EQ(SyncBoard::visibleStages(true).last(), "Passed");
}

TEST_F(SyncBoardModelTest, FeeSumsCountOnlyTheReportingCurrency) {
    // The currency must match exactly: the EUR 5000 and the "usd" 70 are left out of USD sums, so
    // Pitched plus Quoted is 1000 + 250 = 1250, and Paid in USD is 0.
    add({deal("Pitched", 1000), deal("Pitched", 5000, "EUR"), deal("Quoted", 250), deal("Paid", 70, "usd")});
    EXPECT_EQ(SyncBoard::feeSum(store(), board(), {"Pitched", "Quoted"}, "USD"), 1250);
    EXPECT_EQ(SyncBoard::feeSum(store(), board(), {"Pitched"}, "USD"), 1000);
    EXPECT_EQ(SyncBoard::feeSum(store(), board(), {"Paid"}, "USD"), 0);
    EXPECT_EQ(SyncBoard::feeSum(store(), board(), {"Pitched"}, "EUR"), 5000);
}

// Fees add up exactly, in decimal and in any order: 0.10, 0.20 and 0.005 come to the double
// nearest 0.305, shown "$0.31" as that fee on one deal is.
TEST_F(SyncBoardModelTest, FeeSumsAddExactly) {
    add({deal("Quoted", 0.10), deal("Quoted", 0.20), deal("Quoted", 0.005), deal("Pitched", 0.30),
         deal("Pitched", -0.10), deal("Pitched", -0.20)});
    // Pitched holds 0.30 - 0.10 - 0.20, which nets to exactly zero, so adding it to Quoted leaves
    // 0.305 unchanged and formats as "$0.00" on its own.
    EXPECT_EQ(SyncBoard::feeSum(store(), board(), {"Quoted"}, "USD"), 0.305);
    EXPECT_EQ(SyncBoard::feeSum(store(), board(), {"Pitched", "Quoted"}, "USD"), 0.305);
    EXPECT_EQ(Fmt::compactMoney(SyncBoard::feeSum(store(), board(), {"Quoted"}, "USD"), "USD"), "$0.31");
    EXPECT_EQ(Fmt::compactMoney(SyncBoard::feeSum(store(), board(), {"Pitched"}, "USD"), "USD"), "$0.00");
}

TEST_F(SyncBoardModelTest, WinRateCutsTowardZeroAndShowsADashWhenNothingIsDecided) {
    add({deal("Pitched")});
    // A lone Pitched deal is undecided, so there is nothing to divide by and the value is a dash.
    SyncBoard::WinRate none = SyncBoard::winRate(store(), board());
    EXPECT_EQ(none.value(), "—");
    EXPECT_EQ(none.detail(), "0 of 0 decided deals");
    // Licensed, Paid and Passed are decided, and the first two count as won: 2 / 3 is 66.67%, cut
    // toward zero to "66%".
    add({deal("Licensed"), deal("Paid"), deal("Passed")});
    const SyncBoard::WinRate rate = SyncBoard::winRate(store(), board());
    EXPECT_EQ(rate.value(), "66%");
    EXPECT_EQ(rate.detail(), "2 of 3 decided deals");
}

}  // namespace

namespace {

// A column's cards follow a new list by changing only the rows that differ: whatever the
// change, the rows end as the new list, and rows kept in place are refreshed, not replaced.
TEST(SyncCardModel, ChangesOnlyTheRowsThatDiffer) {
    // One card per character of `ids`, which becomes that card's deal id, so "abc" gives three
    // cards.
    const auto cards = [](const QString& ids, const QString& songLine = {}) {
        std::vector<SyncCard> out;
        for (const QChar id : ids) {
            SyncCard card;
            card.deal.id = id;
            card.songLine = songLine;
            out.push_back(card);
        }
        return out;
    };
    const auto ids = [](const SyncCardModel& model) {
        QString out;
        for (int row = 0; row < model.cardCount(); ++row) out += model.card(row).deal.id;
        return out;
    };
    struct Case {
        const char* from;
        const char* to;
        int removed, inserted;  // rows
    };
    // The counts are the rows the model signals, not a minimum: moving c to the front removes and
    // inserts three rows, while dropping or prepending one card touches only one row, and an
    // unchanged list touches none.
    for (const Case& c :
         {Case{"abcde", "cabde", 3, 3}, Case{"abcde", "abde", 1, 0}, Case{"abde", "xabde", 0, 1}, Case{"abc", "", 3, 0},
          Case{"", "abc", 0, 3}, Case{"abc", "xyz", 3, 3}, Case{"abcde", "abcde", 0, 0}}) {
        SyncCardModel model;
        model.setCards(cards(c.from));
        int removed = 0, inserted = 0;
        // Connected after the first `setCards`, so only the rows changed by the second call are
        // counted.
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                         [&](const QModelIndex&, int first, int last) { removed += last - first + 1; });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                         [&](const QModelIndex&, int first, int last) { inserted += last - first + 1; });
        model.setCards(cards(c.to));
        EXPECT_EQ(ids(model), c.to) << c.from << " → " << c.to;
        EXPECT_EQ(removed, c.removed) << c.from << " → " << c.to;
        EXPECT_EQ(inserted, c.inserted) << c.from << " → " << c.to;
        EXPECT_EQ(model.rowCount(), model.cardCount() + 1);  // the "Add" row
    }

    // A song renamed: the same deals, a new song line on each.
    SyncCardModel model;
    model.setCards(cards("abc", "Night Drive"));
    int changed = 0;
    // The same three ids with a new song line raise one `dataChanged` per row and no removals or
    // insertions.
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++changed; });
    model.setCards(cards("abc", "Night Drive (Remix)"));
    EXPECT_EQ(changed, 3);
    EXPECT_EQ(model.card(2).songLine, "Night Drive (Remix)");
}

}  // namespace
