// The royalties tally read in chunks of lines on the pool: whatever the chunk size, its
// figures equal those of one pass (songs and sources first met stay first in a tie), through
// new searches and through lines saved, added and removed afterwards, and songs saved,
// removed and added as the store announces them.
#include "ui/royalties/royalties_tally.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "store/catalog_store.h"
#include "store/store_change.h"
#include "store/store_edit.h"
#include "support/app_fixture.h"

namespace {

class RoyaltyTallyTest : public AppTest {
protected:
    QString addSong(const QString& title) {
        Song song;
        song.title = title;
        store().edit([&](StoreEdit& edit) { edit.save(song); });
        return song.id;
    }
    // Amounts in cents and tenths of a cent, which no floating-point sum adds exactly: the
    // tally's sums must come out the same to the bit whatever the order and the chunks.
    void randomise(RoyaltyEntry& line) {
        static const QStringList sources{"Streaming", "Sync", "Mechanical", "PRO Performance"};
        static const QStringList payers{"ASCAP", "The MLC", "Distributor"};
        line.amount = pick(2) == 0 ? pick(8000) / 100.0 - 20 : pick(80000) / 1000.0 - 20;
        line.songId = songs[size_t(pick(int(songs.size())))];
        line.source = sources[pick(int(sources.size()))];
        line.payer = payers[pick(int(payers.size()))];
        line.statementRef = QStringLiteral("ST-%1").arg(pick(5));
        line.currency = pick(8) == 0 ? "EUR" : "USD";
        line.periodEnd = now.addingSeconds(-86400.0 * pick(900));
    }
    int pick(int n) { return int(random() % unsigned(n)); }

    // `firstMetFirst`: equal amounts in the order first met, as one pass meets them. Lines
    // followed one by one meet a new song or source later, so then the same figures with
    // ties in any order. Every amount the same to the bit either way.
    static void expectSame(const RoyaltyFigures& got, const RoyaltyFigures& want, bool firstMetFirst,
                           const std::string& what) {
        EXPECT_EQ(got.lines, want.lines) << what;
        EXPECT_EQ(got.total, want.total) << what;
        EXPECT_EQ(got.monthsWithIncome, want.monthsWithIncome) << what;
        EXPECT_EQ(got.songCount, want.songCount) << what;
        const auto named = [&](const std::vector<NamedAmount>& list) {
            std::vector<std::pair<QString, double>> out;
            for (const NamedAmount& item : list) out.emplace_back(item.name, item.amount);
            if (!firstMetFirst) std::sort(out.begin(), out.end());
            return out;
        };
        EXPECT_EQ(named(got.sources), named(want.sources)) << what;
        EXPECT_EQ(named(got.songs), named(want.songs)) << what;
        const auto cells = [&](const std::vector<MonthSource>& series) {
            std::vector<std::tuple<double, QString, double>> out;
            for (const MonthSource& cell : series)
                out.emplace_back(cell.month.secondsSince1970, cell.source, cell.amount);
            if (!firstMetFirst) std::stable_sort(out.begin(), out.end());
            return out;
        };
        EXPECT_EQ(cells(got.monthly), cells(want.monthly)) << what;
    }
    RoyaltyFigures onePass(const RoyaltyFilter& filter) {
        RoyaltyTally whole(1 << 30);
        whole.rebuild(store(), filter, RoyaltyClock::current(now));
        return whole.figures();
    }

