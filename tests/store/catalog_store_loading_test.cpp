// A catalogue whose records are still being read on the pool: empty until they arrive,
// taken in with one notice for the whole catalogue, and every write waiting for them.
#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <functional>
#include <stop_token>
#include <vector>

#include "platform/work_stopped.h"
#include "store/catalog_backups.h"
#include "store/catalog_file.h"
#include "store/catalog_load.h"
#include "store/store_edit.h"
#include "store/store_error.h"
#include "store_fixture.h"
#include "support/broken_catalogue.h"

namespace {

// Fixture whose SetUp builds one fixed catalogue on disk, so every test in this file opens a
// pool-loaded store over the same known records and can check what the read brings back.
class LoadingStoreTest : public StoreTest {
protected:
    // Five songs, a backup of them, a sixth song, a credit, a release of two tracks and a
    // deal, written by a store that is closed again.
    void SetUp() override {
        // The base SetUp runs first because it prepares the folder and clock that open() and
        // openLoading() rely on.
        StoreTest::SetUp();
        auto store = open();
        for (int i = 0; i < 6; ++i) {
            // The backup is taken when i is 5, before the sixth song is saved and before the
            // credit, release and deal exist. It therefore holds five songs and no release, which
            // is what the restore case expects.
            if (i == 5) backup = *store->backups().backupNow();
            // Each song gets its own added time (1000 to 1005), so the order of songs after a load
            // is fixed.
            songs.push_back(songNamed(QStringLiteral("Song %1").arg(i), 1000 + i));
            store->save(songs.back());
        }
        credit.songId = songs[0].id;
        credit.name = "Ada";
        credit.role = "Composer";
        credit.split = 100;
        store->save(credit);
        // newRelease returns an optional. Dereferencing it assumes the store created the release.
        release = *store->newRelease();
        store->addTrack(songs[0].id, release.id);
        store->addTrack(songs[1].id, release.id);
        // The two placements are kept as read back from the store, so later cases can remove or
        // move them by their stored values.
        tracks = store->tracksFor(release.id);
        deal.songId = songs[2].id;
        deal.stage = "Pitched";
        store->save(deal);
    }

    // The store holds what SetUp wrote, no more and no less.
    void expectAsSetUpWrote(const CatalogStore& store) const {
        EXPECT_EQ(store.songs().size(), 6u);
        EXPECT_EQ(store.credits().size(), 1u);
        EXPECT_EQ(store.releases().size(), 1u);
        EXPECT_EQ(store.tracks().size(), 2u);
        ASSERT_EQ(store.syncDeals().size(), 1u);
        EXPECT_EQ(store.syncDeals()[0].stage, "Pitched");
        for (const Song& song : songs) {
            ASSERT_TRUE(store.song(song.id));
            EXPECT_EQ(store.song(song.id)->title, song.title);
            EXPECT_FALSE(store.song(song.id)->favorite);
        }
    }

    // Opens the fixture's file with Loading::onPool, so the constructor returns at once and the
    // records are still being read. The fixture clock is set here because the constructor does not
    // take it.
    std::unique_ptr<CatalogStore> openLoading() {
        auto store = std::make_unique<CatalogStore>(folder, QStringLiteral("Cadenzo.sqlite"),
                                                    CatalogStore::HealthRules{}, CatalogStore::Loading::onPool);
        store->setClock([this] { return clock; });
        return store;
    }

    // Two new songs with fresh ids. Both the bundle-insert and import cases use this, and each
    // expects eight songs afterwards.
    static DeletedBundle twoSongs() {
        DeletedBundle bundle;
        bundle.songs = {songNamed("Imported A"), songNamed("Imported B")};
        return bundle;
    }

