// A catalogue whose file lost pages in its middle (noise over them): it is treated as
// one that could not be opened, with the file left as it is; no backup is made of it, so
// every good backup stays; a restore brings the catalogue back and keeps the damaged file
// aside, outside the backups that are counted and pruned.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <tuple>

#include "platform/data_folder.h"
#include "store/catalog_backups.h"
#include "store/prefs.h"
#include "store/store_edit.h"
#include "store/store_error.h"
#include "store_fixture.h"
#include "support/broken_catalogue.h"
#include "support/read_only.h"

namespace {

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// On a connection that writes nothing: a backup checked stays the file it was sealed as.
bool passesSQLitesCheck(const QString& path) {
    SQLiteDB db(path, SQLiteDB::Use::readOnly);
    Statement check = db.prepare("PRAGMA integrity_check;");
    return check.step() == SQLITE_ROW && check.columnText(0) == QLatin1String("ok");
}

const QString kDamaged = QStringLiteral("The catalog's database file is damaged.");

class DamagedCatalogueTest : public StoreTest {
protected:
    static constexpr std::size_t kSongs = 400;

    // The user's catalogue: songs of a page each, three good backups of it (as many as are
    // kept), then noise over three pages in the middle of its file.
    void SetUp() override {
        StoreTest::SetUp();
        Prefs::setBackupsToKeep(3);
        {
            auto store = open();
            store->edit([](StoreEdit& edit) {
                for (std::size_t i = 0; i < kSongs; ++i) {
                    Song song = songNamed(QStringLiteral("Song %1").arg(i));
                    song.lyrics = QString(3000, QLatin1Char('a' + char(i % 26)));
                    edit.save(song);
                }
            });
            for (int i = 0; i < 3; ++i) {
                clock = clock.addingSeconds(60);
                goodBackups.prepend(QFileInfo(*store->backups().backupNow()).fileName());
            }
        }
        damage();
        damaged = contentsOf(database());
    }
    // Noise over pages in the middle of the file, unless a test says otherwise.
    virtual void damage() {
        ASSERT_TRUE(testsupport::noiseOverMiddlePages(database()));
        ASSERT_FALSE(passesSQLitesCheck(database()));
    }

    QString database() const { return folder + QStringLiteral("/Cadenzo.sqlite"); }
    QString backups() const { return folder + QStringLiteral("/Backups"); }
    QStringList backupsInFolder() const {
        return QDir(backups()).entryList({QStringLiteral("*.sqlite")}, QDir::Files, QDir::Name | QDir::Reversed);
    }
    void expectGoodBackupsKept() const {
        EXPECT_EQ(backupsInFolder(), goodBackups);
        for (const QString& name : backupsInFolder())
            EXPECT_TRUE(passesSQLitesCheck(backups() + "/" + name)) << name.toStdString();
    }

    QStringList goodBackups;  // newest first
    QByteArray damaged;       // the damaged file's bytes
};

// A damage, and what the opening says of it.
struct Damage {
    const char* name;
    bool (*make)(const QString& database);
    const char* reason;
    bool foundReadingRecords;  // else at the opening, before any record is read
};

class DamagedCatalogueOpeningTest : public DamagedCatalogueTest,
                                    public ::testing::WithParamInterface<std::tuple<Damage, CatalogStore::Loading>> {
protected:
    void damage() override { ASSERT_TRUE(std::get<0>(GetParam()).make(database())); }
    static CatalogStore::Loading loading() { return std::get<1>(GetParam()); }
    static QString reason() { return QString::fromUtf8(std::get<0>(GetParam()).reason); }
    static bool foundReadingRecords() { return std::get<0>(GetParam()).foundReadingRecords; }
};

}  // namespace

