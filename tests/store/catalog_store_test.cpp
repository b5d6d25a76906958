// Opening, loading, derived state, queries, earnings and toasts of the catalogue store.
#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include "platform/data_folder.h"
#include "store/catalog_load.h"
#include "store/prefs.h"
#include "store/store_error.h"
#include "store_fixture.h"

namespace {

// Counts the rows of a named table through the store's own connection. The name is joined directly
// into the SQL text.
std::int64_t rows(CatalogStore& store, const std::string& table) {
    return store.db().scalarInt("SELECT COUNT(*) FROM " + table + ";");
}

}  // namespace

// Opening a nested path that does not exist creates every folder on the way, the database file,
// the nine tables and the meta row.
TEST_F(StoreTest, OpeningAMissingFolderCreatesItWithTablesAndMeta) {
    folder += "/a/b/c";
    auto store = open();
    EXPECT_TRUE(QDir(folder).exists("Cadenzo.sqlite"));
    for (const char* table :
         {"songs", "credits", "releases", "release_tracks", "samples", "sync_deals", "royalties", "files", "meta"})
        EXPECT_EQ(store->db().scalarInt(std::string("SELECT COUNT(*) FROM sqlite_master WHERE name='") + table + "';"),
                  1)
            << table;
    // The test expects a freshly created store to start at revision 8.
    EXPECT_EQ(store->revision(), 8);
    EXPECT_EQ(store->health().catalogScore(), 100);
    EXPECT_TRUE(store->songs().empty());
}

// Reopening keeps saved rows and does not add a second meta row. The stored schema version stays
// "1".
TEST_F(StoreTest, ReopeningKeepsRowsAndTheSingleMetaRow) {
    {
        auto store = open();
        store->save(songNamed("Intro"));
    }
    auto store = open();
    ASSERT_EQ(store->songs().size(), 1u);
    EXPECT_EQ(store->songs()[0].title, "Intro");
    EXPECT_EQ(rows(*store, "meta"), 1);
    Statement st = store->db().prepare("SELECT value FROM meta WHERE key='schema_version';");
    ASSERT_EQ(st.step(), SQLITE_ROW);
    EXPECT_EQ(st.columnText(0), "1");
}

// The table is written by hand with only id and title, as an older file would have it. Opening
// must add the missing columns and fill in defaults on load: energy 5, language English.
TEST_F(StoreTest, OpeningAnOlderSongsTableWidensItAndLoadsDefaults) {
    {
        SQLiteDB db(folder + "/Cadenzo.sqlite");
        db.exec("CREATE TABLE songs (id TEXT PRIMARY KEY NOT NULL, \"title\" TEXT);");
        db.exec("INSERT INTO songs VALUES ('S1', 'Old Song');");
    }
    auto store = open();
    ASSERT_EQ(store->songs().size(), 1u);
    EXPECT_EQ(store->songs()[0].title, "Old Song");
    EXPECT_EQ(store->songs()[0].energy, 5);
    EXPECT_EQ(store->songs()[0].language, "English");
    EXPECT_TRUE(store->db().columnNames("songs").contains("audioCheckedAt"));
}

// "plain" is an ordinary file, so the folder below it cannot be created and opening throws
// StoreError.
TEST_F(StoreTest, OpeningAFolderThatIsAFileThrows) {
    QFile file(folder + "/plain");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    folder += "/plain/inside";
    EXPECT_THROW(open(), StoreError);
}

// Songs are ordered newest first, and ties keep database order, giving B, A, C. Credits are
// ordered by sortIndex regardless of insertion order: inserted 2, 0, 1, loaded 0, 1, 2.
TEST_F(StoreTest, LoadingOrdersSongsNewestFirstStablyAndCreditsBySortIndex) {
    {
        SQLiteDB db(folder + "/Cadenzo.sqlite");
        db.createTable<Song>();
        db.createTable<Credit>();
        // Database order: A (t=10), B (t=20), C (t=10): B first, then A before C.
        for (auto [title, at] : {std::pair{"A", 10.0}, {"B", 20.0}, {"C", 10.0}}) db.save(songNamed(title, at));
        for (int index : {2, 0, 1}) {
            Credit c;
            c.songId = "S";
            c.sortIndex = index;
            c.name = QString::number(index);
            db.save(c);
        }
    }
    auto store = open();
    QStringList titles, credits;
    for (const Song& s : store->songs()) titles << s.title;
    for (const Credit& c : store->credits()) credits << c.name;
    EXPECT_EQ(titles, QStringList({"B", "A", "C"}));
    EXPECT_EQ(credits, QStringList({"0", "1", "2"}));
}

