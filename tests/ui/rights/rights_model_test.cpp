/*
 * Tests RightsModel, which builds the rights screen's song rows and counts, and RightsWriters,
 * which groups writer credits, against catalogues built through the fixture. The cases cover split
 * status thresholds, search, title order, the problems filter, counts and writer summaries. built
 * keeps every model it makes alive, so returned references last the whole test. Followed wires
 * both models and their table models to the store's change notices the way the screen does, under
 * Qt's model tester. The random test then checks that those incremental updates end where a fresh
 * build ends, without a single model reset.
 */
#include "ui/rights/rights_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <cmath>
#include <memory>

#include "model/code_check.h"
#include "support/screens_fixture.h"
#include "ui/rights/rights_tables.h"
#include "ui/rights/rights_writers.h"

namespace {

QStringList titles(const RightsModel& model) {
    QStringList out;
    for (qsizetype row = 0; row < model.rowCount(); ++row) out.append(model.row(row).title);
    return out;
}

class RightsModelTest : public ScreensTest {
protected:
    // A model built now; it lives as long as the test.
    const RightsModel& built(const QString& search = {}, bool problemsOnly = false) {
        // Each model is owned by its own unique_ptr, so a reference handed out earlier stays valid
        // when the vector grows.
        auto& model = models_.emplace_back(std::make_unique<RightsModel>());
        // The search is set before rebuild and needs the store.
        model->setSearch(store(), search);
        model->setProblemsOnly(problemsOnly);
        model->rebuild(store());
        return *model;
    }
    std::vector<WriterSummary> writers(const QString& query = {}) {
        // A throwaway grouping; its rows are returned by value.
        RightsWriters groups;
        groups.setSearch(query);
        groups.rebuild(store());
        return groups.rows();
    }

private:
    std::vector<std::unique_ptr<RightsModel>> models_;
};

TEST_F(RightsModelTest, SplitStatusUsesTheThousandthThreshold) {
    struct Case {
        std::vector<double> splits;
        int status;
    };
    // Writer shares summing to within a thousandth of 100 give 2, further off give 1, no writers
    // give 0; 99.9995 passes while 99.998 does not.
    const std::vector<Case> cases{{{50, 49.9995}, 2}, {{50, 49.998}, 1}, {{60, 40}, 2}, {{60, 30}, 1}, {{}, 0}};
    for (const Case& c : cases) {
        // Each case adds its own song, so credits never mix between cases.
        const Song song = addSong(QStringLiteral("Song"));
        for (double split : c.splits) addCredit(song.id, QStringLiteral("W"), split);
        // A producer credit of 100 does not count toward the total; otherwise every case would be
        // off.
        addCredit(song.id, QStringLiteral("Producer P"), 100,
                  [](Credit& credit) { credit.role = QStringLiteral("Producer"); });
        EXPECT_EQ(RightsModel::makeRow(store(), *store().song(song.id)).splitStatus(), c.status)
            << c.splits.size() << " writers";
    }
    // A row with a writer whose total is NaN fails every comparison and reports 1.
    RightsRow nan;
    nan.writers = 1;
    nan.total = std::nan("");
    EXPECT_EQ(nan.splitStatus(), 1);
}

TEST_F(RightsModelTest, SearchFindsSongFieldsAndWriterNamesOnly) {
    const Song title = addSong(QStringLiteral("Skyline"));
    const Song artist = addSong(QStringLiteral("A"), [](Song& s) { s.artist = QStringLiteral("SKY Band"); });
    const Song writer = addSong(QStringLiteral("B"));
    // The match on B comes from a writer's name.
    addCredit(writer.id, QStringLiteral("Blue Sky"), 100);
    const Song producer = addSong(QStringLiteral("C"));
    // Producer names are not searched, so C is not found.
    addCredit(producer.id, QStringLiteral("Sky Producer"), 0, [](Credit& c) { c.role = QStringLiteral("Producer"); });
    addSong(QStringLiteral("Blue"), [](Song& s) { s.artist = QStringLiteral("Sky"); });

    EXPECT_EQ(titles(built()).size(), 5);
    // Case is ignored and results follow title order.
    EXPECT_EQ(titles(built(QStringLiteral("sKy"))), (QStringList{QStringLiteral("A"), QStringLiteral("B"),
                                                                 QStringLiteral("Blue"), QStringLiteral("Skyline")}));
    // The fields form one text, so a query can span two of them.
    EXPECT_EQ(titles(built(QStringLiteral("blue sky"))), (QStringList{QStringLiteral("B"), QStringLiteral("Blue")}));
}

TEST_F(RightsModelTest, TitlesSortStablyWithUntitledFirst) {
    addSong(QStringLiteral("Zed"));
    const Song lower = addSong(QStringLiteral("alpha"));
    const Song upper = addSong(QStringLiteral("Alpha"));
    addSong(QString());
    const RightsModel& model = built();
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.row(0).title, QString());
    // An empty title sorts first and displays as "Untitled".
    EXPECT_EQ(model.row(0).displayTitle(), QStringLiteral("Untitled"));
    // The two equal titles keep the store's order, whatever it is.
    const qint32 lowerAt = store().index().songPosition(lower.id)->value;
    const qint32 upperAt = store().index().songPosition(upper.id)->value;
    EXPECT_EQ(model.row(1).id, lowerAt < upperAt ? lower.id : upper.id);
    EXPECT_EQ(model.row(2).id, lowerAt < upperAt ? upper.id : lower.id);
    EXPECT_EQ(model.row(3).title, QStringLiteral("Zed"));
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
    // Listed: a missing ISWC, or a sample still "Requested". A cleared sample and a valid ISWC
    // with full writer shares leave a song out.
    EXPECT_EQ(titles(built({}, true)), (QStringList{QStringLiteral("No ISWC"), QStringLiteral("Sampled")}));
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
    // "lee" and "Lee " differ from "Lee" by case or a trailing space and are grouped apart.
    addCredit(b.id, QStringLiteral("lee"), 50);
    addCredit(b.id, QStringLiteral("Lee "), 50);
    // A writer credit with no name forms no group, and the producer credit is not a writer, so
    // only three groups remain.
    addCredit(b.id, QString(), 50);
    addCredit(b.id, QStringLiteral("Prod"), 50, [](Credit& c) { c.role = QStringLiteral("Producer"); });