TEST_P(DamagedCatalogueOpeningTest, ItOpensAsOneThatCouldNotBeOpenedAndTheFileIsLeftAsItIs) {
    const auto store = CatalogStore::openOrFallback(folder, {}, loading());
    store->setClock([this] { return clock; });
    QSignalSpy failed(store.get(), &CatalogStore::loadFailed);
    QSignalSpy loaded(store.get(), &CatalogStore::loaded);
    store->finishLoading();  // records read on the pool arrive now
    const QString failure = "Couldn't open your catalog (" + reason().chopped(1) + "). Using a temporary catalog.";
    // Damage the records do not lie on is found beside their reading, as theirs is.
    if (loading() == CatalogStore::Loading::onPool && foundReadingRecords()) {
        ASSERT_EQ(failed.count(), 1);
        EXPECT_EQ(failed[0][0].toString(), failure);
        EXPECT_EQ(loaded.count(), 1) << "the temporary catalogue is open: the window goes on";
    }
    ASSERT_TRUE(store->fallback());
    EXPECT_EQ(store->fallback()->reason, reason());
    EXPECT_TRUE(store->fallback()->restorable);
    EXPECT_EQ(store->fallback()->path, database());
    EXPECT_EQ(store->openingFailure(), failure);
    EXPECT_EQ(QFileInfo(store->folder()).path(), DataFolder::fallbackFolder());
    EXPECT_FALSE(store->recordsUnreadable());
    EXPECT_TRUE(store->songs().empty());

    // What is typed now goes to the temporary catalogue, and so does its backup.
    ASSERT_TRUE(store->newSong("Typed meanwhile"));
    EXPECT_EQ(store->songs().size(), 1u);
    EXPECT_TRUE(store->backups().backupNow());
    expectGoodBackupsKept();

    // "Try Again" says the same, and changes nothing.
    try {
        store->openOwnCatalog();
        ADD_FAILURE() << "a damaged catalogue was opened";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.message(), reason());
    }
    EXPECT_TRUE(store->fallback());
    EXPECT_EQ(store->songs().size(), 1u);
    EXPECT_EQ(contentsOf(database()), damaged);
}

INSTANTIATE_TEST_SUITE_P(
    Catalog, DamagedCatalogueOpeningTest,
    ::testing::Combine(
        ::testing::Values(
            Damage{"MiddlePages", [](const QString& path) { return testsupport::noiseOverMiddlePages(path); },
                   "The catalog's database file is damaged.", true},
            // The records read; only SQLite's check sees the index that saves would fail on.
            Damage{"Index",
                   [](const QString& path) { return testsupport::noiseOverIndex(path, "sqlite_autoindex_songs_1"); },
                   "The catalog's database file is damaged.", true},
            // The same in a file kept with a rollback journal, as a backup copied back by hand is:
            // the open's switch to the write-ahead journal would rewrite its header.
            Damage{"IndexInAFileWithARollbackJournal",
                   [](const QString& path) {
                       if (!testsupport::noiseOverIndex(path, "sqlite_autoindex_songs_1")) return false;
                       SQLiteDB(path, SQLiteDB::Use::oneThread).exec("PRAGMA journal_mode=DELETE;");
                       return true;
                   },
                   "The catalog's database file is damaged.", false},
            Damage{"FirstPage", [](const QString& path) { return testsupport::noiseOverPage(path, 1); },
                   "The catalog's database file is damaged.", false},
            // The missing bytes read as zeros, and SQLite's own checks pass: its header says how long it was.
            Damage{"CutShort", [](const QString& path) { return QFile::resize(path, QFileInfo(path).size() - 100); },
                   "The catalog's database file is damaged: it is 100 bytes shorter than its header says, so its end "
                   "is missing.",
                   false},
            // Emptied by a crash or a sync tool: no new catalogue is made in its place.
            Damage{"Emptied", [](const QString& path) { return QFile::resize(path, 0); }, "The catalog file is empty.",
                   false}),
        ::testing::Values(CatalogStore::Loading::now, CatalogStore::Loading::onPool)),
    [](const ::testing::TestParamInfo<std::tuple<Damage, CatalogStore::Loading>>& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == CatalogStore::Loading::now ? "Now" : "OnThePool");
    });