// The reload reads everything before replacing anything. Because one read fails, nothing in memory
// changes: songs, royalties, revision and earnings all stay as they were, and only an error report
// goes out.
TEST_F(StoreTest, AFailedReloadLeavesMemoryAsItWas) {
    auto store = open();
    store->save(songNamed("Kept"));
    RoyaltyEntry line;
    line.songId = store->songs()[0].id;
    line.amount = 12;
    store->save(line);
    const qint64 revision = store->revision();
    store->db().exec("DROP TABLE files;");  // the last of the eight loads fails
    store->reloadAll();
    // reported is filled by the fixture from the store's report. It must be an error whose message
    // has the database prefix.
    ASSERT_TRUE(reported);
    EXPECT_TRUE(reported->isError);
    EXPECT_TRUE(reported->message.startsWith("Database error: "));
    EXPECT_EQ(store->songs().size(), 1u);
    EXPECT_EQ(store->royalties().size(), 1u);
    EXPECT_EQ(store->revision(), revision);
    EXPECT_DOUBLE_EQ(store->earningsFor(line.songId), 12);
}

// Earnings for a song add up only the lines in the reporting currency. With the preference unset,
// the 10 USD line counts (10). With EUR, only the 5 EUR line counts. With GBP, nothing counts (0).
TEST_F(StoreTest, EarningsCountOnlyTheReportingCurrency) {
    struct Case {
        std::optional<QString> currency;  // none: preference unset
        double expected;
    };
    for (const Case& c : {Case{std::nullopt, 10}, Case{QString("EUR"), 5}, Case{QString("GBP"), 0}}) {
        // Settings are cleared before each case, so the currency preference comes only from this
        // case.
        QSettings().clear();
        if (c.currency) Prefs::setCurrency(*c.currency);
        auto store = open();
        // All cases share the fixture folder, so the three lines are saved only the first time and
        // later cases reopen them.
        if (store->royalties().empty()) {
            for (auto [amount, currency, songId] :
                 {std::tuple{10.0, "USD", "S"}, {5.0, "EUR", "S"}, {7.0, "USD", ""}}) {
                RoyaltyEntry line;
                line.amount = amount;
                line.currency = currency;
                line.songId = songId;
                store->save(line);
            }
        }
        EXPECT_DOUBLE_EQ(store->earningsFor("S"), c.expected) << c.currency.value_or("unset").toStdString();
        // The 7 USD line has an empty song id and must not appear as a key in the earnings map.
        EXPECT_FALSE(store->earnings().contains(""));
    }
}

// The rule counts its calls in passes, so the test can see when the health cache actually reruns
// the rule.
TEST_F(StoreTest, CatalogScoreIsTheMeanOfSongScoresWithTheFractionDropped) {
    int passes = 0;
    CatalogStore::HealthRules rules;
    rules.issues = [&passes](const Song& song, const CatalogReader&) {
        ++passes;
        using S = HealthIssue::Severity;
        // "A": two warnings and three suggestions (75); others: three suggestions (91).
        const std::vector<S> severities = song.title == "A"
                                              ? std::vector<S>{S::warning, S::warning, S::info, S::info, S::info}
                                              : std::vector<S>{S::info, S::info, S::info};
        HealthIssues issues;
        for (S s : severities)
            issues.append(HealthIssue{song.id, s, HealthKind::missingBPM, "t", "d", DetailTab::overview});
        return issues;
    };
    auto store = open(rules);
    store->save(songNamed("A"));
    store->save(songNamed("B"));
    // The expected scores imply each suggestion costs 3 and each warning 8: B gets 100 − 9 = 91, A
    // gets 100 − 16 − 9 = 75. The mean, 83, has its fraction dropped.
    EXPECT_EQ(store->health().catalogScore(), 83);  // (75 + 91) / 2
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(store->health().score(store->songs()[0].id), 75);
    EXPECT_EQ(store->health().score(store->songs()[1].id), 91);
    EXPECT_EQ(store->health().catalogScore(), 83);
    // Reading scores again must not rerun the rule. Two passes means one per song.
    EXPECT_EQ(passes, 2) << "cached until something changes";

    QSignalSpy changed(store.get(), &CatalogStore::changed);
    const qint64 revision = store->revision();
    // refreshFileStatus sends a change notice without bumping the revision, yet it still clears
    // the health cache.
    store->refreshFileStatus();
    EXPECT_EQ(store->revision(), revision);
    EXPECT_EQ(changed.count(), 1);
    store->health().catalogScore();
    EXPECT_EQ(passes, 4) << "every song is checked again";
    // An unknown id answers an empty list of issues rather than failing.
    EXPECT_TRUE(store->health().issues("no such song").isEmpty());
}