    std::vector<Song> songs;
    Credit credit;
    Release release;
    QList<ReleaseTrack> tracks;
    SyncDeal deal;
    QString backup;
};

// The store starts empty while the read runs, then takes everything in with a single
// whole-catalogue notice. A later finishLoading adds nothing: no second loaded signal, no second
// notice, no failure.
TEST_F(LoadingStoreTest, TheRecordsArriveOnTheirOwnWithOneNoticeForTheWholeCatalogue) {
    const auto store = openLoading();
    EXPECT_TRUE(store->isLoading());
    EXPECT_TRUE(store->songs().empty());  // empty and consistent until the records arrive
    EXPECT_TRUE(store->creditsFor(songs[0].id).isEmpty());
    EXPECT_FALSE(store->index().songPosition(songs[0].id));
    std::vector<StoreChange> notices;
    // The handler checks the state at the moment the notice fires. Loading must already be over
    // and all six songs present, so a listener never sees a notice ahead of its data.
    QObject::connect(store.get(), &CatalogStore::changed, [&](const StoreChange& change) {
        EXPECT_FALSE(store->isLoading());
        EXPECT_EQ(store->songs().size(), 6u);  // already in when the notice goes
        notices.push_back(change);
    });
    QSignalSpy loaded(store.get(), &CatalogStore::loaded);
    QSignalSpy failed(store.get(), &CatalogStore::loadFailed);

    // Spins the event loop until the pool's queued arrival delivers loaded. The test fails if that
    // never happens within QSignalSpy's wait time.
    ASSERT_TRUE(loaded.wait());
    EXPECT_FALSE(store->isLoading());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].all);
    // The notice carries the store's current revision, so a listener can compare it with what it
    // last saw.
    EXPECT_EQ(notices[0].revision, store->revision());
    EXPECT_EQ(store->songs().size(), 6u);
    EXPECT_EQ(store->creditsFor(songs[0].id).size(), 1);
    EXPECT_EQ(store->tracksFor(release.id).size(), 2);
    store->finishLoading();  // nothing more to take in
    // Delivers anything still queued, so the counts below also prove that no late arrival emits a
    // second time.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_EQ(failed.count(), 0);
    EXPECT_EQ(store->openingFailure(), std::nullopt);
}

// Every operation that writes, or reads the catalogue to write, made before the records
// arrived: it takes them in first. One that writes, made before the file is judged whole,
// changes nothing and says so; made after, it acts on the records as they are in the
// database. Nothing is lost, in memory or on disk, also once the records' own arrival has
// come round.
struct WhileLoading {
    // Label shown through SCOPED_TRACE, so a failing expectation names its case.
    const char* name;
    // The operation under test, run while the store is still loading.
    std::function<void(CatalogStore&)> act;
    // Run three times: right after the act, after the pool's arrival is delivered, and on a
    // freshly opened store that reads only the database.
    std::function<void(const CatalogStore&)> check;
    bool writes = true;  // refused until the file is judged whole
};

