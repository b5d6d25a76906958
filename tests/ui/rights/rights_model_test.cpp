#include "ui/rights/rights_model.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/code_check.h"
#include "ui/rights/rights_tables.h"
#include "support/screens_fixture.h"

namespace {

QStringList titles(const std::vector<const RightsRow*>& rows) {
    QStringList out;
    for (const RightsRow* row : rows) out.append(row->song.title);
    return out;
}

class RightsModelTest : public ScreensTest {
protected:
    RightsModel built(const QString& search = {}) {
        RightsModel model;
        model.setSearch(search);
        model.rebuild(store());
        return model;
    }
};

TEST_F(RightsModelTest, SplitStatusUsesTheThousandthThreshold) {
    struct Case {
        std::vector<double> splits;
        int status;
    };
    const std::vector<Case> cases{{{50, 49.9995}, 2}, {{50, 49.998}, 1}, {{60, 40}, 2}, {{60, 30}, 1}, {{}, 0}};
    for (const Case& c : cases) {
        const Song song = addSong(QStringLiteral("Song"));
        for (double split : c.splits) addCredit(song.id, QStringLiteral("W"), split);
        addCredit(song.id, QStringLiteral("Producer P"), 100,
                  [](Credit& credit) { credit.role = QStringLiteral("Producer"); });
        EXPECT_EQ(RightsModel::makeRow(store(), *store().song(song.id)).splitStatus(), c.status)
            << c.splits.size() << " writers";
    }
    RightsRow nan;
    nan.writers.append(Credit{});
    nan.total = std::nan("");
    EXPECT_EQ(nan.splitStatus(), 1);
}

TEST_F(RightsModelTest, SearchFindsSongFieldsAndWriterNamesOnly) {
    const Song title = addSong(QStringLiteral("Skyline"));
    const Song artist = addSong(QStringLiteral("A"), [](Song& s) { s.artist = QStringLiteral("SKY Band"); });
    const Song writer = addSong(QStringLiteral("B"));
    addCredit(writer.id, QStringLiteral("Blue Sky"), 100);
    const Song producer = addSong(QStringLiteral("C"));
    addCredit(producer.id, QStringLiteral("Sky Producer"), 0, [](Credit& c) { c.role = QStringLiteral("Producer"); });
    addSong(QStringLiteral("Blue"), [](Song& s) { s.artist = QStringLiteral("Sky"); });

    EXPECT_EQ(titles(built().rows()).size(), 5);
    EXPECT_EQ(
        titles(built(QStringLiteral("sKy")).rows()),
        (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Blue"), QStringLiteral("Skyline")}));
    // The fields form one text, so a query can span two of them.
    EXPECT_EQ(titles(built(QStringLiteral("blue sky")).rows()),
              (QStringList{QStringLiteral("B"), QStringLiteral("Blue")}));
}

TEST_F(RightsModelTest, TitlesSortStablyWithUntitledFirst) {
    addSong(QStringLiteral("Zed"));
    const Song lower = addSong(QStringLiteral("alpha"));
    const Song upper = addSong(QStringLiteral("Alpha"));
    addSong(QString());
    const std::vector<const RightsRow*> rows = built().rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0]->song.title, QString());
    // The two equal titles keep the store's order, whatever it is.
    const qint32 lowerAt = store().index().songPosition(lower.id)->value;
    const qint32 upperAt = store().index().songPosition(upper.id)->value;
    EXPECT_EQ(rows[1]->id(), lowerAt < upperAt ? lower.id : upper.id);
    EXPECT_EQ(rows[2]->id(), lowerAt < upperAt ? upper.id : lower.id);
    EXPECT_EQ(rows[3]->song.title, QStringLiteral("Zed"));
}

TEST_F(RightsModelTest, ProblemsRuleIgnoresIsrcAndRegistration) {
    const QString validIswc = QStringLiteral("T-034.524.680-1");
    ASSERT_TRUE(CodeCheck::iswc(validIswc).isValid());
    const Song ready = addSong(QStringLiteral("Ready"), [&](Song& s) { s.iswc = validIswc; });
    addCredit(ready.id, QStringLiteral("W"), 100);
    const Song noIswc = addSong(QStringLiteral("No ISWC"));
    addCredit(noIswc.id, QStringLiteral("W"), 100);
    const Song sampled = addSong(QStringLiteral("Sampled"), [&](Song& s) { s.iswc = validIswc; });
    addCredit(sampled.id, QStringLiteral("W"), 100);
    addSample(sampled.id, QStringLiteral("Requested"));
    const Song cleared = addSong(QStringLiteral("Cleared"), [&](Song& s) { s.iswc = validIswc; });
    addCredit(cleared.id, QStringLiteral("W"), 100);
    addSample(cleared.id, QStringLiteral("Cleared"));
    EXPECT_EQ(titles(built().problemRows()), (QStringList{QStringLiteral("No ISWC"), QStringLiteral("Sampled")}));
}

TEST_F(RightsModelTest, WritersGroupByExactNameAndAverageEveryCredit) {
    const Song a = addSong(QStringLiteral("A"));
    const Song b = addSong(QStringLiteral("B"));
    addCredit(a.id, QStringLiteral("Lee"), 30, [](Credit& c) {
        c.pro = QStringLiteral("BMI");
        c.ipi = QStringLiteral("2");
    });
    addCredit(a.id, QStringLiteral("Lee"), 20, [](Credit& c) {
        c.pro = QStringLiteral("ASCAP");
        c.ipi = QStringLiteral("1");
    });
    addCredit(b.id, QStringLiteral("Lee"), 10, [](Credit& c) {
        c.pro = QString();
        c.publisher = QStringLiteral("pub");
    });
    addCredit(b.id, QStringLiteral("lee"), 50);
    addCredit(b.id, QStringLiteral("Lee "), 50);
    addCredit(b.id, QString(), 50);
    addCredit(b.id, QStringLiteral("Prod"), 50, [](Credit& c) { c.role = QStringLiteral("Producer"); });

    const std::vector<WriterSummary> all = RightsModel::writers(store(), {});
    ASSERT_EQ(all.size(), 3u);
    const WriterSummary& lee = all[0];
    EXPECT_EQ(lee.name, QStringLiteral("Lee"));
    EXPECT_EQ(lee.songs, 2);
    EXPECT_EQ(lee.pros, (QStringList{QStringLiteral("ASCAP"), QStringLiteral("BMI")}));
    EXPECT_TRUE(lee.proConflict());
    EXPECT_EQ(lee.ipis, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(lee.publishers, QStringList{QStringLiteral("pub")});
    EXPECT_DOUBLE_EQ(lee.avgShare, 20.0);
    // Equal song counts by name: "Lee " before "lee" by character code.
    EXPECT_EQ(all[1].name, QStringLiteral("Lee "));
    EXPECT_EQ(all[2].name, QStringLiteral("lee"));
    EXPECT_EQ(RightsModel::writers(store(), QStringLiteral("lee ")).size(), 1u);

    // One writer twice on one song: one song, both shares in the average.
    EXPECT_EQ(RightsWritersModel::shareText(33.3333), QStringLiteral("33.33%"));
    EXPECT_EQ(RightsWritersModel::shareText(49.999), QStringLiteral("50%"));
    EXPECT_EQ(RightsWritersModel::shareText(25), QStringLiteral("25%"));
}

TEST_F(RightsModelTest, CountsFollowTheSearchOnlyForBalancedSplits) {
    const QString validIswc = QStringLiteral("T-034.524.680-1");
    const Song one = addSong(QStringLiteral("One"), [&](Song& s) {
        s.iswc = validIswc;
        s.paNumber = QStringLiteral("PA1");
    });
    addCredit(one.id, QStringLiteral("W"), 100);
    const Song two = addSong(QStringLiteral("Two"), [&](Song& s) { s.srNumber = QStringLiteral("SR1"); });
    addCredit(two.id, QStringLiteral("W"), 100);
    addSong(QStringLiteral("Three"), [&](Song& s) { s.iswc = QStringLiteral("T-1"); });
    // A clearance whose song is gone still counts.
    addSample(QStringLiteral("gone"), QStringLiteral("Requested"));
    addSample(one.id, QStringLiteral("Cleared"));

    const RightsCounts all = built().counts();
    EXPECT_EQ(all.balanced, 2);
    EXPECT_EQ(all.validIswc, 1);
    EXPECT_EQ(all.registered, 2);
    EXPECT_EQ(all.openClearances, 1);
    EXPECT_EQ(all.songs, 3);
    const RightsCounts searched = built(QStringLiteral("two")).counts();
    EXPECT_EQ(searched.balanced, 1);
    EXPECT_EQ(searched.validIswc, 1);
    EXPECT_EQ(searched.songs, 3);
}

TEST_F(RightsModelTest, ACreditSavedRecomputesOnlyItsRow) {
    const Song a = addSong(QStringLiteral("A"));
    const Song b = addSong(QStringLiteral("B"));
    RightsModel model = built();
    const RightsRow* before = model.rows()[1];
    StoreChange last;
    QObject::connect(&store(), &CatalogStore::changed, [&](const StoreChange& change) { last = change; });
    addCredit(b.id, QStringLiteral("W"), 100);
    std::vector<int> changed;
    EXPECT_TRUE(model.apply(store(), last, &changed));
    EXPECT_EQ(changed, std::vector<int>{1});
    EXPECT_EQ(model.rows()[1], before);  // the same row, updated in place
    EXPECT_EQ(model.rows()[1]->splitStatus(), 2);
    EXPECT_EQ(model.counts().balanced, 1);

    // A retitled song moves: the list is read again.
    Song renamed = *store().song(a.id);
    renamed.title = QStringLiteral("C");
    store().save(renamed);
    EXPECT_FALSE(model.apply(store(), last, &changed));
    EXPECT_EQ(titles(model.rows()), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
}

}  // namespace
