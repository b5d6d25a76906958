// Imports written off the main thread and patched into memory; restores swapped in whole.
#include <QFileInfo>
#include <algorithm>
#include <future>
#include <stop_token>
#include <vector>

#include "store/catalog_backups.h"
#include "store/write_lock_wait.h"
#include "store_fixture.h"
#include "support/write_lock.h"

namespace {

// Opens a store for each test and keeps every change notice in the order sent.
class ImportTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        store = open();
        QObject::connect(store.get(), &CatalogStore::changed, [this](const StoreChange& c) { notices.push_back(c); });
    }

    // The write step on a thread of its own, as the import's job runs it.
    static CatalogStore::WrittenImport writeElsewhere(CatalogStore::ImportTicket ticket) {
        // std::async with launch::async runs the write on its own thread; get() blocks until it
        // ends, which is why capturing the ticket by reference is enough.
        return std::async(std::launch::async, [&] { return CatalogStore::writeImport(std::move(ticket)); }).get();
    }

    // The ids in the store's song order, so two catalogues can be compared for order and not only
    // content.
    static std::vector<QString> songOrder(const CatalogReader& catalog) {
        std::vector<QString> ids;
        for (const Song& song : catalog.songs()) ids.push_back(song.id);
        return ids;
    }

    std::unique_ptr<CatalogStore> store;
    std::vector<StoreChange> notices;
};

TEST_F(ImportTest, ASmallImportPatchesMemoryWithOneNoticeNamingWhatItAdded) {
    Song known = songNamed("Known");
    store->save(known);
    Credit credit;
    credit.songId = known.id;
    store->save(credit);
    // The list's address, kept to show later that the import patched royalties and songs without
    // replacing the credit list.
    const RecordList<Credit>* creditsBefore = &store->credits();

    DeletedBundle bundle;
    for (double amount : {1.0, 2.0, 3.0}) {
        RoyaltyEntry line;
        line.songId = known.id;
        line.amount = amount;
        line.currency = "USD";
        bundle.royalties.push_back(line);
    }
    known.title = "Known, updated";
    bundle.songs = {known};
    notices.clear();
    CatalogStore::ImportTicket ticket = store->prepareImport(bundle);
    EXPECT_FALSE(ticket.base);  // small: no snapshot held while it is written
    CatalogStore::WrittenImport written = writeElsewhere(std::move(ticket));
    // Writing alone sends no notice and leaves memory unchanged; only adoptImport brings the rows
    // in.
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(store->royalties().empty());  // written, not yet in memory
    store->adoptImport(std::move(written));

    ASSERT_EQ(notices.size(), 1u);
    const StoreChange& change = notices[0];
    EXPECT_FALSE(change.all);
    // Credits are absent because the bundle carried none, although the song it updated has one.
    EXPECT_EQ(change.kinds, RecordKind::songs | RecordKind::royalties);
    EXPECT_EQ(change.royaltyIds().size(), 3);
    EXPECT_EQ(change.songIds, QSet<QString>{known.id});
    EXPECT_EQ(&store->credits(), creditsBefore);  // no list was reloaded
    ASSERT_EQ(store->royalties().size(), 3u);
    // The three lines on the one song add up: 1 + 2 + 3 = 6.
    EXPECT_DOUBLE_EQ(store->earnings().value(known.id), 6.0);
    EXPECT_EQ(store->songs()[0].title, "Known, updated");
    EXPECT_EQ(store->index().positionsOf<RoyaltyEntry>(known.id).size(), 3);
    EXPECT_EQ(store->db().count<RoyaltyEntry>(), 3);
    EXPECT_EQ(store->songs()[0].updatedAt, known.updatedAt);  // stored as planned, not restamped
}

TEST_F(ImportTest, ALargeImportSwapsInTheCatalogueALoadWouldGive) {
    store->save(songNamed("Old", 500));
    DeletedBundle bundle;
    // patchLimit + 1 songs, one more than the limit, so the import takes the swap path and its
    // notice has all set.
    for (int i = 0; i < int(CatalogStore::patchLimit) + 1; ++i) {
        Song song = songNamed(QString::number(i), 1000 + i % 7);
        Credit writer;
        writer.songId = song.id;
        writer.sortIndex = i % 3;
        bundle.songs.push_back(song);
        bundle.credits.push_back(writer);
    }
    notices.clear();
    store->adoptImport(writeElsewhere(store->prepareImport(bundle)));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].all);
    // Even with all set, the notice still names every song and credit the import wrote.
    EXPECT_EQ(notices[0].ids(RecordKind::songs).size(), qsizetype(bundle.songs.size()));
    EXPECT_EQ(notices[0].creditIds().size(), qsizetype(bundle.credits.size()));

    // A second store opened on the same folder and file loads from disk; the swapped-in catalogue
    // must match its order and positions.
    auto reloaded = std::make_unique<CatalogStore>(folder, QStringLiteral("Cadenzo.sqlite"));
    EXPECT_EQ(songOrder(*store), songOrder(*reloaded));
    ASSERT_EQ(store->credits().size(), reloaded->credits().size());
    for (size_t i = 0; i < store->credits().size(); ++i) EXPECT_EQ(store->credits()[i].id, reloaded->credits()[i].id);
    EXPECT_EQ(store->index().songPosition(bundle.songs[7].id), reloaded->index().songPosition(bundle.songs[7].id));
}