    const std::vector<WriterSummary> all = writers();
    ASSERT_EQ(all.size(), 3u);
    const WriterSummary& lee = all[0];
    EXPECT_EQ(lee.name, QStringLiteral("Lee"));
    // Lee has two credits on A and one on B: two songs.
    EXPECT_EQ(lee.songs, 2);
    // PROs and IPIs are sorted and duplicates dropped; B's empty PRO is left out, and two
    // different PROs make a conflict.
    EXPECT_EQ(lee.pros, (QStringList{QStringLiteral("ASCAP"), QStringLiteral("BMI")}));
    EXPECT_TRUE(lee.proConflict());
    EXPECT_EQ(lee.ipis, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(lee.publishers, QStringList{QStringLiteral("pub")});
    // All three of Lee's shares are averaged: (30 + 20 + 10) / 3 = 20.
    EXPECT_DOUBLE_EQ(lee.avgShare, 20.0);
    // Equal song counts by name: "Lee " before "lee" by character code.
    EXPECT_EQ(all[1].name, QStringLiteral("Lee "));
    EXPECT_EQ(all[2].name, QStringLiteral("lee"));
    // The search ignores case but keeps the space, so "lee " finds only "Lee ".
    EXPECT_EQ(writers(QStringLiteral("lee ")).size(), 1u);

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
    // "T-1" is not a valid ISWC.
    addSong(QStringLiteral("Three"), [&](Song& s) { s.iswc = QStringLiteral("T-1"); });
    // A clearance whose song is gone still counts.
    addSample(QStringLiteral("gone"), QStringLiteral("Requested"));
    // A cleared sample is not open; only the "gone" one counts.
    addSample(one.id, QStringLiteral("Cleared"));

    const RightsCounts all = built().counts();
    EXPECT_EQ(all.balanced, 2);
    EXPECT_EQ(all.validIswc, 1);
    // Each of One's PA number and Two's SR number makes its song registered.
    EXPECT_EQ(all.registered, 2);
    EXPECT_EQ(all.openClearances, 1);
    EXPECT_EQ(all.songs, 3);
    const RightsCounts searched = built(QStringLiteral("two")).counts();
    EXPECT_EQ(searched.balanced, 1);
    // A search on "two" narrows the balanced count to Two, while the other counts stay as before:
    // One's ISWC still counts and songs stays 3.
    EXPECT_EQ(searched.validIswc, 1);
    EXPECT_EQ(searched.songs, 3);
    // The problems switch narrows the rows, not the balanced count.
    EXPECT_EQ(built({}, true).counts().balanced, 2);
}

// The models a screen keeps, fed by every notice of the store as the screen feeds them,
// each telling a real table model watched by Qt's model tester.
struct Followed {
    RightsModel rows;
    RightsWriters writers;
    RightsSongsModel songsTable;
    RightsWritersModel writersTable;
    // A Fatal tester stops the test at the first breach of Qt's item model rules.
    QAbstractItemModelTester songsTester{&songsTable, QAbstractItemModelTester::FailureReportingMode::Fatal};
    QAbstractItemModelTester writersTester{&writersTable, QAbstractItemModelTester::FailureReportingMode::Fatal};
    QSignalSpy resets{&songsTable, &QAbstractItemModel::modelReset};
    QSignalSpy writerResets{&writersTable, &QAbstractItemModel::modelReset};
    QMetaObject::Connection following;