// Each case runs twice on a loading store. Cases marked as writes are first refused while the file
// is being judged, and that refusal must leave SetUp's records intact. After finishJudging the
// same act runs again and must land on the loaded records in memory and on disk.
TEST_F(LoadingStoreTest, AWriteMadeWhileLoadingActsOnTheLoadedRecords) {
    const QString s0 = songs[0].id, s1 = songs[1].id, s2 = songs[2].id, s3 = songs[3].id;
    // Returns "(gone)" for a missing id, so a check can fail with a readable message instead of
    // dereferencing an empty optional.
    const auto titleOf = [](const CatalogStore& store, const QString& id) {
        const std::optional<Song> song = store.song(id);
        return song ? song->title : QStringLiteral("(gone)");
    };
    // Formats the release's tracks as "number:songId" in store order, so track numbering and order
    // are compared in a single list equality.
    const auto trackSongs = [this](const CatalogStore& store) {
        QStringList out;
        for (const ReleaseTrack& t : store.tracksFor(release.id))
            out << QString::number(t.trackNumber) + QLatin1Char(':') + t.songId;
        return out;
    };
    const std::vector<WhileLoading> cases = {
        {"save a song",
         [&](CatalogStore& s) {
             Song song = songs[3];
             song.title = "Renamed";
             s.save(song);
         },
         [&](const CatalogStore& s) {
             EXPECT_EQ(s.songs().size(), 6u);
             EXPECT_EQ(titleOf(s, s3), "Renamed");
             EXPECT_EQ(titleOf(s, s0), "Song 0");
         }},
        {"toggle a favourite", [&](CatalogStore& s) { s.toggleFavorite(s3); },
         [&](const CatalogStore& s) { EXPECT_TRUE(s.song(s3)->favorite); }},
        {"new song", [&](CatalogStore& s) { s.newSong("Fresh"); },
         [&](const CatalogStore& s) {
             ASSERT_EQ(s.songs().size(), 7u);
             // A new song goes to the front of songs(), so index 0 is the one just made.
             EXPECT_EQ(s.songs()[0].title, "Fresh");
         }},
        {"save a credit",
         [&](CatalogStore& s) {
             Credit more = credit;
             // A fresh id makes this a second credit rather than an overwrite of SetUp's credit.
             more.id = RecordId::generate();
             more.songId = s1;
             s.save(more);
         },
         [&](const CatalogStore& s) {
             EXPECT_EQ(s.creditsFor(s1).size(), 1);
             EXPECT_EQ(s.creditsFor(s0).size(), 1);
         }},
        {"remove a credit", [&](CatalogStore& s) { s.remove(credit); },
         [&](const CatalogStore& s) {
             EXPECT_TRUE(s.creditsFor(s0).isEmpty());
             EXPECT_EQ(s.songs().size(), 6u);
         }},
        {"move a deal", [&](CatalogStore& s) { s.moveDeal(deal.id, "Licensed"); },
         [&](const CatalogStore& s) {
             ASSERT_EQ(s.syncDeals().size(), 1u);
             EXPECT_EQ(s.syncDeals()[0].stage, "Licensed");
         }},
        {"new release", [&](CatalogStore& s) { s.newRelease(); },
         [&](const CatalogStore& s) {
             EXPECT_EQ(s.releases().size(), 2u);
             EXPECT_EQ(s.tracks().size(), 2u);
         }},
        {"add a track", [&](CatalogStore& s) { s.addTrack(s2, release.id); },
         [&](const CatalogStore& s) {
             // Appending s2 gives it the next number after the two existing tracks: 3.
             EXPECT_EQ(trackSongs(s), QStringList({"1:" + s0, "2:" + s1, "3:" + s2}));
         }},
        {"remove a track", [&](CatalogStore& s) { s.removeTrack(tracks[0]); },
         [&](const CatalogStore& s) { EXPECT_EQ(trackSongs(s), QStringList({"1:" + s1})); }},
        {"move a track", [&](CatalogStore& s) { s.moveTrack(tracks[1], -1); },
         [&](const CatalogStore& s) {
             // Moving the second track by -1 swaps it with the first, giving 1:s1 and 2:s0.
             EXPECT_EQ(trackSongs(s), QStringList({"1:" + s1, "2:" + s0}));
         }},
        {"edit",
         [&](CatalogStore& s) {
             s.edit([&](StoreEdit& edit) {
                 Song song = songs[3];
                 song.title = "Edited";
                 edit.save(song);
                 edit.remove(credit);
             });
         },
         [&](const CatalogStore& s) {
             EXPECT_EQ(titleOf(s, s3), "Edited");
             EXPECT_EQ(s.songs().size(), 6u);
             EXPECT_TRUE(s.creditsFor(s0).isEmpty());
         }},
        {"delete songs", [&](CatalogStore& s) { s.deleteSongs({s0}); },
         [&](const CatalogStore& s) {
             EXPECT_EQ(s.songs().size(), 5u);
             EXPECT_TRUE(s.creditsFor(s0).isEmpty());
             // Deleting s0 removes its credit and its track. The s1 placement keeps number 2, so
             // deleting songs does not renumber tracks.
             EXPECT_EQ(trackSongs(s), QStringList({"2:" + s1}));
         }},
        {"delete a release", [&](CatalogStore& s) { s.deleteRelease(release); },
         [&](const CatalogStore& s) {
             EXPECT_TRUE(s.releases().empty());
             EXPECT_TRUE(s.tracks().empty());
             EXPECT_EQ(s.songs().size(), 6u);
         }},
        {"insert a bundle", [&](CatalogStore& s) { s.bundles().insert(twoSongs()); },
         [&](const CatalogStore& s) { EXPECT_EQ(s.songs().size(), 8u); }},
        {"import", [&](CatalogStore& s) { s.adoptImport(CatalogStore::writeImport(s.prepareImport(twoSongs()))); },
         [&](const CatalogStore& s) {
             EXPECT_EQ(s.songs().size(), 8u);
             EXPECT_EQ(s.creditsFor(s0).size(), 1);
         }},
        {"reload", [&](CatalogStore& s) { s.reloadAll(); },
         [&](const CatalogStore& s) { EXPECT_EQ(s.songs().size(), 6u); },
         false},
        {"refresh file status", [&](CatalogStore& s) { s.refreshFileStatus(); },
         [&](const CatalogStore& s) { EXPECT_EQ(s.songs().size(), 6u); },
         false},
        {"erase everything", [&](CatalogStore& s) { s.backups().eraseEverything(); },
         [&](const CatalogStore& s) {
             EXPECT_TRUE(s.songs().empty());
             EXPECT_TRUE(s.releases().empty());
         }},
        {"restore a backup", [&](CatalogStore& s) { s.backups().restore(backup); },
         [&](const CatalogStore& s) {
             // The backup holds only the five songs saved before it, with no release.
             EXPECT_EQ(s.songs().size(), 5u);
             EXPECT_TRUE(s.releases().empty());
         },
         false},
        {"take a snapshot", [&](CatalogStore& s) { EXPECT_EQ(s.snapshot()->songs().size(), 6u); },
         [&](const CatalogStore& s) { EXPECT_EQ(s.songs().size(), 6u); },
         false},
        {"take every record", [&](CatalogStore& s) { EXPECT_EQ(s.everything().songs.size(), 6u); },
         [&](const CatalogStore& s) { EXPECT_EQ(s.credits().size(), 1u); },
         false},
    };
    for (const WhileLoading& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on the catalogue as SetUp wrote it.
        const QString kept = folder;
        // Each case works on a copy of SetUp's file in a new temporary folder, so no case sees
        // another case's changes. The fixture folder is swapped because openLoading and open read
        // it.
        folder = testsupport::makeTempDir(QStringLiteral("loading"));
        ASSERT_TRUE(QFile::copy(kept + "/Cadenzo.sqlite", folder + "/Cadenzo.sqlite"));
        {
            const auto store = openLoading();
            QSignalSpy loaded(store.get(), &CatalogStore::loaded);
            ASSERT_TRUE(store->isLoading());
            if (c.writes) {
                // A writing case expects the store to be judging the file. That is why its first
                // act must be refused.
                ASSERT_TRUE(store->judging());
                QSignalSpy failed(store.get(), &CatalogStore::failed);
                QString refusal;
                // A refusal can arrive in either of two ways: thrown as a StoreError or emitted on
                // failed. Both are collected into one string. If both happen, the failed message
                // wins.
                try {
                    c.act(*store);
                } catch (const StoreError& error) {
                    refusal = error.message();
                }
                if (!failed.isEmpty()) refusal = failed.last().at(0).toString();
                // The message may carry a prefix but must end with the store's judging refusal
                // text. It is printed on failure.
                EXPECT_TRUE(refusal.endsWith(CatalogStore::judgingRefusal())) << refusal.toStdString();
                // Even a refused write takes the records in first. The store is no longer loading
                // and holds exactly what SetUp wrote.
                EXPECT_FALSE(store->isLoading());
                expectAsSetUpWrote(*store);
                store->finishJudging();
            }
            // The second act comes after finishJudging for writing cases, and is the only act for
            // the others.
            c.act(*store);
            EXPECT_FALSE(store->isLoading());
            // Exactly one loaded, whether the act or the earlier refused act took the records in.
            EXPECT_EQ(loaded.count(), 1);
            c.check(*store);
            // The records' own arrival, queued by the pool, finds them taken in already.
            QCoreApplication::sendPostedEvents();
            EXPECT_EQ(loaded.count(), 1);
            c.check(*store);
        }
        // A store opened normally reads only the file, so this check proves the change reached the
        // database.
        c.check(*open());  // what the database holds
        // The fixture folder is put back so the next case copies from SetUp's original file.
        folder = kept;
    }
}

