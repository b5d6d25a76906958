// Deleting songs and releases, undo round trips and bundle inserts.
#include "store_fixture.h"

namespace {

// A song with one record of every kind hanging off it, on a release.
DeletedBundle songWithChildren(const QString& title, const QString& releaseId) {
    // Every child copies song.id right after the Song is built, so they only point at the song if
    // a new Song already carries its id; no test here assigns one. The bundle holds seven rows
    // (song, credit, track, sample, deal, royalty, file). The release is added by the callers that
    // want it, so totalRows is 8 with it and 7 without.
    DeletedBundle b;
    Song song;
    song.title = title;
    b.songs = {song};
    Credit credit;
    credit.songId = song.id;
    ReleaseTrack track;
    track.songId = song.id;
    track.releaseId = releaseId;
    SampleClearance sample;
    sample.songId = song.id;
    SyncDeal deal;
    deal.songId = song.id;
    RoyaltyEntry line;
    line.songId = song.id;
    // This amount is what earningsFor reports for the song once the bundle is back, as the first
    // test checks after undo.
    line.amount = 3;
    FileLink file;
    file.songId = song.id;
    b.credits = {credit};
    b.tracks = {track};
    b.samples = {sample};
    b.syncDeals = {deal};
    b.royalties = {line};
    b.files = {file};
    return b;
}

// Counts rows in the database tables, not in the store's lists in memory, so a test can see
// whether a failed write or undo left anything behind after its rollback.
std::int64_t totalRows(CatalogStore& store) {
    auto& db = store.db();
    return db.count<Song>() + db.count<Credit>() + db.count<Release>() + db.count<ReleaseTrack>() +
           db.count<SampleClearance>() + db.count<SyncDeal>() + db.count<RoyaltyEntry>() + db.count<FileLink>();
}

// Taken by value so both copies can be sorted by id; the vectors then compare equal whatever order
// the store loaded them in. R needs an id with operator< and an operator==.
template <class R>
bool sameSet(std::vector<R> a, std::vector<R> b) {
    const auto byId = [](const R& x, const R& y) { return x.id < y.id; };
    std::sort(a.begin(), a.end(), byId);
    std::sort(b.begin(), b.end(), byId);
    return a == b;
}

}  // namespace

TEST_F(StoreTest, DeletingASongAndUndoingItRestoresEveryRecord) {
    auto store = open();
    Release release;
    release.title = "Night Drive";
    DeletedBundle catalogue = songWithChildren("Intro", release.id);
    catalogue.releases = {release};
    store->bundles().insert(catalogue);
    // Snapshot of every record before the deletion, compared kind by kind against the state after
    // undo.
    const DeletedBundle before = store->everything();
    const QString id = before.songs[0].id;

    // Deleting the song takes its credit, track, sample, deal, royalty and file with it; only the
    // release, which is not the song's child, stays, so one row is left.
    store->deleteSongs({id});
    EXPECT_EQ(totalRows(*store), 1) << "only the release stays";
    EXPECT_TRUE(store->songs().empty());
    EXPECT_TRUE(store->tracks().empty());
    EXPECT_EQ(store->releases().size(), 1u);
    EXPECT_DOUBLE_EQ(store->earningsFor(id), 0);
    EXPECT_EQ(reported->message, "Deleted “Intro”");
    EXPECT_TRUE(reported->canUndo);
    EXPECT_TRUE(store->bundles().canUndoDelete());

    store->bundles().undoLastDelete();
    EXPECT_EQ(reported->message, "Restored “Intro”");
    EXPECT_FALSE(store->bundles().canUndoDelete());
    const DeletedBundle after = store->everything();
    EXPECT_TRUE(sameSet(before.songs, after.songs));
    EXPECT_TRUE(sameSet(before.credits, after.credits));
    EXPECT_TRUE(sameSet(before.tracks, after.tracks));
    EXPECT_TRUE(sameSet(before.samples, after.samples));
    EXPECT_TRUE(sameSet(before.syncDeals, after.syncDeals));
    EXPECT_TRUE(sameSet(before.royalties, after.royalties));
    EXPECT_TRUE(sameSet(before.files, after.files));
    EXPECT_DOUBLE_EQ(store->earningsFor(id), 3);
}

TEST_F(StoreTest, DeletingAReleaseAndUndoingItRestoresItsTracks) {
    auto store = open();
    Release release;
    release.title = "Night Drive";
    DeletedBundle catalogue = songWithChildren("Intro", release.id);
    catalogue.releases = {release};
    store->bundles().insert(catalogue);

    // Deleting a release removes its track but not the song the track points at.
    store->deleteRelease(store->releases()[0]);
    EXPECT_EQ(reported->message, "Deleted release “Night Drive”");
    EXPECT_TRUE(store->releases().empty());
    EXPECT_TRUE(store->tracks().empty());
    EXPECT_EQ(store->songs().size(), 1u);
    store->bundles().undoLastDelete();
    EXPECT_EQ(reported->message, "Restored release “Night Drive”");
    EXPECT_EQ(store->releases().size(), 1u);
    EXPECT_EQ(store->tracksFor(release.id).size(), 1);
}

