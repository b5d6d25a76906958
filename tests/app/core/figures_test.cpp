// The sidebar's and status bar's figures, kept by notices; and relative times.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "app/core/catalog_figures.h"
#include "app/core/relative_time.h"
#include "store/prefs.h"
#include "store/store_fixture.h"

namespace {

// Rules for the test: every "!" in a title is a critical issue, every "?" a warning.
CatalogStore::HealthRules titleRules() {
    // Each "!" or "?" gives one issue, and its kind is taken from allHealthKinds() by position, so
    // the marks of one title get distinct kinds. For example, "One!?" gives one critical issue and
    // one warning.
    CatalogStore::HealthRules rules;
    rules.issues = [](const Song& song, const CatalogReader&) {
        HealthIssues issues;
        int n = 0;
        for (QChar c : song.title) {
            if (c != u'!' && c != u'?') continue;
            HealthIssue issue;
            issue.songId = song.id;
            issue.kind = allHealthKinds()[size_t(n++)];
            issue.severity = c == u'!' ? HealthIssue::Severity::critical : HealthIssue::Severity::warning;
            issues.append(issue);
        }
        return issues;
    };
    return rules;
}

class FiguresTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        store = open(titleRules());
    }
    // The figures after the notices of this turn.
    CatalogFigures& settled(CatalogFigures& figures) {
        figures.flush();
        return figures;
    }
    // The same once the store's pass over the whole catalogue, run on the pool, is in.
    CatalogFigures& counted(CatalogFigures& figures) {
        figures.flush();
        EXPECT_TRUE(QTest::qWaitFor([&] { return store->health().ready(); }));
        return settled(figures);
    }
    std::unique_ptr<CatalogStore> store;
};

SyncDeal dealIn(const QString& stage) {
    SyncDeal deal;
    deal.stage = stage;
    return deal;
}

RoyaltyEntry line(double amount, const QString& currency) {
    RoyaltyEntry entry;
    entry.amount = amount;
    entry.currency = currency;
    return entry;
}

}  // namespace

TEST_F(FiguresTest, AnEmptyCatalog) {
    CatalogFigures figures(*store);
    figures.startHealth();
    counted(figures);
    EXPECT_EQ(figures.songs(), 0);
    EXPECT_EQ(figures.openDeals(), 0);
    EXPECT_EQ(figures.criticalIssues(), 0);
    // With no songs the score is the full 100, and the reporting currency defaults to USD.
    EXPECT_EQ(figures.healthScore(), 100);
    EXPECT_EQ(figures.lifetime(), 0);
    EXPECT_EQ(figures.currency(), "USD");
}

TEST_F(FiguresTest, OpenDealsLeaveOutPassedAndPaidExactly) {
    // Only the exact strings "Passed" and "Paid" are closed, so Pitched, Quoted, Licensed and
    // "paid" stay open: 4 of 6.
    for (const char* stage : {"Pitched", "Quoted", "Licensed", "Paid", "Passed", "paid"}) store->save(dealIn(stage));
    CatalogFigures figures(*store);
    EXPECT_EQ(figures.deals(), 6);
    EXPECT_EQ(figures.openDeals(), 4);  // "paid" differs in case: still open
}

TEST_F(FiguresTest, LifetimeCountsOnlyTheReportingCurrency) {
    store->save(line(100, "USD"));
    store->save(line(50.5, "USD"));
    store->save(line(999, "EUR"));
    CatalogFigures figures(*store);
    // 100 + 50.5 in USD gives 150.5; the 999 EUR line is left out while USD is the reporting
    // currency.
    EXPECT_DOUBLE_EQ(figures.lifetime(), 150.5);
    Prefs::setCurrency("EUR");
    // The currency change reaches the figures as a notice, so they must be settled before the EUR
    // total of 999 shows.
    EXPECT_DOUBLE_EQ(settled(figures).lifetime(), 999);
    EXPECT_EQ(figures.currency(), "EUR");
}

TEST_F(FiguresTest, CriticalIssuesFollowEachSaveSongBySong) {
    const Song a = *store->newSong("Two!!");
    const Song b = *store->newSong("One!?");
    store->newSong("Warnings only??");
    CatalogFigures figures(*store);
    EXPECT_EQ(figures.criticalIssues(), 0);  // not before health is started
    figures.startHealth();
    EXPECT_EQ(counted(figures).criticalIssues(), 3);

    QSignalSpy changed(&figures, &CatalogFigures::changed);
    Song edited = *store->song(a.id);
    edited.title = "None";
    // After both edits, a goes from 2 critical issues to 0 and b from 1 to 3, so the total is
    // again 0 + 3 = 3.
    store->save(edited);
    edited = *store->song(b.id);
    edited.title = "Three!!!";
    store->save(edited);
    EXPECT_EQ(changed.count(), 0);  // never inside the notice
    EXPECT_EQ(settled(figures).criticalIssues(), 3);
    EXPECT_EQ(changed.count(), 1);  // one recount for both saves
    // Deleting b removes its 3 issues, leaving 0. After the undo, the test waits for the store's
    // health pass before reading the restored 3.
    store->deleteSongs({b.id});
    EXPECT_EQ(settled(figures).criticalIssues(), 0);
    store->bundles().undoLastDelete();
    EXPECT_EQ(counted(figures).criticalIssues(), 3);

    // The counts kept song by song equal a count from scratch.
    CatalogFigures fresh(*store);
    fresh.startHealth();
    EXPECT_EQ(counted(fresh).criticalIssues(), figures.criticalIssues());
    EXPECT_EQ(fresh.healthScore(), figures.healthScore());
}

TEST(RelativeTime, NamedDaysAndFullUnits) {
    // In this table, -0.5 s still reads "now" and -1.5 days still reads "yesterday". Older times
    // count whole units: -15 days is "2 weeks ago" and -100 days is "3 months ago". Future offsets
    // use "in", "tomorrow" and "next week".
    const Date now{1'780'000'000};
    struct Case {
        double offset;
        const char* text;
    } cases[] = {
        {0, "now"},
        {-0.5, "now"},
        {-30, "30 seconds ago"},
        {-60, "1 minute ago"},
        {-5 * 60, "5 minutes ago"},
        {-3 * 3600, "3 hours ago"},
        {-86400, "yesterday"},
        {-1.5 * 86400, "yesterday"},
        {-4 * 86400, "4 days ago"},
        {-7 * 86400, "last week"},
        {-15 * 86400, "2 weeks ago"},
        {-31 * 86400, "last month"},
        {-100 * 86400, "3 months ago"},
        {-366 * 86400, "last year"},
        {-800 * 86400, "2 years ago"},
        {5 * 60, "in 5 minutes"},
        {86400, "tomorrow"},
        {8 * 86400, "next week"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RelativeTime::text(now.addingSeconds(c.offset), now), QString::fromUtf8(c.text)) << c.offset;
}