TEST_F(StoreTest, SongAndReleaseLookupsAnswerNoneForMissingIds) {
    auto store = open();
    store->save(songNamed("Here"));
    EXPECT_FALSE(store->song(std::nullopt));
    EXPECT_FALSE(store->song(QString("missing")));
    EXPECT_EQ(store->song(store->songs()[0].id)->title, "Here");
    EXPECT_FALSE(store->release(QString("missing")));
}

// A Master Audio link with an audio extension wins. If there is none, a link of another kind with
// an audio extension is used; the extension match ignores case, so .WAV counts. With no audio
// extension at all, the answer is none.
TEST_F(StoreTest, MasterAudioPrefersAMasterKindWithAnAudioExtension) {
    struct Link {
        const char* kind;
        const char* path;
    };
    struct Case {
        std::vector<Link> links;
        const char* expected;  // path, or "" for none
    };
    const std::vector<Case> cases = {
        {{{"Mix", "/a/mix.wav"}, {"Master Audio", "/a/master.flac"}}, "/a/master.flac"},
        {{{"Master Audio", "/a/master.zip"}, {"Stems", "/a/stem.WAV"}}, "/a/stem.WAV"},
        {{{"Master Audio", "/a/notes.txt"}}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        QSettings().clear();
        // Each case gets its own folder, so links from earlier cases are not in the store.
        folder = testsupport::makeTempDir("master");
        auto store = open();
        for (const Link& l : c.links) {
            FileLink link;
            link.songId = "S";
            link.kind = l.kind;
            link.path = l.path;
            store->save(link);
        }
        const auto master = store->masterAudio("S");
        EXPECT_EQ(master ? master->path : QString(), QString(c.expected));
    }
}

// Tracks come back ordered by disc, so disc 1 track 5 comes before disc 2 track 1. Two of the
// three credits count as writers, and their splits add up to 60 + 40 = 100.
TEST_F(StoreTest, QueriesFollowTheIndexOrders) {
    auto store = open();
    Release first, second;
    first.title = "First";
    second.title = "Second";
    store->save(first);
    store->save(second);
    DeletedBundle placements;
    for (auto [disc, number] : {std::pair{2, 1}, {1, 5}}) {
        ReleaseTrack track;
        track.releaseId = second.id;
        track.songId = "S";
        track.disc = disc;
        track.trackNumber = number;
        placements.tracks.push_back(track);
    }
    // Tracks go in through a bundle insert, not one save at a time.
    store->bundles().insert(placements);
    for (auto [role, split] : {std::pair{"Producer", 0.0}, {"Composer", 60.0}, {"Lyricist", 40.0}}) {
        Credit credit;
        credit.songId = "S";
        credit.role = role;
        credit.split = split;
        store->save(credit);
    }
    const auto tracks = store->tracksFor(second.id);
    ASSERT_EQ(tracks.size(), 2);
    EXPECT_EQ(tracks[0].disc, 1);
    EXPECT_EQ(store->releasesContaining("S").size(), 1);
    EXPECT_EQ(store->releasesContaining("S")[0].title, "Second");
    EXPECT_EQ(store->writersFor("S").size(), 2);
    EXPECT_DOUBLE_EQ(store->writerSplitTotal("S"), 100);
    EXPECT_TRUE(store->creditsFor("T").isEmpty());
}

// A file full of non-database bytes cannot be opened. openOrFallback then opens a store under the
// fallback folder and records a failure message meant for the user, while a good folder records
// none.
TEST_F(StoreTest, AnUnopenableCatalogueFallsBackToATemporaryOne) {
    QFile file(folder + "/Cadenzo.sqlite");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));  // not a database
    file.close();
    const auto store = CatalogStore::openOrFallback(folder);
    EXPECT_TRUE(QFileInfo(store->folder()).path() == DataFolder::fallbackFolder());
    const std::optional<QString> failure = store->openingFailure();  // shown as an error
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure,
              "Couldn't open your catalog (The catalog's database file is damaged). Using a temporary catalog.");
    EXPECT_EQ(CatalogStore::openOrFallback(testsupport::makeTempDir("fine"))->openingFailure(), std::nullopt);
}