TEST_F(StoreTest, DeletionLabelsNameTheSongOrCountTheIds) {
    struct Case {
        // A null title stands for a random id no song has, so the label must cope with an id it
        // cannot name.
        std::vector<const char*> titles;  // songs to delete; nullptr: an id no song has
        const char* message;
    };
    const std::vector<Case> cases = {
        {{"Intro"}, "Deleted “Intro”"},
        {{""}, "Deleted “Untitled”"},
        {{nullptr}, "Deleted “Song”"},
        {{"Intro", nullptr}, "Deleted 2 songs"},
    };
    for (const Case& c : cases) {
        // A fresh folder per case keeps the songs and undo stack of earlier cases out of this
        // one's label.
        folder = testsupport::makeTempDir("labels");
        auto store = open();
        QSet<QString> ids;
        for (const char* title : c.titles) {
            if (!title) {
                ids.insert(Text::newId());
                continue;
            }
            const Song song = songNamed(title);
            store->save(song);
            ids.insert(song.id);
        }
        store->deleteSongs(ids);
        EXPECT_EQ(reported->message, c.message);
    }
}

// Deleting an empty set must not bump the revision, report anything or push an undo entry; undo on
// the empty stack must stay silent too.
TEST_F(StoreTest, AnEmptyDeletionChangesNothing) {
    auto store = open();
    const qint64 revision = store->revision();
    store->deleteSongs({});
    EXPECT_EQ(store->revision(), revision);
    EXPECT_FALSE(reported);
    EXPECT_FALSE(store->bundles().canUndoDelete());
    store->bundles().undoLastDelete();  // nothing to undo
    EXPECT_FALSE(reported);
}

TEST_F(StoreTest, OnlySongDeletionsTrimTheUndoStack) {
    auto store = open();
    std::vector<QString> first;
    // 21 song deletions against a stack that keeps 20: the oldest, titled "0", is dropped, so the
    // front is "1".
    for (int i = 0; i < 21; ++i) {
        const Song song = songNamed(QString::number(i));
        store->save(song);
        store->deleteSongs({song.id});
        if (i == 0) first.push_back(song.id);
    }
    ASSERT_EQ(store->bundles().undoStack().size(), 20u);
    EXPECT_EQ(store->bundles().undoStack().front().songs[0].title, "1") << "the first deletion can no longer be undone";
    for (int i = 0; i < 3; ++i) {
        Release release;
        store->save(release);
        store->deleteRelease(release);
    }
    // Release deletions grow the stack past 20 without trimming. The next song deletion then
    // pushes one and drops one, leaving 23.
    EXPECT_EQ(store->bundles().undoStack().size(), 23u);
    const Song song = songNamed("last");
    store->save(song);
    store->deleteSongs({song.id});
    EXPECT_EQ(store->bundles().undoStack().size(), 23u);
}

TEST_F(StoreTest, AFailedDeletionChangesNothing) {
    auto store = open();
    store->bundles().insert(songWithChildren("Kept", "R"));
    // A failure on the file rows comes after the song's other children in the same delete. Every
    // row must survive, so the delete runs as one transaction, and no undo entry is pushed for it.
    injectFailure(*store, "files", "DELETE");
    store->deleteSongs({store->songs()[0].id});
    EXPECT_TRUE(reported->isError);
    EXPECT_EQ(totalRows(*store), 7);
    EXPECT_EQ(store->songs().size(), 1u);
    EXPECT_EQ(store->credits().size(), 1u);
    EXPECT_FALSE(store->bundles().canUndoDelete());
}

TEST_F(StoreTest, AFailedUndoKeepsTheBundleForAnotherTry) {
    auto store = open();
    store->bundles().insert(songWithChildren("Intro", "R"));
    store->deleteSongs({store->songs()[0].id});
    // The restore fails part-way at the royalty row; its transaction rolls back to zero rows, and
    // the bundle stays on the stack so the second undo can restore all seven.
    injectFailure(*store, "royalties", "INSERT");
    store->bundles().undoLastDelete();
    EXPECT_TRUE(reported->isError);
    EXPECT_TRUE(store->bundles().canUndoDelete());
    EXPECT_EQ(totalRows(*store), 0) << "the failed undo rolled back";
    EXPECT_TRUE(store->songs().empty());

    clearFailure(*store, "royalties", "INSERT");
    store->bundles().undoLastDelete();
    EXPECT_EQ(reported->message, "Restored “Intro”");
    EXPECT_EQ(totalRows(*store), 7);
    EXPECT_FALSE(store->bundles().canUndoDelete());
}

TEST_F(StoreTest, UndoReplacesRowsInsertedAgainMeanwhile) {
    auto store = open();
    const DeletedBundle bundle = songWithChildren("Intro", "R");
    store->bundles().insert(bundle);
    store->deleteSongs({bundle.songs[0].id});
    // The same ids are in the tables again before the undo; undo must replace them rather than
    // fail or duplicate, leaving seven rows and one song.
    store->bundles().insert(bundle);
    store->bundles().undoLastDelete();
    EXPECT_EQ(totalRows(*store), 7);
    EXPECT_EQ(store->songs().size(), 1u);
}