TEST_F(LoadingStoreTest, RecordsThatCannotBeReadAreSentAsAFailureAndNothingIsWritten) {
    // Damages the songs table so that the pool's read fails.
    ASSERT_TRUE(testsupport::breakTable(folder + "/Cadenzo.sqlite", "songs"));
    const auto store = openLoading();
    QSignalSpy loaded(store.get(), &CatalogStore::loaded);
    QSignalSpy failed(store.get(), &CatalogStore::loadFailed);
    // Waits for loadFailed instead of loaded. From then on the store stays empty and marked
    // unreadable.
    ASSERT_TRUE(failed.wait());
    EXPECT_FALSE(store->isLoading());
    EXPECT_TRUE(store->recordsUnreadable());
    EXPECT_EQ(loaded.count(), 0);
    const QString reason = failed.at(0).at(0).toString();
    EXPECT_FALSE(reason.isEmpty());
    // The failure reason from the signal is also kept as the store's opening failure, so it can be
    // shown later.
    EXPECT_EQ(store->openingFailure(), reason);
    EXPECT_TRUE(store->songs().empty());

    // A write does nothing now: none goes to a catalogue whose records are not in memory.
    const qint64 revision = store->revision();
    // Every write path is refused here. newSong answers nullopt, save and deleteRelease return
    // quietly, and the edit and bundle insert throw StoreError. None of them may move the
    // revision.
    EXPECT_EQ(store->newSong("Lost"), std::nullopt);
    store->save(credit);
    store->deleteRelease(release);
    EXPECT_THROW(store->edit([&](StoreEdit& edit) { edit.save(songs[0]); }), StoreError);
    EXPECT_THROW(store->bundles().insert(twoSongs()), StoreError);
    EXPECT_EQ(store->revision(), revision);
    // Counts are read through fresh connections to the file, so they show the on-disk rows rather
    // than the empty memory.
    EXPECT_EQ(SQLiteDB(store->dbPath()).scalarInt("SELECT count(*) FROM credits;"), 1);
    EXPECT_EQ(SQLiteDB(store->dbPath()).scalarInt("SELECT count(*) FROM releases;"), 1);
}

