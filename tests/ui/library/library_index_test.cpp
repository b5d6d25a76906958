// The library's filter and sort rules, and the song table model kept in step with
// single-song changes without rebuilding.
#include "ui/library/library_index.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>

#include "library_fixture.h"
#include "store/prefs.h"
#include "ui/library/song_table_model.h"

namespace {

class IndexTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        nightDrive = addSong("Night Drive", [](Song& s) {
            s.artist = "Nova Ray";
            s.isrc = "US-ABC-24-00001";
            s.musicalKey = "A minor";
            s.genre = "House";
            s.status = "Released";
            s.favorite = true;
        });
        addCredit(nightDrive.id, "Jane Doe");
        addSong("Track 2", [](Song& s) {
            s.artist = "Kai";
            s.genre = "house";
            s.version = "Radio Edit";
        });
        addSong("Track 10", [](Song& s) {
            s.artist = "Lu";
            s.musicalKey = "Hmm";
            s.notes = "night owl";
        });
        addSong("Owl", [](Song& s) {
            s.artist = "Night";
            s.genre = "Techno";
            s.musicalKey = "C major";
        });
    }

    QStringList titles(const LibraryIndex& index) {
        QStringList out;
        for (qsizetype row = 0; row < index.rowCount(); ++row) out << index.row(row).title;
        return out;
    }
    QStringList shown(const QString& search, const QString& genre = AppState::allGenres,
                      const QString& version = AppState::allVersions, const QString& status = AppState::allStatuses,
                      bool favorites = false) {
        LibraryIndex index;
        index.rebuild(store(), Prefs::currency());
        index.setFilter(store(), LibraryFilter::make(search, genre, version, status, favorites));
        QStringList out = titles(index);
        out.sort();
        return out;
    }
    QStringList sorted(const SortOrder& order) {
        LibraryIndex index;
        index.rebuild(store(), Prefs::currency());
        index.setSortOrder(order);
        return titles(index);
    }

    Song nightDrive;
};