    Followed(CatalogStore& store, UIState& ui, const QString& search, bool problemsOnly)
        : songsTable(rows, store, ui), writersTable(writers, ui) {
        // The first build goes through reset, so it emits a model reset.
        songsTable.reset([&] {
            rows.setSearch(store, search);
            rows.setProblemsOnly(problemsOnly);
            rows.rebuild(store);
        });
        writersTable.reset([&] {
            // The writers take their search from the rows' query.
            writers.setSearch(rows.query());
            writers.rebuild(store);
        });
        // The spies are cleared after the initial builds, so they count only resets caused by
        // later changes.
        resets.clear();
        writerResets.clear();
        following = QObject::connect(&store, &CatalogStore::changed, [this, &store](const StoreChange& change) {
            // Every change in these tests must be one the rows can apply without a full rebuild.
            ASSERT_FALSE(rows.wantsRebuild(change));
            // apply updates the rows and tells the table about the change; the writers follow the
            // same notice.
            rows.apply(store, change, songsTable);
            writers.apply(store, change, writersTable);
        });
    }
    // The handler captures this, so it is disconnected before the object goes.
    ~Followed() { QObject::disconnect(following); }
};

std::vector<QStringList> rowTexts(const RightsModel& model) {
    std::vector<QStringList> out;
    for (qsizetype at = 0; at < model.rowCount(); ++at) {
        const RightsRow row = model.row(at);
        // The total is written with 12 significant digits; the row also includes derived values
        // such as splitStatus and registered.
        out.push_back({row.id, row.title, row.version, row.iswc, QString::number(row.position),
                       QString::number(row.total, 'g', 12), QString::number(row.writers),
                       QString::number(row.openSamples), QString::number(row.validIswc),
                       QString::number(row.splitStatus()), QString::number(row.registered())});
    }
    return out;
}

std::vector<QStringList> writerTexts(const std::vector<WriterSummary>& writers) {
    std::vector<QStringList> out;
    for (const WriterSummary& w : writers)
        out.push_back({w.name, w.pros.join(u'|'), w.ipis.join(u'|'), w.publishers.join(u'|'), QString::number(w.songs),
                       RightsWritersModel::shareText(w.avgShare)});
    return out;
}

TEST_F(RightsModelTest, RandomChangesLeaveWhatAFullRecomputeGivesWithoutAReset) {
    struct Case {
        QString search;
        bool problemsOnly;
    };
    // Each case pairs a search with the problems switch; "a" with problems on combines both
    // filters.
    const Case cases[] = {{{}, false}, {QStringLiteral("e"), false}, {{}, true}, {QStringLiteral("a"), true}};
    // A fixed seed makes every run make the same changes.
    QRandomGenerator random(43);
    const QStringList names{QStringLiteral("Ann"), QStringLiteral("Bo"), QStringLiteral("ann"), QStringLiteral("Cy")};
    const QStringList words{QStringLiteral("Echo"), QStringLiteral("alpha"), QStringLiteral("Alpha"), QString(),
                            QStringLiteral("Zed"),  QStringLiteral("beta")};
    // bounded gives a uniform index from 0 to size minus 1.
    const auto pick = [&](const QStringList& list) { return list[random.bounded(int(list.size()))]; };
    for (int i = 0; i < 12; ++i) {
        const Song song = addSong(pick(words));
        addCredit(song.id, pick(names), 50);
    }
    for (const Case& c : cases) {
        Followed followed(store(), app().ui(), c.search, c.problemsOnly);
        for (int step = 0; step < 150; ++step) {
            const RecordList<Song>& songs = store().songs();
            // The song is copied, so the later store calls cannot change what this step works on.
            const Song song = songs[size_t(random.bounded(int(songs.size())))];
            const QList<Credit> credits = store().creditsFor(song.id);
            // Nine kinds of change: add, delete, retitle or recode a song, add, remove or alter a
            // credit, add a sample or clear all of a song's samples.
            switch (random.bounded(9)) {
                case 0:
                    store().newSong(pick(words));
                    break;
                case 1:
                    // Songs are deleted only while more than four remain, so later steps always
                    // have a song to pick.
                    if (songs.size() > 4) store().deleteSongs({song.id});
                    break;
                case 2: {
                    Song retitled = song;
                    // A number 0 to 2 is appended, so titles repeat and ties are likely.
                    retitled.title = pick(words) + QString::number(random.bounded(3));
                    store().save(retitled);
                    break;
                }
                case 3: {
                    Song coded = song;
                    coded.iswc = random.bounded(2) ? QStringLiteral("T-034.524.680-1") : QString();
                    coded.srNumber = random.bounded(2) ? QStringLiteral("SR1") : QString();
                    store().save(coded);
                    break;
                }
                case 4:
                    // Shares of 0, 25, 50 or 75.
                    addCredit(song.id, pick(names), double(random.bounded(4)) * 25, [&](Credit& credit) {
                        credit.pro = random.bounded(2) ? QStringLiteral("BMI") : QString();
                    });
                    break;
                case 5:
                    if (!credits.isEmpty()) store().remove(credits[random.bounded(int(credits.size()))]);
                    break;
                case 6:
                    if (!credits.isEmpty()) {
                        Credit credit = credits[random.bounded(int(credits.size()))];
                        credit.name = pick(names);
                        // The share flips to 100 minus it, and a third of the time the credit
                        // becomes a producer, leaving the writers.
                        credit.split = 100 - credit.split;
                        credit.ipi = random.bounded(2) ? QStringLiteral("123") : QString();
                        if (random.bounded(3) == 0) credit.role = QStringLiteral("Producer");
                        store().save(credit);
                    }
                    break;
                case 7:
                    addSample(song.id, random.bounded(2) ? QStringLiteral("Requested") : QStringLiteral("Cleared"));
                    break;
                case 8:
                    for (SampleClearance sample : store().samplesFor(song.id)) {
                        sample.status = QStringLiteral("Cleared");
                        store().save(sample);
                    }
                    break;
            }
        }
        // The same search and switch on a model built from scratch give the expected state.
        const RightsModel& fresh = built(c.search, c.problemsOnly);
        EXPECT_EQ(rowTexts(followed.rows), rowTexts(fresh)) << c.search.toStdString() << c.problemsOnly;
        EXPECT_EQ(followed.rows.counts(), fresh.counts()) << c.search.toStdString() << c.problemsOnly;
        // The fresh writers use the fresh model's query, matching how Followed feeds its grouping.
        EXPECT_EQ(writerTexts(followed.writers.rows()), writerTexts(writers(fresh.query())));
        EXPECT_EQ(followed.songsTable.rowCount(), fresh.rowCount());
        // Every change must reach the tables as row updates, never as a model reset.
        EXPECT_EQ(followed.resets.count(), 0);
        EXPECT_EQ(followed.writerResets.count(), 0);
    }
}

}  // namespace