// A read of the records asked to stop (as a store that goes asks it) reads no more and says
// that it stopped: neither records that cannot be read, nor a reason to read them again
// another way.
TEST_F(LoadingStoreTest, AReadAskedToStopReadsNoMoreAndSaysSo) {
    const QString path = folder + QStringLiteral("/Cadenzo.sqlite");
    std::stop_source stop;
    // The stop is requested before either read starts, so both must notice it at once.
    stop.request_stop();
    // The catalogue read reports the stop as WorkStopped rather than as unreadable records.
    EXPECT_THROW(CatalogLoad::readAll(path, stop.get_token()), WorkStopped);
    int indexes = SQLITE_OK;
    try {
        // The index check reports the stop as a DBError. The code is captured so it can be
        // compared, and stays SQLITE_OK if nothing is thrown.
        CatalogFile::requireIndexesReadable(path, stop.get_token());
    } catch (const DBError& error) {
        indexes = error.code();
    }
    // SQLITE_INTERRUPT shows the stop interrupted SQLite itself rather than surfacing as some
    // other read failure.
    EXPECT_EQ(indexes, SQLITE_INTERRUPT);
    // The same file read without a stop token returns all six songs, so the file itself is fine.
    EXPECT_EQ(CatalogLoad::readAll(path).lists.get<Song>().size(), songs.size());  // not asked to stop
}

TEST_F(LoadingStoreTest, AStoreThatGoesWhileItsRecordsAreReadEndsCleanly) {
    // Each store is destroyed while its pool read is still running. Four runs repeat the teardown
    // so its timing varies.
    for (int run = 0; run < 4; ++run) {
        const auto store = openLoading();
        EXPECT_TRUE(store->isLoading());
    }
    // The arrivals queued for the stores that went went with them.
    QCoreApplication::sendPostedEvents();
}

}  // namespace