TEST_F(IndexTest, SearchTokensAndFiltersPickTheSongs) {
    const QStringList all{"Night Drive", "Owl", "Track 10", "Track 2"};
    struct Case {
        QString search, genre, version, status;
        bool favorites;
        QStringList expected;
    };
    const QString g = AppState::allGenres, v = AppState::allVersions, s = AppState::allStatuses;
    const Case cases[] = {
        {"", g, v, s, false, all},
        {"   ", g, v, s, false, all},  // only blanks: no search
        {"night", g, v, s, false, {"Night Drive", "Owl", "Track 10"}},
        {"  drive   NIGHT ", g, v, s, false, {"Night Drive"}},  // any order, any case
        {"doe", g, v, s, false, {"Night Drive"}},               // a writer's surname
        {"usabc2400001", g, v, s, false, {"Night Drive"}},      // ISRC typed without hyphens
        {"8a", g, v, s, false, {"Night Drive"}},                // Camelot code of A minor
        {"nightowl", g, v, s, false, {}},                       // never across two words or fields
        {"", "House", v, s, false, {"Night Drive"}},            // genre exact, case-sensitive
        {"", "Trance", v, s, false, {}},
        {"", g, "Radio Edit", s, false, {"Track 2"}},
        {"", g, v, "Released", false, {"Night Drive"}},
        {"", g, v, s, true, {"Night Drive"}},
        {"track", g, v, "Idea", false, {"Track 10", "Track 2"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(c.search, c.genre, c.version, c.status, c.favorites), c.expected)
            << qPrintable(c.search) << " / " << qPrintable(c.genre);
}

// A name the catalogue already holds with combining marks ("U" and U+0308) is found by the
// letter typed composed ("ü"), and a composed name by a query written with marks: the
// search compares one form on both sides.
TEST_F(IndexTest, ComposedAndDecomposedLettersFindEachOther) {
    addSong("Decomposed", [](Song& s) { s.featuring = QStringLiteral("O\u0308 U\u0308nal"); });
    addSong("Composed", [](Song& s) { s.featuring = QStringLiteral("\u00D6 \u00DCnal"); });
    addSong("Plain", [](Song& s) { s.featuring = QStringLiteral("O Unal"); });
    const struct {
        QString search;
        QStringList expected;
    } cases[] = {
        {QStringLiteral("\u00FCnal"), {"Composed", "Decomposed"}},
        {QStringLiteral("u\u0308nal"), {"Composed", "Decomposed"}},
        {QStringLiteral("\u00DCNAL \u00F6"), {"Composed", "Decomposed"}},
        {QStringLiteral("U\u0308NAL o\u0308"), {"Composed", "Decomposed"}},
        {QStringLiteral("unal"), {"Plain"}},
    };
    for (const auto& c : cases) EXPECT_EQ(shown(c.search), c.expected) << qPrintable(c.search);
}

TEST_F(IndexTest, SortingByColumnsWithTiesInCatalogueOrder) {
    using C = LibraryColumn;
    EXPECT_EQ(sorted({{C::title, true}}), QStringList({"Night Drive", "Owl", "Track 2", "Track 10"}));
    EXPECT_EQ(sorted({{C::title, false}}), QStringList({"Track 10", "Track 2", "Owl", "Night Drive"}));
    // An empty genre first; "House" and "house" are equal and keep their order.
    EXPECT_EQ(sorted({{C::genre, true}}), QStringList({"Track 10", "Night Drive", "Track 2", "Owl"}));
    // Keys around the wheel (8A, 8B), unknown keys last.
    EXPECT_EQ(sorted({{C::key, true}}), QStringList({"Night Drive", "Owl", "Track 2", "Track 10"}));
    EXPECT_EQ(sorted({{C::key, false}, {C::title, false}}), QStringList({"Track 10", "Track 2", "Owl", "Night Drive"}));

    SortOrder order = SortOrders::clicked({}, C::genre);
    order = SortOrders::clicked(order, C::title);
    EXPECT_EQ(order, SortOrder({{C::title, true}, {C::genre, true}}));
    EXPECT_EQ(SortOrders::clicked(order, C::title).front(), (SortKey{C::title, false}));
    EXPECT_EQ(SortOrders::clicked(order, C::health), order);  // Health does not sort
}

TEST_F(IndexTest, SubtitleAndClearButton) {
    EXPECT_EQ(LibrarySearch::subtitle(12, 12), "12 songs in your catalog");
    EXPECT_EQ(LibrarySearch::subtitle(1, 1), "1 song in your catalog");
    EXPECT_EQ(LibrarySearch::subtitle(0, 0), "0 songs in your catalog");
    EXPECT_EQ(LibrarySearch::subtitle(1, 2), "Showing 1 of 2 songs");
    EXPECT_EQ(LibrarySearch::subtitle(0, 1), "Showing 0 of 1 song");
    EXPECT_FALSE(LibrarySearch::anyFilterSet(state()));
    state().setSearch("   ");  // the raw text counts
    EXPECT_TRUE(LibrarySearch::anyFilterSet(state()));
}

// Enough songs for the earnings to be looked up in several parts at once; each row must
// carry its own song's total, in the reporting currency only.
TEST_F(IndexTest, EachRowCarriesItsOwnSongsEarnings) {
    std::vector<Song> songs;
    store().edit([&](StoreEdit& edit) {
        for (int i = 0; i < 12'000; ++i) {
            Song song;
            song.title = QString("Song %1").arg(i);
            songs.push_back(edit.save(song));
        }
    });
    store().edit([&](StoreEdit& edit) {
        for (size_t i = 0; i < songs.size(); i += 3) {
            RoyaltyEntry line;
            line.songId = songs[i].id;
            line.amount = double(i);
            line.currency = CompactText(Prefs::currency());
            edit.save(line);
            RoyaltyEntry other = line;
            other.id = RecordId::generate();
            other.currency = CompactText(Prefs::currency() == "EUR" ? QString("USD") : QString("EUR"));
            edit.save(other);  // another currency: not counted
        }
    });
    LibraryIndex index;
    index.rebuild(store(), Prefs::currency());
    for (size_t i = 0; i < songs.size(); ++i) {
        const LibraryRow* row = index.find(songs[i].id);
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(row->earned, i % 3 == 0 ? double(i) : 0.0) << "song " << i;
    }
}

// Random single-song changes against an index built afresh after each one: the model
// must show exactly the same rows, report them as row changes, and never reset.
TEST_F(IndexTest, SingleSongChangesMatchARebuild) {
    for (int i = 0; i < 40; ++i) addSong(QString("Song %1").arg(i), [i](Song& s) { s.bpm = 90 + i % 7; });
    SongTableModel model(store());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const SortOrder order{{LibraryColumn::bpm, false}, {LibraryColumn::title, true}};
    const LibraryFilter filter = LibraryFilter::make("song", "All Genres", "All Versions", "All Statuses", false);
    model.setSortOrder(order);
    model.setFilter(filter);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    QRandomGenerator random(7);
    for (int step = 0; step < 120; ++step) {
        const RecordList<Song>& songs = store().songs();
        const Song& pick = songs[random.bounded(int(songs.size()))];
        switch (random.bounded(4)) {
            case 0:
                addSong(QString("Song %1").arg(random.bounded(1000)),
                        [&](Song& s) { s.bpm = random.bounded(80, 100); });
                break;
            case 1:
                store().deleteSongs({pick.id});
                break;
            case 2: {
                Song changed = pick;
                changed.title = random.bounded(5) == 0 ? QString("Other %1").arg(step) : QString("Song %1").arg(step);
                store().save(changed);
                break;
            }
            default: {
                Song changed = pick;
                changed.bpm = random.bounded(80, 100);
                store().save(changed);
                break;
            }
        }
        LibraryIndex fresh;
        fresh.rebuild(store(), Prefs::currency());
        fresh.setSortOrder(order);
        fresh.setFilter(store(), filter);
        QStringList modelIds;
        for (int row = 0; row < model.rowCount(); ++row) modelIds << model.idAt(row);
        ASSERT_EQ(modelIds, fresh.visibleIds()) << "after step " << step;
    }
    EXPECT_EQ(resets.count(), 0);
}

// A changed song's old search text is left behind as waste until the texts are packed again,
// in place. Texts of one and of two bytes a letter, changed in random order over and over, are
// found as a fresh index finds them.
TEST_F(IndexTest, PackedSearchTextsFindWhatAFreshIndexFinds) {
    for (int i = 0; i < 60; ++i) addSong(QString(i % 3 ? "Song %1" : "東京 %1").arg(i));
    SongTableModel model(store());
    QRandomGenerator random(11);
    for (int step = 0; step < 400; ++step) {
        const RecordList<Song>& songs = store().songs();
        Song changed = songs[random.bounded(int(songs.size()))];
        changed.title = QString(random.bounded(3) ? "Song %1" : "東京 %1").arg(step);
        if (random.bounded(2)) changed.notes = "über";
        store().save(changed);
        if (step % 50 != 49) continue;
        for (const QString& query : {QString("東京"), QString("song"), QString("über"), QString::number(step)}) {
            const LibraryFilter filter =
                LibraryFilter::make(query, "All Genres", "All Versions", "All Statuses", false);
            model.setFilter(filter);
            LibraryIndex fresh;
            fresh.rebuild(store(), Prefs::currency());
            fresh.setFilter(store(), filter);
            QStringList modelIds;
            for (int row = 0; row < model.rowCount(); ++row) modelIds << model.idAt(row);
            ASSERT_FALSE(modelIds.isEmpty()) << query.toStdString();
            ASSERT_EQ(modelIds, fresh.visibleIds()) << query.toStdString() << " after step " << step;
        }
    }
}

// Each new title sorts just after the one added before it, so each takes the middle of
// an ever smaller room between two ranks, until no number is left and every rank is
// spread out again: the rows must keep the order a rebuild gives throughout.
TEST_F(IndexTest, TitlesSqueezedIntoOneGapKeepTheirOrder) {
    SongTableModel model(store());
    const SortOrder order{{LibraryColumn::title, true}};
    model.setSortOrder(order);
    QString title = QStringLiteral("Nz");  // between "Night Drive" and "Owl"
    for (int i = 0; i < 70; ++i, title += u'z') {
        addSong(title);
        LibraryIndex fresh;
        fresh.rebuild(store(), Prefs::currency());
        fresh.setSortOrder(order);
        QStringList modelIds;
        for (int row = 0; row < model.rowCount(); ++row) modelIds << model.idAt(row);
        ASSERT_EQ(modelIds, fresh.visibleIds()) << "after " << i + 1 << " titles";
    }
}

}  // namespace
