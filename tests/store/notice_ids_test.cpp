// Change notices name the records they wrote or removed, per list.
#include "store/store_edit.h"
#include "store_fixture.h"

namespace {

class NoticeIdsTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        store = open();
        QObject::connect(store.get(), &CatalogStore::changed, [this](const StoreChange& c) { notices.push_back(c); });
    }

    // The one notice the operation sent.
    StoreChange only(const std::function<void()>& operation) {
        notices.clear();
        operation();
        EXPECT_EQ(notices.size(), 1u);
        return notices.empty() ? StoreChange{} : notices.back();
    }

    std::unique_ptr<CatalogStore> store;
    std::vector<StoreChange> notices;
};

using Ids = QSet<QString>;

TEST_F(NoticeIdsTest, AddEditAndDeleteNameTheirRecordsPerKind) {
    const Song song = *store->newSong("Night Drive");
    Credit credit;
    credit.songId = song.id;
    SyncDeal deal;
    deal.songId = song.id;
    RoyaltyEntry line;
    line.songId = song.id;
    SampleClearance sample;
    sample.songId = song.id;
    FileLink file;
    file.songId = song.id;
    file.path = "/nowhere/master.wav";

    // One record of each kind added: the notice names it in its own list and maps it to its song.
    struct Case {
        RecordKind kind;
        QString id;
        std::function<void()> save;
    };
    const std::vector<Case> adds = {
        {RecordKind::credits, credit.id, [&] { store->save(credit); }},
        {RecordKind::syncDeals, deal.id, [&] { store->save(deal); }},
        {RecordKind::royalties, line.id, [&] { store->save(line); }},
        {RecordKind::samples, sample.id, [&] { store->save(sample); }},
        {RecordKind::files, file.id, [&] { store->save(file); }},
    };
    for (const Case& c : adds) {
        const StoreChange change = only(c.save);
        EXPECT_EQ(change.kinds, RecordKinds(c.kind));
        EXPECT_EQ(change.ids(c.kind), Ids{c.id});
        EXPECT_EQ(change.songIds, Ids{song.id});
        EXPECT_FALSE(change.all);
        for (RecordKind other : {RecordKind::songs, RecordKind::credits, RecordKind::releases, RecordKind::tracks,
                                 RecordKind::samples, RecordKind::syncDeals, RecordKind::royalties, RecordKind::files})
            if (other != c.kind) {
                EXPECT_TRUE(change.ids(other).isEmpty());
            }
    }
    EXPECT_EQ(store->credits().size(), 1u);

    // A release and its track; the release names the songs placed on it.
    const Release release = *store->newRelease();
    StoreChange change = only([&] { store->addTrack(song.id, release.id); });
    ASSERT_EQ(store->tracks().size(), 1u);
    const QString trackId = store->tracks()[0].id;
    EXPECT_EQ(change.trackIds(), Ids{trackId});
    Release renamed = release;
    renamed.title = "Renamed";
    change = only([&] { store->save(renamed); });
    EXPECT_EQ(change.releaseIds(), Ids{release.id});
    EXPECT_EQ(change.songIds, Ids{song.id});

    // Edits in one transaction: one notice naming every record.
    credit.name = "Ada";
    line.amount = 12.5;
    change = only([&] {
        store->edit([&](StoreEdit& edit) {
            edit.save(credit);
            edit.save(line);
            edit.remove(deal);
        });
    });
    EXPECT_EQ(change.creditIds(), Ids{credit.id});
    EXPECT_EQ(change.royaltyIds(), Ids{line.id});
    EXPECT_EQ(change.dealIds(), Ids{deal.id});
    EXPECT_TRUE(change.touchesRecord(RecordKind::royalties, line.id));
    EXPECT_FALSE(change.touchesRecord(RecordKind::royalties, credit.id));

    // A removal of an unknown id names nothing; deleting a song names everything that went with it.
    change = only([&] { store->remove(deal); });
    EXPECT_TRUE(change.dealIds().isEmpty());
    change = only([&] { store->deleteSongs({song.id}); });
    EXPECT_EQ(change.ids(RecordKind::songs), Ids{song.id});
    EXPECT_EQ(change.creditIds(), Ids{credit.id});
    EXPECT_EQ(change.royaltyIds(), Ids{line.id});
    EXPECT_EQ(change.sampleIds(), Ids{sample.id});
    EXPECT_EQ(change.fileIds(), Ids{file.id});
    EXPECT_EQ(change.trackIds(), Ids{trackId});
    EXPECT_TRUE(change.releaseIds().isEmpty());  // releases stay

    // A reload names nothing and touches everything.
    change = only([&] { store->reloadAll(); });
    EXPECT_TRUE(change.all);
    EXPECT_TRUE(change.creditIds().isEmpty());
    EXPECT_TRUE(change.touchesRecord(RecordKind::releases, release.id));
}

}  // namespace