// 300 songs with only 40 distinct added times. The expected order comes from std::stable_sort on
// descending time, so ties must keep database order.
TEST_F(StoreTest, LoadingSortsLargeShuffledListsStably) {
    std::vector<Song> stored;
    std::uint32_t seed = 7;
    for (int i = 0; i < 300; ++i) {
        // A fixed seed makes the shuffled times the same on every run.
        seed = seed * 1103515245u + 12345u;
        stored.push_back(songNamed(QString::number(i), double(seed % 40)));  // many ties
    }
    {
        SQLiteDB db(folder + "/Cadenzo.sqlite");
        db.createTable<Song>();
        db.saveAll(stored);
    }
    std::vector<Song> expected = stored;
    std::stable_sort(expected.begin(), expected.end(), [](const Song& a, const Song& b) {
        return a.addedAt.secondsSince1970 > b.addedAt.secondsSince1970;
    });
    auto store = open();
    ASSERT_EQ(store->songs().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(store->songs()[i].title, expected[i].title) << i;
}

// The store's parallel, chunked load must equal a single CatalogLoad::readAll of the same file,
// for songs, credits and royalties. Deleted rowids and rows that make no record are scattered
// through every part.
TEST_F(StoreTest, LoadingLargeTablesInPartsGivesTheListsOfOneRead) {
    // Enough rows that songs and credits are read in several parts side by side, with
    // ties, gaps in the rowids and rows that make no record spread among them.
    {
        SQLiteDB db(folder + "/Cadenzo.sqlite");
        db.createTable<Song>();
        db.createTable<Credit>();
        db.createTable<RoyaltyEntry>();
        std::vector<Song> songs;
        std::vector<Credit> credits;
        std::vector<RoyaltyEntry> lines;
        std::uint32_t seed = 11;
        for (int i = 0; i < 8000; ++i) {
            seed = seed * 1103515245u + 12345u;
            songs.push_back(songNamed(QString::number(i), double(seed % 500)));
            for (int k = 0; k < 4; ++k) {
                Credit c;
                c.songId = songs.back().id;
                c.sortIndex = (seed >> 8) % 7 + k;
                c.name = QString::number(i * 4 + k);
                credits.push_back(std::move(c));
            }
            for (int k = 0; k < 3; ++k) {
                RoyaltyEntry line;
                line.songId = songs.back().id;
                line.amount = i + k;
                lines.push_back(std::move(line));
            }
        }
        db.transaction([&] {
            db.saveAll(songs);
            db.saveAll(credits);
            db.saveAll(lines);
        });
        // Modulo deletes leave gaps throughout each table. The royalties range delete also leaves
        // one long run of missing rowids.
        db.exec(
            "DELETE FROM songs WHERE rowid % 7 = 3; DELETE FROM credits WHERE rowid % 5 = 1; "
            "DELETE FROM royalties WHERE rowid % 3 = 0 OR rowid BETWEEN 9000 AND 15000;");
        // The out-of-range numbers are written at widely spaced rowids, so rows that yield no
        // record fall into many different parts.
        db.exec(
            "UPDATE songs SET bpm = 9e999 WHERE rowid % 97 = 0; "
            "UPDATE credits SET split = 9e999 WHERE rowid % 89 = 0; "
            "UPDATE royalties SET amount = 9e999 WHERE rowid % 83 = 0;");
    }
    auto store = open();
    SQLiteDB one(folder + "/Cadenzo.sqlite");
    const RecordTuple<RecordList> expected = CatalogLoad::readAll(one);
    // Of 8000 songs, about one in seven is deleted, so more than 6000 should remain.
    EXPECT_GT(store->songs().size(), 6000u);
    EXPECT_TRUE(store->songs() == expected.get<Song>());
    EXPECT_TRUE(store->credits() == expected.get<Credit>());
    EXPECT_TRUE(store->royalties() == expected.get<RoyaltyEntry>());
    EXPECT_GT(store->royalties().size(), 10000u);

    // Where each record stands was worked out with the load: a save replaces its
    // record in place, also after the gaps the skipped rows left.
    const auto resaved = [&]<class R>(const RecordList<R>& list) {
        RecordSlot lastSlot{};
        for (auto it = list.begin(); it != list.end(); ++it) lastSlot = it.slot();
        const R last = list[lastSlot];
        const size_t before = list.size();
        store->save(last);
        EXPECT_EQ(list.size(), before) << R::table;
        EXPECT_EQ(list[lastSlot].id, last.id) << R::table;
    };
    resaved(store->songs());
    resaved(store->credits());
    resaved(store->royalties());
}

// Each store operation sends exactly one change notice naming its record kinds and affected songs.
// A royalty maps to its song. Deleting a song with its children sends one notice, one undo change
// and one toast. Undoing a delete reloads everything and sends a whole-catalogue notice.
TEST_F(StoreTest, EachOperationSendsOneNoticeWithItsSongs) {
    auto store = open();
    std::vector<StoreChange> notices;
    QObject::connect(store.get(), &CatalogStore::changed, [&](const StoreChange& c) { notices.push_back(c); });
    QSignalSpy reports(store.get(), &CatalogStore::reported);
    QSignalSpy failures(store.get(), &CatalogStore::failed);
    QSignalSpy undo(&store->bundles(), &RecordBundles::undoStackChanged);

    const Song song = songNamed("Heard");
    store->save(song);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices.back().kinds, RecordKinds(RecordKind::songs));
    EXPECT_EQ(notices.back().songIds, QSet<QString>{song.id});
    EXPECT_FALSE(notices.back().all);
    EXPECT_EQ(notices.back().revision, store->revision());

    RoyaltyEntry line;
    line.songId = song.id;
    store->save(line);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices.back().kinds, RecordKinds(RecordKind::royalties));
    EXPECT_EQ(notices.back().songIds, QSet<QString>{song.id}) << "a child record maps to its song";

    store->deleteSongs({song.id});
    ASSERT_EQ(notices.size(), 3u) << "one notice for the song and all its children";
    EXPECT_EQ(notices.back().songIds, QSet<QString>{song.id});
    EXPECT_TRUE(notices.back().touches(RecordKind::songs) && notices.back().touches(RecordKind::royalties));
    EXPECT_EQ(undo.count(), 1);
    // The toast may come as either a report or a failure, but exactly one of them.
    EXPECT_EQ(reports.count() + failures.count(), 1);  // one toast

    store->bundles().undoLastDelete();  // a reload: the whole catalogue
    ASSERT_EQ(notices.size(), 4u);
    EXPECT_TRUE(notices.back().all);
    EXPECT_TRUE(notices.back().affects(song.id));
}

