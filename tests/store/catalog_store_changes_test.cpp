// Record changes: the row is written first, memory follows only on success.
#include "store/prefs.h"
#include "store/store_edit.h"
#include "store_fixture.h"

// New ids are added at the end. Saving a known id replaces that entry where it is: A is still
// first after its rename, and the table holds two rows.
TEST_F(StoreTest, SavingAppendsThenReplacesInPlace) {
    auto store = open();
    Credit a, b;
    a.name = "A";
    b.name = "B";
    store->save(a);
    store->save(b);
    a.name = "A2";
    store->save(a);
    ASSERT_EQ(store->credits().size(), 2u);
    EXPECT_EQ(store->credits()[0].name, "A2");
    EXPECT_EQ(store->db().count<Credit>(), 2);
}

TEST_F(StoreTest, DeletingAnUnknownIdStillCountsAsAChange) {
    auto store = open();
    store->save(Credit{});
    const qint64 revision = store->revision();
    Credit unknown;
    // A credit never saved: the list keeps its one entry, but the revision still goes up by one.
    store->remove(unknown);
    EXPECT_EQ(store->credits().size(), 1u);
    EXPECT_EQ(store->revision(), revision + 1);
}

TEST_F(StoreTest, AFailedWriteShowsTheErrorAndLeavesMemory) {
    auto store = open();
    Song song = songNamed("Before");
    store->save(song);
    // Later inserts into songs fail. Since this save updates an existing song, the update goes
    // through this path too.
    injectFailure(*store, "songs", "INSERT");
    song.title = "After";
    const qint64 revision = store->revision();
    store->save(song);
    ASSERT_TRUE(reported);
    EXPECT_TRUE(reported->isError);
    EXPECT_TRUE(reported->message.contains("injected failure"));
    // Memory keeps "Before" and the revision does not move. The failure message, with its text, is
    // reported as an error.
    EXPECT_EQ(store->songs()[0].title, "Before");
    EXPECT_EQ(store->revision(), revision);
}

TEST_F(StoreTest, SavingASongStampsItAndNormalisesTheKey) {
    auto store = open();
    Song song = songNamed("Key");
    song.musicalKey = "8A";
    store->save(song);
    // "8A" is stored as "A minor", and `updatedAt` is set to `clock`.
    EXPECT_EQ(store->songs()[0].musicalKey, "A minor");
    EXPECT_EQ(store->songs()[0].updatedAt, clock);
    song.musicalKey = "not a key";
    store->save(song);
    // Text that is not a key is kept exactly as written.
    EXPECT_EQ(store->songs()[0].musicalKey, "not a key");
    // A key in its normal form keeps its text: a batch saving every song of the catalogue
    // would otherwise leave a copy of it per song.
    song = store->songs()[0];
    song.musicalKey = "A minor";
    store->save(song);
    const Song stored = store->songs()[0];
    store->save(stored);
    // Saving an already normal key keeps the same shared text as the stored song.
    EXPECT_TRUE(store->songs()[0].musicalKey.sharesWith(stored.musicalKey));
}

TEST_F(StoreTest, NewSongTakesThePreferencesAndGoesFirst) {
    struct Case {
        QString artist, label, phonogramOwner;
    };
    for (const Case& c : {Case{"", "", ""}, Case{"Ada", "", "Ada"}, Case{"Ada", "Lux", "Lux"}}) {
        QSettings().clear();
        folder = testsupport::makeTempDir("newsong");
        Prefs::setDefaultArtist(c.artist);
        Prefs::setDefaultLabel(c.label);
        auto store = open();
        store->save(songNamed("Older"));
        const auto song = store->newSong();
        ASSERT_TRUE(song);
        // The year comes from `clock`, so the lines do not depend on the actual date.
        const QString year = QString::number(clock.toQDateTime().date().year());
        EXPECT_EQ(song->title, "New Song");
        EXPECT_EQ(song->artist, c.artist);
        EXPECT_EQ(song->label, c.label);
        // With no artist, the line ends in "© year " with a trailing space.
        EXPECT_EQ(song->copyrightLine, "\u00A9 " + year + " " + c.artist);
        EXPECT_EQ(song->phonogramLine, "\u2117 " + year + " " + c.phonogramOwner);
        ASSERT_EQ(store->songs().size(), 2u);
        // The new song is placed before the song that already existed.
        EXPECT_EQ(store->songs()[0].id, song->id);
        EXPECT_EQ(store->songs()[1].title, "Older");
    }
}