    Date now{1'780'000'000};
    std::mt19937 random{11};
    std::vector<QString> songs;
};

TEST_F(RoyaltyTallyTest, ChunkedPassesEqualOnePassThroughSearchesAndChanges) {
    songs = {addSong("Night Drive"), addSong("Dawn"), addSong("Harbour Lights"), "no-such-song", QString()};
    std::vector<RoyaltyEntry> lines(70);
    store().edit([&](StoreEdit& edit) {
        for (RoyaltyEntry& line : lines) {
            randomise(line);
            edit.save(line);
        }
    });
    const QStringList searches{"", "d", "da", "dawn", "mlc", "st-3", "sync night", "harbour", ""};
    for (const RoyaltyTally::Key chunk : {1, 2, 7, 64}) {
        const std::string size = "chunks of " + std::to_string(chunk);
        RoyaltyFilter filter;
        filter.period = "All Time";
        RoyaltyTally tally(chunk);
        tally.rebuild(store(), filter, RoyaltyClock::current(now));
        expectSame(tally.figures(), onePass(filter), true, size);
        // Each search from the one before: it grows, changes, spans fields, goes.
        for (const QString& search : searches) {
            filter.search = search;
            tally.refilter(filter, RoyaltyClock::current(now));
            expectSame(tally.figures(), onePass(filter), true, size + ", search " + search.toStdString());
        }
        // Lines saved, added and removed after a chunked read are followed line by line.
        filter.search = "d";
        tally.refilter(filter, RoyaltyClock::current(now));
        for (int step = 0; step < 30; ++step) {
            QSet<QString> lineIds, songIds;
            store().edit([&](StoreEdit& edit) {
                // Added, removed or saved; the line named with its song before and after.
                const int what = pick(3);
                if (what == 0) lines.emplace_back();
                RoyaltyEntry& line = what == 0 ? lines.back() : lines[size_t(pick(int(lines.size())))];
                lineIds.insert(line.id);
                songIds.insert(line.songId);
                if (what == 1) {
                    edit.remove(line);
                    lines.erase(lines.begin() + (&line - lines.data()));
                    return;
                }
                randomise(line);
                lineIds.insert(line.id);
                songIds.insert(line.songId);
                edit.save(line);
            });
            ASSERT_FALSE(tally.update(store(), lineIds, songIds).reload) << size;
            expectSame(tally.figures(), onePass(filter), false, size + ", step " + std::to_string(step));
            if (HasFailure()) return;
        }
    }
}

// Songs renamed (in and out of the search), deleted with their lines, and added under an id
// lines already carried, as the store announces them: followed line by line, the figures
// equal one pass over the catalogue as it is.
TEST_F(RoyaltyTallyTest, SongsSavedRemovedAndAddedAreFollowedAsOnePassSeesThem) {
    songs = {addSong("Night Drive"),           addSong("Dawn"), addSong("Harbour Lights"), addSong("Midday"),
             RecordId::generate().toQString(), QString()};
    std::vector<RoyaltyEntry> lines(60);
    store().edit([&](StoreEdit& edit) {
        for (RoyaltyEntry& line : lines) {
            randomise(line);
            edit.save(line);
        }
    });
    RoyaltyFilter filter;
    filter.period = "All Time";
    filter.search = "d";
    RoyaltyTally tally(7);
    tally.rebuild(store(), filter, RoyaltyClock::current(now));
    bool reloaded = false;
    QObject::connect(&store(), &CatalogStore::changed, [&](const StoreChange& change) {
        ASSERT_FALSE(change.all);
        reloaded |= tally.update(store(), change.royaltyIds(), change.songIds, change.idsOf<Song>()).reload;
    });
    const QStringList titles{"Dawn Chorus", "Night", "Harbour", "Daylight", "Noon", ""};
    const auto storedSong = [&]() -> std::optional<Song> {
        std::vector<Song> stored = store().songs().toVector();
        if (stored.empty()) return std::nullopt;
        return stored[size_t(pick(int(stored.size())))];
    };
    std::set<std::string> made;
    for (int step = 0; step < 40; ++step) {
        std::string what;
        switch (pick(4)) {
            case 0:
                if (std::optional<Song> song = storedSong()) {
                    what = "renamed";
                    song->title = titles[pick(int(titles.size()))];
                    store().save(*song);
                }
                break;
            case 1:
                if (std::optional<Song> song = storedSong(); song && pick(2) == 0) {
                    what = "deleted with its lines";
                    store().deleteSongs({song->id});
                    std::erase_if(lines, [&](const RoyaltyEntry& line) { return line.songId == song->id; });
                }
                break;
            case 2: {
                // An id lines carry but the catalogue lacks: a song deleted, or one not made yet.
                const auto missing = std::find_if(
                    songs.begin(), songs.end(), [&](const QString& id) { return !id.isEmpty() && !store().song(id); });
                if (missing != songs.end()) {
                    what = "added for lines that named it";
                    Song song;
                    song.id = *missing;
                    song.title = titles[pick(int(titles.size()))];
                    store().edit([&](StoreEdit& edit) { edit.save(song); });
                }
                break;
            }
            default:
                what = "a line saved";
                RoyaltyEntry& line = lines[size_t(pick(int(lines.size())))];
                randomise(line);
                store().save(line);
                break;
        }
        made.insert(what);
        ASSERT_FALSE(reloaded) << "step " << step << ": " << what;
        expectSame(tally.figures(), onePass(filter), false, "step " + std::to_string(step) + ": " + what);
        if (HasFailure()) return;
    }
    // Every kind of change was met on the way.
    EXPECT_EQ(made, (std::set<std::string>{"", "renamed", "deleted with its lines", "added for lines that named it",
                                           "a line saved"}));
}

// A search finds a line whatever way its letters or the query's are written: composed
// ("\u00FC") or decomposed ("u\u0308"), in the song's title, the payer or across fields.
TEST_F(RoyaltyTallyTest, ComposedAndDecomposedLettersFindEachOther) {
    const QString decomposedSong = addSong(QStringLiteral("Mo\u0308we"));
    const QString composedSong = addSong(QStringLiteral("M\u00F6we"));
    const auto line = [&](const QString& songId, const QString& payer) {
        RoyaltyEntry entry;
        entry.songId = songId;
        entry.amount = 1;
        entry.source = QStringLiteral("Streaming");
        entry.payer = payer;
        entry.currency = QStringLiteral("USD");
        entry.periodEnd = now.addingSeconds(-86400.0 * 10);
        return entry;
    };
    store().edit([&](StoreEdit& edit) {
        edit.save(line(decomposedSong, QStringLiteral("U\u0308nal Verlag")));
        edit.save(line(composedSong, QStringLiteral("\u00DCnal Verlag")));
        edit.save(line(QString(), QStringLiteral("Unal Verlag")));
    });
    const struct {
        const char16_t* search;
        size_t lines;
    } cases[] = {
        {u"m\u00F6we", 2}, {u"mo\u0308we", 2},       {u"\u00FCnal", 2},         {u"U\u0308NAL", 2},
        {u"unal", 1},      {u"\u00FCnal verlag", 2}, {u"u\u0308nal verlag", 2},
    };
    RoyaltyFilter filter;
    filter.currency = "USD";
    filter.period = RoyaltyAnalysis::periods().back();  // "All Time"
    RoyaltyTally tally;
    tally.rebuild(store(), filter, RoyaltyClock::current(now));
    for (const auto& c : cases) {
        filter.search = QString::fromUtf16(c.search);
        tally.refilter(filter, RoyaltyClock::current(now));
        EXPECT_EQ(tally.figures().lines.size(), c.lines) << filter.search.toStdString() << " (one after another)";
        RoyaltyTally fresh;
        fresh.rebuild(store(), filter, RoyaltyClock::current(now));
        EXPECT_EQ(fresh.figures().lines.size(), c.lines) << filter.search.toStdString() << " (afresh)";
    }
}

}  // namespace