// On load, a child record's songId shares storage with its song's id when the id is ASCII. A
// non-ASCII id still loads correctly, only as its own copy.
TEST_F(StoreTest, LoadedRecordsShareTheirSongsIdTexts) {
    const Song plain = songNamed("Plain");
    Song accented = songNamed("Accented");
    accented.id = "S\u00C9-1";  // not an ASCII id: loaded as its own copy, just as correctly
    {
        auto store = open();
        for (const Song& song : {plain, accented}) {
            store->save(song);
            Credit credit;
            credit.songId = song.id;
            store->save(credit);
            RoyaltyEntry line;
            line.songId = song.id;
            store->save(line);
        }
    }
    auto store = open();
    const Song loaded = *store->song(plain.id);
    ASSERT_EQ(store->creditsFor(plain.id).size(), 1);
    EXPECT_TRUE(store->creditsFor(plain.id)[0].songId.sharesStorageWith(loaded.id)) << "one copy of the id";
    EXPECT_TRUE(store->royaltiesFor(plain.id)[0].songId.sharesStorageWith(loaded.id));
    ASSERT_EQ(store->creditsFor(accented.id).size(), 1);
    EXPECT_EQ(store->creditsFor(accented.id)[0].songId, accented.id);
}

// The health pass runs on the pool over 40 songs at about 2 ms each, so a save made during the
// pass lands mid-run. That save must still count once the pass reports ready.
TEST_F(StoreTest, HealthWorkedOutOnThePoolTakesInTheChangesMadeMeanwhile) {
    // A rule that counts "!" in the title as critical issues, slow enough that saves
    // land while the pass runs.
    CatalogStore::HealthRules rules;
    rules.issues = [](const Song& song, const CatalogReader&) {
        QThread::msleep(2);
        HealthIssues issues;
        for (QChar c : song.title)
            if (c == u'!')
                issues.append(HealthIssue{song.id, HealthIssue::Severity::critical, HealthKind::missingISRC, "t", "d",
                                          DetailTab::overview});
        return issues;
    };
    auto store = open(rules);
    for (int i = 0; i < 40; ++i) store->save(songNamed(QStringLiteral("Song %1").arg(i)));
    QSignalSpy ready(&store->health(), &HealthCache::changed);

    store->health().warm();
    EXPECT_FALSE(store->health().ready()) << "the pass runs on the pool, not in the call";
    Song edited = store->songs()[5];
    edited.title = "Now with a problem!";
    store->save(edited);
    // One song alone is worked out at once, without waiting for the pass.
    EXPECT_EQ(store->health().issues(edited.id).size(), 1);

    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.count() == 1; }));
    EXPECT_TRUE(store->health().ready());
    EXPECT_EQ(store->health().issues(edited.id).size(), 1) << "the save made during the pass is not lost";
    const int kept = store->health().catalogScore();

    // A pass over a catalogue that was replaced meanwhile is thrown away and run again.
    store->refreshFileStatus();
    store->health().warm();
    store->reloadAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.count() == 2; }));
    EXPECT_EQ(store->health().catalogScore(), kept);
}