TEST_F(ImportTest, AnEditWhileALargeImportIsWrittenIsKept) {
    Song edited = songNamed("Before");
    store->save(edited);
    DeletedBundle bundle;
    // The loop runs patchLimit + 1 times, so the import is large and its ticket holds a base
    // snapshot.
    for (size_t i = 0; i <= CatalogStore::patchLimit; ++i) bundle.songs.push_back(songNamed("New"));
    CatalogStore::ImportTicket ticket = store->prepareImport(bundle);
    ASSERT_TRUE(ticket.base);
    CatalogStore::WrittenImport written = writeElsewhere(std::move(ticket));
    edited.title = "Typed meanwhile";
    // This save falls after the import was written but before it is adopted; the swap must keep
    // it, so the count is the imported songs plus the edited one.
    store->save(edited);
    store->adoptImport(std::move(written));
    EXPECT_EQ(store->songs().size(), bundle.songs.size() + 1);
    EXPECT_EQ(store->song(edited.id)->title, "Typed meanwhile");
}

// A save or a delete of a song the import also writes, made while the import is written:
// before its transaction (the import's row wins) or after it (the edit wins). Either
// way memory ends as the database does, for every record.
TEST_F(ImportTest, AnEditWhileAnImportIsWrittenEndsInMemoryAsInTheDatabase) {
    enum class Edit { save, remove };
    struct Case {
        const char* name;
        bool large;  // merged off the main thread
        Edit edit;
        bool editFirst;                    // the edit's write comes before the import's
        std::optional<std::string> title;  // of the song afterwards; none: gone
    };
    // Titles follow which write came last: an edit before the import's write is overwritten, even
    // a delete, since the import writes the song back; an edit after it stays.
    const std::vector<Case> cases = {
        {"saved after the import's write", false, Edit::save, false, "Typed meanwhile"},
        {"saved before the import's write", false, Edit::save, true, "From the import"},
        {"deleted after the import's write", false, Edit::remove, false, std::nullopt},
        {"deleted before the import's write", false, Edit::remove, true, "From the import"},
        {"saved after a large import's write", true, Edit::save, false, "Typed meanwhile"},
        {"deleted after a large import's write", true, Edit::remove, false, std::nullopt},
        {"saved before a large import's write", true, Edit::save, true, "From the import"},
    };
    for (const Case& c : cases) {
        // A fresh folder and store for each case, so no case sees another's songs or notices.
        folder = testsupport::makeTempDir("meanwhile");
        store = open();
        Song song = songNamed("Before");
        store->save(song);
        store->save(songNamed("Untouched"));
        DeletedBundle bundle;
        Song imported = *store->song(song.id);
        imported.title = "From the import";
        bundle.songs.push_back(imported);
        if (c.large)
            for (size_t i = 0; i < CatalogStore::patchLimit; ++i) bundle.songs.push_back(songNamed("New"));

        CatalogStore::ImportTicket ticket = store->prepareImport(bundle);
        const auto edit = [&] {
            if (c.edit == Edit::remove) {
                store->deleteSongs({song.id});
                return;
            }
            Song typed = *store->song(song.id);
            typed.title = "Typed meanwhile";
            store->save(typed);
        };
        // The edit runs either before the write, so the import's transaction comes second, or
        // after it and before adoption.
        if (c.editFirst) edit();
        CatalogStore::WrittenImport written = writeElsewhere(std::move(ticket));
        if (!c.editFirst) edit();
        store->adoptImport(std::move(written));

        const std::optional<Song> now = store->song(song.id);
        EXPECT_EQ(now ? std::optional(now->title.toStdString()) : std::nullopt, c.title) << c.name;
        // A separate store on the same folder reads what is on disk; every song must be in memory
        // with the same title and updatedAt.
        const CatalogStore disk(folder);
        ASSERT_EQ(store->songs().size(), disk.songs().size()) << c.name;
        for (const Song& onDisk : disk.songs()) {
            const std::optional<Song> inMemory = store->song(onDisk.id);
            ASSERT_TRUE(inMemory) << c.name;
            EXPECT_EQ(inMemory->title.toStdString(), onDisk.title.toStdString()) << c.name;
            EXPECT_EQ(inMemory->updatedAt, onDisk.updatedAt) << c.name;
        }
    }
}

