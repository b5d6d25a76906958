// What a backup's seal keeps of it, and what a prune relies on: the order the backups were
// made in (not the clock), the hash of their bytes (not their looks), and the catalogue file
// they were made of (not only its identity, which a copy of the catalogue carries too).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <set>
#include <utility>

#include "store/backup_seal_file.h"
#include "store/catalog_backups.h"
#include "store/prefs.h"
#include "store/store_edit.h"
#include "store_fixture.h"
#include "support/broken_catalogue.h"

namespace {

constexpr double kMinute = 60;
constexpr int kSongs = 200;

class BackupSealTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        Prefs::setBackupsToKeep(3);
    }

    QString backups() const { return folder + "/Backups"; }

    // A catalogue of kSongs songs and three backups of it, made `spacing` seconds apart, the
    // newest `age` seconds before the clock; their names, newest first.
    QStringList threeBackups(CatalogStore& store, double age, double spacing) {
        store.edit([](StoreEdit& edit) {
            for (int i = 0; i < kSongs; ++i) edit.save(songNamed(QStringLiteral("Song %1").arg(i)));
        });
        const Date now = clock;
        QStringList made;
        for (int i = 2; i >= 0; --i) {
            clock = now.addingSeconds(-(age + i * spacing));
            made.prepend(QFileInfo(store.backups().backupNow().value_or(QString())).fileName());
        }
        clock = now;
        return made;
    }

    // The names of the backups in the folder, sorted.
    std::set<QString> backupNames() const {
        const QStringList names = QDir(backups()).entryList({"Cadenzo_*.sqlite"}, QDir::Files);
        return {names.begin(), names.end()};
    }

    // 3,000 bytes of noise over the middle page of the backup, its file's time kept or not.
    void noiseInside(const QString& name, bool keepItsTime) {
        const QString path = backups() + "/" + name;
        const QDateTime modified = QFileInfo(path).lastModified();
        const qint64 pages = QFileInfo(path).size() / 4096;
        ASSERT_TRUE(testsupport::noiseAt(path, (pages / 2) * 4096 + 500, 3000));
        if (keepItsTime) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
        }
    }

    static QStringList ownNames(const CatalogStore& store) {
        QStringList names;
        for (const CatalogBackups::Listed& backup : store.backups().ownBackups())
            names << QFileInfo(backup.path).fileName();
        return names;
    }
};

// Noise inside the newest of three good backups: seen as soon as its file changed (its time
// too), or, when its time was kept (a disk's rot), by the next prune, which reads each backup
// it keeps through. Then it is no longer counted, shown as the last backup or kept in a good
// one's place: it goes into "Damaged", and the report names it; the two older good ones and the
// new one are kept, and each restores.
class NoiseInsideTest : public BackupSealTest, public ::testing::WithParamInterface<bool> {};

TEST_P(NoiseInsideTest, TheDamagedNewestIsSetAsideAndTheGoodOnesStay) {
    const bool keepItsTime = GetParam();
    QStringList good;
    Date olderAt;
    {
        auto store = open();
        good = threeBackups(*store, 10 * kMinute, 60 * kMinute);
        olderAt = clock.addingSeconds(-70 * kMinute);
    }
    noiseInside(good[0], keepItsTime);

    auto store = open();
    if (keepItsTime) {
        // Nothing tells a listing that its bytes changed: its seal file still names its file.
        EXPECT_EQ(ownNames(*store), good);
    } else {
        EXPECT_EQ(ownNames(*store), (QStringList{good[1], good[2]}));
        EXPECT_EQ(store->backups().lastBackupDate(), olderAt);
    }

    reported.reset();
    const std::optional<QString> made = store->backups().backupNow();
    ASSERT_TRUE(made);
    ASSERT_TRUE(reported);
    EXPECT_TRUE(reported->isError);
    EXPECT_TRUE(reported->message.startsWith("“" + good[0] + "” no longer passed the check"))
        << reported->message.toStdString();
    const QString newest = QFileInfo(*made).fileName();
    EXPECT_EQ(backupNames(), (std::set<QString>{newest, good[1], good[2]}));
    EXPECT_TRUE(QFileInfo::exists(backups() + "/Damaged/" + good[0])) << "set aside, not removed";
    EXPECT_EQ(ownNames(*store), (QStringList{newest, good[1], good[2]}));
    EXPECT_EQ(store->backups().summary().count, 3);
    EXPECT_EQ(store->backups().lastBackupDate(), clock);

    // The one set aside restores no more: its bytes are not those it was made with, whatever
    // SQLite's own check says of them.
    try {
        store->backups().restore(backups() + "/Damaged/" + good[0]);
        ADD_FAILURE() << "a backup that lost its sealed bytes was restored";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.message(), "The backup “" + good[0] +
                                       "” is damaged: its bytes are no longer those it was made with. Nothing was "
                                       "changed.");
    }
    // Every backup counted restores (the safety backups each restore makes pushing none out).
    Prefs::setBackupsToKeep(10);
    for (const QString& name : ownNames(*store)) {
        store->backups().restore(backups() + "/" + name);
        EXPECT_EQ(store->songs().size(), std::size_t(kSongs)) << name.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Backups, NoiseInsideTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "ItsTimeKept" : "ItsTimeChanged");
                         });