// A store filled on the pool and then finished by finishLoading must match one loaded in the
// constructor: same order, credits, ISRC index, earnings and revision.
TEST_F(StoreTest, RecordsReadOnThePoolAreTheRecordsLoadedInTheConstructor) {
    {
        auto store = open();
        for (int i = 0; i < 40; ++i) {
            Song song = songNamed(QStringLiteral("Song %1").arg(i), 1000 + (i * 7) % 13);
            // Every fifth song gets an ISRC and the others an empty one, so the index lookups
            // cover both shared and empty keys.
            song.isrc = i % 5 == 0 ? QStringLiteral("USRC1240000%1").arg(i % 10) : QString();
            store->save(song);
        }
        for (int i = 0; i < 40; i += 3) {
            const RecordId songId = store->songs()[std::size_t(i)].id;
            Credit credit;
            credit.songId = songId;
            credit.role = "Composer";
            credit.split = 100;
            store->save(credit);
            RoyaltyEntry line;
            line.songId = songId;
            line.amount = i;
            store->save(line);
        }
    }
    const auto now = open();
    CatalogStore pooled(folder, QStringLiteral("Cadenzo.sqlite"), {}, CatalogStore::Loading::onPool);
    EXPECT_TRUE(pooled.songs().empty());  // nothing before the records are taken in
    pooled.finishLoading();
    // A second finishLoading must change nothing.
    pooled.finishLoading();  // once only

    EXPECT_EQ(pooled.openingFailure(), std::nullopt);
    ASSERT_EQ(pooled.songs().size(), now->songs().size());
    ASSERT_EQ(pooled.credits().size(), now->credits().size());
    ASSERT_EQ(pooled.royalties().size(), now->royalties().size());
    for (std::size_t i = 0; i < now->songs().size(); ++i) {
        const Song& song = now->songs()[i];
        EXPECT_EQ(pooled.songs()[i].id, song.id) << i;  // the same order
        EXPECT_EQ(pooled.creditsFor(song.id).size(), now->creditsFor(song.id).size()) << i;
        EXPECT_EQ(pooled.index().isrcSongIds(song.isrc), now->index().isrcSongIds(song.isrc)) << i;
        EXPECT_DOUBLE_EQ(pooled.earningsFor(song.id), now->earningsFor(song.id)) << i;
    }
    EXPECT_EQ(pooled.revision(), now->revision());
}

// The fallback with its failure message also works when the records are read on the pool, once
// finishLoading has taken them in.
TEST_F(StoreTest, AnUnopenableCatalogueReadOnThePoolStillFallsBackWithItsReason) {
    QFile file(folder + "/Cadenzo.sqlite");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));  // not a database
    file.close();
    const auto store = CatalogStore::openOrFallback(folder, {}, CatalogStore::Loading::onPool);
    store->finishLoading();
    EXPECT_TRUE(QFileInfo(store->folder()).path() == DataFolder::fallbackFolder());
    const std::optional<QString> failure = store->openingFailure();
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure,
              "Couldn't open your catalog (The catalog's database file is damaged). Using a temporary catalog.");
}