TEST_F(ImportTest, ARestoreIsReadElsewhereAndSwappedInWhole) {
    store->save(songNamed("Backed up"));
    // backupNow returns an optional path; the dereference assumes the backup was made.
    const QString backup = *store->backups().backupNow();
    store->save(songNamed("Added later"));
    // Deleting leaves an undoable delete, which the restore must clear.
    store->deleteSongs({store->songs()[0].id});
    ASSERT_TRUE(store->bundles().canUndoDelete());

    const CatalogBackups::RestoreTicket ticket = store->backups().prepareRestore(backup);
    CatalogBackups::RestoredCatalog restored =
        std::async(std::launch::async, [&] { return CatalogBackups::readRestore(ticket); }).get();
    EXPECT_EQ(store->songs().size(), 1u);  // memory waits for the swap
    notices.clear();
    store->backups().adoptRestore(std::move(restored));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].all);
    ASSERT_EQ(store->songs().size(), 1u);
    EXPECT_EQ(store->songs()[0].title, "Backed up");
    EXPECT_FALSE(store->bundles().canUndoDelete());
    // The restore reports the backup's file name, and a backup of the catalogue taken before the
    // restore appears in the list.
    EXPECT_EQ(reported->message, "Restored catalog from " + QFileInfo(backup).fileName());
    const QStringList backups = store->backups().backupList();
    EXPECT_TRUE(std::any_of(backups.begin(), backups.end(),
                            [](const QString& path) { return path.endsWith("_before-restore.sqlite"); }));
}

// An import that finds the catalogue locked by another program waits for it, off the main
// thread, saying so as the wait begins and ends: it is written once the other program lets
// go, or writes nothing when the wait is stopped, and says why.
struct LockEnd {
    const char* name;
    bool stop;  // the wait is stopped, else the other program lets go
};

// Lets GoogleTest print a parameter by its name in failure messages.
void PrintTo(const LockEnd& c, std::ostream* out) { *out << c.name; }

class ImportLockTest : public ImportTest, public ::testing::WithParamInterface<LockEnd> {};

TEST_P(ImportLockTest, AnImportWaitsForAnotherProgramsLockForAsLongAsItLasts) {
    DeletedBundle bundle;
    bundle.songs = {songNamed("Waited for")};
    CatalogStore::ImportTicket ticket = store->prepareImport(bundle);
    // A lock held by the test, standing in for another program; the import must wait until it is
    // released or the wait is stopped.
    testsupport::WriteLock lock(store->dbPath());
    ASSERT_TRUE(lock.held());

    std::stop_source stop;
    std::promise<void> began;
    std::vector<bool> told;  // on the writing thread; read once it is done
    // Called on the writing thread with true when the wait starts and false when it ends; the
    // first call fulfils the promise, so the main thread stops or releases only once the wait is
    // under way.
    const WriteLockWait::Wait wait{stop.get_token(), [&](bool waiting) {
                                       told.push_back(waiting);
                                       if (told.size() == 1) began.set_value();
                                   }};
    ticket.lockWait = &wait;
    auto writing = std::async(std::launch::async, [&] { return CatalogStore::writeImport(std::move(ticket)); });
    // A bounded wait, so an import that never begins waiting fails the test rather than blocking
    // it.
    ASSERT_EQ(began.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
    if (GetParam().stop)
        stop.request_stop();
    else
        lock.release();

    // A stopped wait makes writeImport throw AppError, which get() rethrows here; the lock is
    // released afterwards so the database can be opened for the count.
    if (GetParam().stop) {
        try {
            writing.get();
            ADD_FAILURE() << "written after the wait was stopped";
        } catch (const AppError& error) {
            EXPECT_EQ(error.text(),
                      "The import couldn't be saved. Nothing was changed. It was stopped while another program was "
                      "using the catalog.");
        }
        lock.release();
    } else {
        store->adoptImport(writing.get());
    }
    // Both paths report the start and end of the wait once each, in that order.
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    EXPECT_EQ(store->songs().size(), GetParam().stop ? 0u : 1u);
    // Counts rows straight from the database file, so the check covers disk as well as memory.
    EXPECT_EQ(SQLiteDB(store->dbPath()).count<Song>(), GetParam().stop ? 0 : 1);
}

// Each case's name becomes its test name suffix.
INSTANTIATE_TEST_SUITE_P(Import, ImportLockTest,
                         ::testing::Values(LockEnd{"TheOtherProgramLetsGo", false}, LockEnd{"TheWaitIsStopped", true}),
                         [](const ::testing::TestParamInfo<LockEnd>& info) { return std::string(info.param.name); });

}  // namespace