TEST_F(StoreTest, NewSongAndReleaseGiveNothingWhenTheWriteFails) {
    auto store = open();
    injectFailure(*store, "songs", "INSERT");
    injectFailure(*store, "releases", "INSERT");
    // Both writes fail, so nothing is returned, nothing is added to memory, and an error is
    // reported.
    EXPECT_FALSE(store->newSong());
    EXPECT_FALSE(store->newRelease());
    EXPECT_TRUE(store->songs().empty());
    EXPECT_TRUE(store->releases().empty());
    EXPECT_TRUE(reported->isError);
}

TEST_F(StoreTest, FavouriteFlipsTwiceBackWithTheSecondStamp) {
    auto store = open();
    store->save(songNamed("Fav"));
    const QString id = store->songs()[0].id;
    store->toggleFavorite(id);
    EXPECT_TRUE(store->songs()[0].favorite);
    // The second toggle is 60 seconds later, so `updatedAt` matching `clock` proves it was stamped
    // again.
    clock = clock.addingSeconds(60);
    store->toggleFavorite(id);
    EXPECT_FALSE(store->songs()[0].favorite);
    EXPECT_EQ(store->songs()[0].updatedAt, clock);
    // An unknown id changes nothing and reports nothing.
    store->toggleFavorite("missing");  // nothing happens
    EXPECT_FALSE(reported);
}

TEST_F(StoreTest, MovingADealSetsItsDatesAndConfirms) {
    struct Case {
        const char* stage;
        bool licensedBefore, paidBefore;
        bool licensedAfter, paidAfter;  // whether the dates equal the move's time
    };
    const Date earlier{1000};
    // Traces the cases. To Licensed from no dates: the licensed date becomes now. To Paid from
    // none: both become now. To Paid with a licensed date already set: it stays, and paid becomes
    // now. To Pitched with both set: both stay.
    for (const Case& c : {Case{"Licensed", false, false, true, false}, Case{"Paid", false, false, true, true},
                          Case{"Paid", true, false, false, true}, Case{"Pitched", true, true, false, false}}) {
        folder = testsupport::makeTempDir("deal");
        auto store = open();
        SyncDeal deal;
        deal.stage = "Quoted";
        deal.project = "Night Drive";
        if (c.licensedBefore) deal.dateLicensed = earlier;
        if (c.paidBefore) deal.datePaid = earlier;
        store->save(deal);
        store->moveDeal(deal.id, c.stage);
        const SyncDeal& moved = store->syncDeals()[0];
        EXPECT_EQ(moved.stage, c.stage);
        EXPECT_EQ(moved.dateLicensed, c.licensedAfter ? std::optional(clock) : deal.dateLicensed) << c.stage;
        EXPECT_EQ(moved.datePaid, c.paidAfter ? std::optional(clock) : deal.datePaid) << c.stage;
        // The confirmation names the project, with the stage moved to.
        EXPECT_EQ(reported->message, QString("Moved “Night Drive” to ") + c.stage);
    }
}

TEST_F(StoreTest, MovingADealNamesTheLicenseeAndConfirmsOnlyAStoredMove) {
    auto store = open();
    SyncDeal deal;
    deal.licensee = "Velocity";
    store->save(deal);
    store->moveDeal(deal.id, "Quoted");
    // With no project, the confirmation names the licensee instead.
    EXPECT_EQ(reported->message, "Moved “Velocity” to Quoted");

    injectFailure(*store, "sync_deals", "INSERT");
    // The stored move fails. The error stays reported, with no confirmation after it, and the
    // stage stays Quoted.
    store->moveDeal(deal.id, "Paid");
    EXPECT_TRUE(reported->isError) << "the failure stays visible, no “Moved” over it";
    EXPECT_EQ(store->syncDeals()[0].stage, "Quoted");

    // Cleared so that any message from the next move would show.
    reported.reset();
    store->moveDeal(deal.id, "Quoted");  // already there: nothing
    EXPECT_FALSE(reported);
}