// The clock put back an hour after three backups made two hours, one hour and 59 minutes
// before: the next backup is dated before the newest, yet the oldest is the one pruned.
TEST_F(BackupSealTest, BackupsAreKeptInTheOrderTheyWereMadeWhateverTheClockSays) {
    auto store = open();
    const QStringList good = threeBackups(*store, 59 * kMinute, kMinute / 2);
    clock = clock.addingSeconds(-60 * kMinute);
    const std::optional<QString> made = store->backups().backupNow();
    ASSERT_TRUE(made);
    const QString newest = QFileInfo(*made).fileName();
    EXPECT_EQ(backupNames(), (std::set<QString>{newest, good[0], good[1]}));
    EXPECT_EQ(ownNames(*store), (QStringList{newest, good[0], good[1]}));
}

// Two copies of one catalogue, in two data folders whose Backups folders are one folder
// through a link: each counts and prunes only the backups of its own file, though both carry
// the same identity.
TEST_F(BackupSealTest, ACopyOfTheCatalogueSharingItsBackupsFolderPrunesNoneOfTheFirstsBackups) {
    QStringList first;
    {
        auto store = open();
        first = threeBackups(*store, 10 * kMinute, kMinute);
    }
    const QString copyFolder = testsupport::makeTempDir("copy");
    ASSERT_TRUE(QFile::copy(folder + "/Cadenzo.sqlite", copyFolder + "/Cadenzo.sqlite"));
    ASSERT_TRUE(QFile::link(backups(), copyFolder + "/Backups"));

    std::set<QString> copysOwn;
    {
        const QString kept = std::exchange(folder, copyFolder);
        auto copy = open();
        EXPECT_TRUE(ownNames(*copy).isEmpty()) << "the first's backups are not the copy's";
        for (int i = 0; i < 3; ++i) {
            clock = clock.addingSeconds(kMinute);
            copysOwn.insert(QFileInfo(copy->backups().backupNow().value_or(QString())).fileName());
        }
        EXPECT_EQ(copy->backups().summary().count, 3);
        folder = kept;
    }
    std::set<QString> all = copysOwn;
    all.insert(first.begin(), first.end());
    EXPECT_EQ(backupNames(), all) << "none of the first's backups went";
    auto store = open();
    EXPECT_EQ(ownNames(*store), first);
}

// The system gives the number of a file that is gone to the next file it makes: a copy made
// after the catalogue's file was replaced (by a restore) may have the number the backups made
// before name. It is not the catalogue moved on its disk, which keeps the time it was made too.
TEST(BackupOwner, AnInodeIsTheCataloguesOnlyWithTheTimeItsFileWasMade) {
    BackupStamp::Facts facts;
    facts.catalogue = QStringLiteral("one-catalogue");
    facts.order = 4;
    facts.catalogueFile = QStringLiteral("/data/Cadenzo.sqlite");
    facts.catalogueInode = 1234;
    facts.catalogueBornNs = 1'000'000'000;
    const struct {
        const char* what;
        std::int64_t bornNs;
        bool owned;
    } cases[] = {
        {"a new file with the old file's number", 2'000'000'000, false},
        {"the catalogue moved on its disk", 1'000'000'000, true},
        {"a file system that does not say when", 0, true},
    };
    for (const auto& c : cases) {
        const CatalogBackups::Catalogue elsewhere{facts.catalogue, QStringLiteral("/drive/Cadenzo.sqlite"), 1234, c.bornNs};
        EXPECT_EQ(CatalogBackups::ownedBy(facts, elsewhere), c.owned) << c.what;
    }
    BackupStamp::Facts older = facts;
    older.catalogueBornNs = 0;  // sealed before the time was noted
    EXPECT_TRUE(CatalogBackups::ownedBy(older, {facts.catalogue, QStringLiteral("/drive/Cadenzo.sqlite"), 1234, 5}));
}

// Backups sealed before their order and their catalogue's file were noted can't be told
// from a copy's: never counted as the catalogue's, never pruned.
TEST_F(BackupSealTest, ABackupWithoutItsPlaceInTheOrderIsNeverPruned) {
    QStringList good;
    {
        auto store = open();
        good = threeBackups(*store, 10 * kMinute, kMinute);
    }
    // As an earlier version sealed it: no count, no file, no seal file.
    const QString older = backups() + "/" + good[2];
    {
        SQLiteDB db(older, SQLiteDB::Use::oneThread);
        db.exec("DELETE FROM catalog_identity WHERE key IN ('backup_order', 'backup_of_file', 'backup_of_inode');");
    }
    QFile::remove(BackupSealFile::pathFor(older));
    auto store = open();
    EXPECT_EQ(ownNames(*store), (QStringList{good[0], good[1]}));
    for (int i = 0; i < 3; ++i) {
        clock = clock.addingSeconds(kMinute);
        ASSERT_TRUE(store->backups().backupNow());
    }
    EXPECT_TRUE(QFileInfo::exists(older));
    EXPECT_EQ(store->backups().summary().count, 3);
}

}  // namespace