TEST_F(StoreTest, AFailedInsertThrowsAndWritesNothing) {
    auto store = open();
    injectFailure(*store, "files", "INSERT");
    EXPECT_THROW(store->bundles().insert(songWithChildren("Intro", "R")), DBError);
    EXPECT_EQ(totalRows(*store), 0);
    EXPECT_TRUE(store->songs().empty());
    // A bundle with no records still goes through the commit and reload, and leaves the store
    // empty.
    store->bundles().insert(DeletedBundle{});  // an empty bundle commits and reloads
    EXPECT_TRUE(store->songs().empty());
}

TEST_F(StoreTest, ALargeInsertKeepsTheChildIndexesAlsoWhenItFails) {
    auto store = open();
    const auto hasIndex = [&] {
        return store->db().scalarInt("SELECT COUNT(*) FROM sqlite_master WHERE name='idx_credits_songId';") == 1;
    };
    DeletedBundle big;
    // 6000 credits spread over 50 song ids give 120 per id; "7" is one of them (i % 50 == 7),
    // which is what creditsFor checks at the end.
    for (int i = 0; i < 6000; ++i) {
        Credit credit;
        credit.songId = QString::number(i % 50);
        big.credits.push_back(credit);
    }
    FileLink link;
    big.files = {link};
    injectFailure(*store, "files", "INSERT");
    // The index on credits.songId must be present both after the failed insert's rollback and
    // after the successful one.
    EXPECT_THROW(store->bundles().insert(big), DBError);
    EXPECT_TRUE(hasIndex());
    EXPECT_EQ(store->db().count<Credit>(), 0);

    clearFailure(*store, "files", "INSERT");
    store->bundles().insert(big);
    EXPECT_TRUE(hasIndex());
    EXPECT_EQ(store->creditsFor("7").size(), 120);
}

// Deleting songs scattered through the lists closes every gap: the records left keep
// their order and values, each is still found by its id, and the index matches one
// built afresh. Four credits per song, so a deletion of five songs leaves twenty gaps.
TEST_F(StoreTest, DeletingScatteredSongsKeepsTheOtherRecordsInOrder) {
    // A middle song, the first, the last, three apart, and five at both ends and between.
    const std::vector<std::vector<int>> deletions = {{7}, {0}, {11}, {2, 5, 9}, {0, 3, 6, 8, 11}};
    for (const std::vector<int>& gone : deletions) {
        SCOPED_TRACE(testing::PrintToString(gone));
        // Settings and folder are reset per case so each starts from an empty store.
        QSettings().clear();
        folder = testsupport::makeTempDir(QStringLiteral("store"));
        auto store = open();
        DeletedBundle catalogue;
        for (int i = 0; i < 12; ++i) catalogue.songs.push_back(songNamed(QString::number(i), 1000 - i));
        // With k in the outer loop the credits run song0/0 … song11/0, then song0/1 and so on, so
        // each song's four credits lie twelve apart.
        for (int k = 0; k < 4; ++k)  // the credits of one song lie apart, as a load by sort index gives them
            for (const Song& song : catalogue.songs) {
                Credit credit;
                credit.songId = song.id;
                credit.name = song.title + "/" + QString::number(k);
                credit.sortIndex = k;
                catalogue.credits.push_back(credit);
            }
        store->bundles().insert(catalogue);
        // Builds the index before the deletion, so deleteSongs has to update an existing index
        // rather than build a new one.
        store->index();
        const DeletedBundle before = store->everything();

        QSet<QString> ids;
        for (int i : gone) ids.insert(before.songs[size_t(i)].id);
        store->deleteSongs(ids);

        // The expected lists: the snapshot minus records whose owner id was deleted, in their
        // original order.
        const auto kept = [&]<class R, class Id>(const std::vector<R>& list, Id R::*owner) {
            std::vector<R> out;
            for (const R& r : list)
                if (!ids.contains(r.*owner)) out.push_back(r);
            return out;
        };
        ASSERT_EQ(store->songs(), kept(before.songs, &Song::id));
        ASSERT_EQ(store->credits(), kept(before.credits, &Credit::songId));
        // An index built afresh from what is left; the store's updated index must match its song
        // positions and credit entries.
        const CatalogIndex built(store->songs(), store->credits(), store->releases(), store->tracks(), store->samples(),
                                 store->syncDeals(), store->royalties(), store->files());
        EXPECT_EQ(store->index().songPos, built.songPos);
        EXPECT_EQ(store->index().credits, built.credits);
        // Saving each record left replaces it where it stands instead of adding it.
        const std::vector<Credit> left = store->credits().toVector();
        // Saving a credit that is already there must overwrite it in place: the count stays the
        // same, every note reads "seen", and the index is unchanged.
        for (Credit credit : left) {
            credit.notes = "seen";
            store->save(credit);
        }
        EXPECT_EQ(store->credits().size(), kept(before.credits, &Credit::songId).size());
        for (const Credit& credit : store->credits()) EXPECT_EQ(credit.notes, "seen") << credit.name.toStdString();
        EXPECT_EQ(store->index().credits, built.credits);
    }
}