TEST_F(StoreTest, SavingAFileLinkForgetsItsCachedExistence) {
    auto store = open();
    const QString path = folder + "/late.wav";
    // Asked before the file exists, so `false` may be held in the shared cache for this path.
    EXPECT_FALSE(FileStatus::shared().exists(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    FileLink link;
    link.path = path;
    store->save(link);
    // After the save, the link sees the file that was created later, so the save dropped the
    // cached answer.
    EXPECT_TRUE(store->files()[0].exists());
}

TEST_F(StoreTest, TrackListsStayNumbered) {
    auto store = open();
    Release release;
    store->save(release);
    const auto numbers = [&] {
        std::vector<std::pair<qint64, qint64>> out;
        for (const ReleaseTrack& t : store->tracksFor(release.id)) out.push_back({t.disc, t.trackNumber});
        return out;
    };
    DeletedBundle placements;
    // Disc 1 holds tracks 1, 2 and 7, with a gap. Disc 2 holds track 1.
    for (auto [song, disc, number] : {std::tuple{"a", 1, 1}, {"b", 1, 2}, {"c", 1, 7}, {"d", 2, 1}}) {
        ReleaseTrack t;
        t.releaseId = release.id;
        t.songId = song;
        t.disc = disc;
        t.trackNumber = number;
        placements.tracks.push_back(t);
    }
    store->bundles().insert(placements);
    store->addTrack("e", release.id);
    // "e" goes on as track 8 of disc 1. "a" is already on the release, so adding it changes
    // nothing.
    store->addTrack("a", release.id);  // already on it: nothing
    EXPECT_EQ(numbers(), (std::vector<std::pair<qint64, qint64>>{{1, 1}, {1, 2}, {1, 7}, {1, 8}, {2, 1}}));

    // Removing the second track renumbers disc 1 from 1 with no gaps: 1, 2, 7, 8 become 1, 2, 3.
    // Disc 2 stays as it is.
    store->removeTrack(store->tracksFor(release.id)[1]);
    // Numbered within each disc.
    EXPECT_EQ(numbers(), (std::vector<std::pair<qint64, qint64>>{{1, 1}, {1, 2}, {1, 3}, {2, 1}}));

    const auto before = store->tracksFor(release.id);
    // Up from the first and down from the last have nowhere to go, so the order is unchanged.
    store->moveTrack(before[0], -1);  // outside: nothing
    store->moveTrack(before[3], 1);
    EXPECT_EQ(store->tracksFor(release.id)[0].id, before[0].id);
    // Down one from the first swaps it with the second.
    store->moveTrack(before[0], 1);
    const auto after = store->tracksFor(release.id);
    EXPECT_EQ(after[0].id, before[1].id);
    EXPECT_EQ(after[1].id, before[0].id);
    // Stored as well as in memory.
    auto reopened = open();
    EXPECT_EQ(reopened->tracksFor(release.id)[0].id, before[1].id);
}

TEST_F(StoreTest, AMoveAcrossADiscEdgeTakesTheNeighboursDisc) {
    auto store = open();
    Release release;
    store->save(release);
    DeletedBundle placements;
    for (auto [song, disc, number] : {std::tuple{"a", 1, 1}, {"b", 1, 2}, {"c", 2, 1}, {"d", 2, 2}}) {
        ReleaseTrack t;
        t.releaseId = release.id;
        t.songId = song;
        t.disc = disc;
        t.trackNumber = number;
        placements.tracks.push_back(t);
    }
    store->bundles().insert(placements);
    using Placed = std::vector<std::tuple<QString, qint64, qint64>>;
    const auto placed = [&] {
        Placed out;
        for (const ReleaseTrack& t : store->tracksFor(release.id)) out.emplace_back(t.songId, t.disc, t.trackNumber);
        return out;
    };
    const auto track = [&](const QString& song) {
        for (const ReleaseTrack& t : store->tracksFor(release.id))
            if (t.songId == song) return t;
        // A default track when no track has this song. Each case below asks only for songs that
        // are present.
        return ReleaseTrack{};
    };
    // "Move down" on the last track of disc 1 moves it onto disc 2, past the first track there.
    store->moveTrack(track("b"), 1);
    EXPECT_EQ(placed(), (Placed{{"a", 1, 1}, {"c", 2, 1}, {"b", 2, 2}, {"d", 2, 3}}));
    // "Move up" on the first track of disc 2 swaps it with the last of disc 1, onto disc 1.
    store->moveTrack(track("c"), -1);
    EXPECT_EQ(placed(), (Placed{{"c", 1, 1}, {"a", 1, 2}, {"b", 2, 1}, {"d", 2, 2}}));
    // Within a disc, a plain swap.
    store->moveTrack(track("d"), -1);
    EXPECT_EQ(placed(), (Placed{{"c", 1, 1}, {"a", 1, 2}, {"d", 2, 1}, {"b", 2, 2}}));
    // Stored as well as in memory.
    auto reopened = open();
    EXPECT_EQ(reopened->tracksFor(release.id)[2].songId, QStringLiteral("d"));
    EXPECT_EQ(reopened->tracksFor(release.id)[2].disc, 2);
}

TEST_F(StoreTest, AnEditWritesEverythingInOneTransactionWithOneNotice) {
    auto store = open();
    const Song old = songNamed("Old");
    store->save(old);
    std::vector<StoreChange> notices;
    // Every change notice is recorded, so the test can count how many the edit sends.
    QObject::connect(store.get(), &CatalogStore::changed, [&](const StoreChange& c) { notices.push_back(c); });

    Song added = songNamed("Added");
    added.musicalKey = "8A";
    Credit credit;
    credit.songId = added.id;
    store->edit([&](StoreEdit& edit) {
        const Song stored = edit.save(added);
        // A save inside the edit returns the stored form: key normalised, stamped with `clock`.
        EXPECT_EQ(stored.musicalKey, "A minor");
        EXPECT_EQ(stored.updatedAt, clock);
        edit.save(credit);
        edit.remove(old);
        // Inside the edit, memory still shows only "Old".
        EXPECT_EQ(store->songs().size(), 1u) << "memory follows only after the commit";
    });
    ASSERT_EQ(notices.size(), 1u);
    // One notice for the whole edit, covering both record kinds and both songs touched, the one
    // added and the one removed.
    EXPECT_EQ(notices[0].kinds, RecordKind::songs | RecordKind::credits);
    EXPECT_EQ(notices[0].songIds, (QSet<QString>{added.id, old.id}));
    ASSERT_EQ(store->songs().size(), 1u);
    EXPECT_EQ(store->songs()[0].musicalKey, "A minor");
    EXPECT_EQ(store->creditsFor(added.id).size(), 1);
    EXPECT_EQ(store->db().count<Song>(), 1);

    // A failed write rolls the whole edit back, changes no memory and sends no notice.
    injectFailure(*store, "credits", "INSERT");
    const Song never = songNamed("Never");
    const qint64 revision = store->revision();
    // The credit insert fails after the song save. The whole edit is undone and `DBError` reaches
    // the caller.
    EXPECT_THROW(store->edit([&](StoreEdit& edit) {
        edit.save(never);
        edit.save(Credit{});
    }),
                 DBError);
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_EQ(store->revision(), revision);
    // The song saved before the failure is neither in memory nor in the table.
    EXPECT_FALSE(store->song(never.id));
    EXPECT_EQ(store->db().count<Song>(), 1);
    EXPECT_FALSE(reported) << "the caller reports";
}

TEST_F(StoreTest, EarningsFollowACurrencyChangeByThemselves) {
    auto store = open();
    for (auto [amount, currency] : {std::pair{10.0, "USD"}, {5.0, "EUR"}}) {
        RoyaltyEntry line;
        line.songId = "S";
        line.amount = amount;
        line.currency = currency;
        store->save(line);
    }
    // With the starting currency, only the 10.0 USD line counts. The EUR line is left out, not
    // converted.
    EXPECT_DOUBLE_EQ(store->earningsFor("S"), 10);
    std::vector<StoreChange> notices;
    QObject::connect(store.get(), &CatalogStore::changed, [&](const StoreChange& c) { notices.push_back(c); });
    // Changing the currency alone changes the result to 5 and sends one notice that covers
    // everything.
    Prefs::setCurrency("EUR");
    EXPECT_DOUBLE_EQ(store->earningsFor("S"), 5);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].all);
    Prefs::setDefaultArtist("Ada");  // not a setting the earnings read
    // A setting the earnings do not read sends no notice.
    EXPECT_EQ(notices.size(), 1u);
}