// Opened directly (its records unreadable), the damaged catalogue is not backed up, by
// hand or in the background, however often it is tried: the backups kept stay the good ones.
TEST_F(DamagedCatalogueTest, NoBackupIsMadeOfItAndEveryGoodBackupIsKept) {
    auto store = open();
    ASSERT_TRUE(store->openingFailure());
    const QString notSaved = "The backup couldn't be saved in “" + backups() + "”. " + kDamaged +
                             " It is left as it is: Restore from Backup… puts one of its backups in its place.";
    for (int i = 0; i < 4; ++i) {
        clock = clock.addingSeconds(25 * 3600);
        reported.reset();
        EXPECT_FALSE(store->backups().backupNow());
        ASSERT_TRUE(reported);
        EXPECT_TRUE(reported->isError);
        EXPECT_EQ(reported->message, notSaved);

        const std::optional<CatalogBackups::BackupTicket> ticket = store->backups().prepareBackup("auto");
        ASSERT_TRUE(ticket);
        try {
            CatalogBackups::writeBackup(*ticket);
            ADD_FAILURE() << "a damaged catalogue was backed up";
        } catch (const StoreError& error) {
            EXPECT_EQ(error.message(), notSaved);
        }
    }
    expectGoodBackupsKept();
    EXPECT_EQ(store->backups().lastBackupDate(), clock.addingSeconds(-4 * 25 * 3600));
    store.reset();
    EXPECT_EQ(contentsOf(database()), damaged);
}

// From the temporary catalogue, a restore brings the user's own back from one of its
// backups: the damaged file is kept aside as it was, not among the backups.
TEST_F(DamagedCatalogueTest, ARestoreBringsItBackAndKeepsTheDamagedFileAside) {
    const auto store = CatalogStore::openOrFallback(folder);
    store->setClock([this] { return clock; });
    QObject::connect(store.get(), &CatalogStore::reported, store.get(), [this](const QString& message, bool) {
        reported = Reported{message, false, false};
    });
    ASSERT_TRUE(store->fallback());
    store->newSong("Typed meanwhile");
    clock = clock.addingSeconds(60);

    store->backups().restore(backups() + "/" + goodBackups.last());
    EXPECT_FALSE(store->fallback());
    EXPECT_FALSE(store->openingFailure());
    EXPECT_EQ(store->folder(), folder);
    EXPECT_EQ(store->songs().size(), kSongs);
    const QString aside = "Cadenzo_" + clock.toQDateTime().toString("yyyy-MM-dd_HH-mm-ss") + "_before-restore.sqlite";
    ASSERT_TRUE(reported);
    EXPECT_EQ(reported->message, "Restored catalog from " + goodBackups.last() +
                                     "; the damaged catalog was kept as “Damaged/" + aside +
                                     "” in the Backups folder.");
    EXPECT_EQ(contentsOf(backups() + "/Damaged/" + aside), damaged);
    EXPECT_EQ(fileNames(store->backups().backupList()), goodBackups);
    expectGoodBackupsKept();

    store->save(songNamed("Saved afterwards"));
    EXPECT_TRUE(passesSQLitesCheck(database()));
    EXPECT_EQ(open()->songs().size(), kSongs + 1);
}

// A restore that fails after the damaged file was kept aside (here the file cannot be
// replaced) keeps that one copy: tried again, it finds it and makes no other.
TEST_F(DamagedCatalogueTest, ARestoreTriedAgainKeepsOneCopyOfTheDamagedFileAside) {
    const auto store = CatalogStore::openOrFallback(folder);
    store->setClock([this] { return clock; });
    ASSERT_TRUE(store->fallback());
    const QString backup = backups() + "/" + goodBackups.first();
    {
        testsupport::ReadOnlyPath readOnly(database());
        if (!readOnly.ready()) GTEST_SKIP() << readOnly.skipReason().toStdString();
        try {
            store->backups().restore(backup);
            ADD_FAILURE() << "restored over a file that cannot be replaced";
        } catch (const StoreError& error) {
            EXPECT_TRUE(error.message().contains("Nothing was changed; the damaged catalog was kept as “Damaged/"))
                << error.message().toStdString();
        }
        EXPECT_TRUE(store->fallback());
        EXPECT_EQ(contentsOf(database()), damaged);
    }
    clock = clock.addingSeconds(60);
    store->backups().restore(backup);
    EXPECT_FALSE(store->fallback());
    EXPECT_EQ(store->songs().size(), kSongs);
    const QStringList aside = QDir(backups() + "/Damaged").entryList(QDir::Files);
    ASSERT_EQ(aside.size(), 1) << aside.join(' ').toStdString();
    EXPECT_EQ(contentsOf(backups() + "/Damaged/" + aside.first()), damaged);
    expectGoodBackupsKept();
}
