// Which backups are kept, counted and shown, in one table of what befalls a catalogue and its
// backups: a catalogue with three good backups made before (three kept), then a fault, then
// the user's session: the start (once, or twice), a song added, Back Up Now three times, and a
// month later. Each row says what the user must meet: the notice of a new catalogue, the last
// backup shown at the start, whether the start finds the catalogue damaged (the temporary
// catalogue then takes its place, and its backups are its own), and how many of the three good
// backups are still there after each one. For every row: no good backup goes while fewer than
// three newer good backups of the same catalogue remain, a backup just made is never pruned, the
// last backup is never one dated ahead, and the automatic backup is due a month on.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <cmath>
#include <memory>
#include <set>

#include "store/catalog_backups.h"
#include "store/prefs.h"
#include "store/store_edit.h"
#include "store_fixture.h"
#include "support/broken_catalogue.h"

namespace {

constexpr double kHour = 3600;
constexpr double kDay = 24 * kHour;

class BackupKeepingTest;

// One fault and what the user meets after it.
struct BackupFault {
    const char* name;
    void (BackupKeepingTest::*make)();
    // The good backups: the age of the newest and the hours between them, and where they
    // were made (the TZ zone; none: this process's).
    double newestAgeHours = 24;
    double spacingHours = 24;
    const char* madeIn = nullptr;
    // The session's time zone, and how often the catalogue is opened (each start ended
    // without dismissing anything); the last opening is the session's.
    const char* sessionIn = nullptr;
    int starts = 1;
    // The start says a new catalogue was made beside the backups, naming the newest good one.
    bool startedNewNotice = false;
    // The last backup shown at the start is the newest good one (else none).
    bool lastIsNewestGood = true;
    // The start finds the catalogue damaged: the temporary catalogue takes its place, with a
    // restore offered, and what Back Up Now makes is the temporary catalogue's, in its folder.
    bool fallsBack = false;
    // How many good backups are there after each Back Up Now: always the newest ones.
    std::array<int, 3> goodKept{3, 3, 3};
};

class BackupKeepingTest : public StoreTest, public ::testing::WithParamInterface<BackupFault> {
public:
    // ---- The faults ----
    // The last page cut short: `truncate -s -100`.
    void lastPageCut() { ASSERT_TRUE(QFile::resize(database(), QFileInfo(database()).size() - 100)); }
    // Eight bytes inverted inside the cells of a leaf page of an index: the pages still read,
    // but the index no longer matches its table.
    void indexCellsFlipped() { ASSERT_TRUE(testsupport::flipIndexCells(database(), "sqlite_autoindex_songs_1")); }
    void catalogueRemoved() {
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(database() + suffix);
    }
    void folderNamedAsABackup() { ASSERT_TRUE(QDir().mkpath(backups() + "/Cadenzo_2031-01-01_10-00-00_auto.sqlite")); }
    // The backups moved away and copied back newest first, a second apart: their files'
    // times are the copying's.
    void copiedBackNewestFirst() {
        const QString aside = testsupport::makeTempDir("aside");
        QDateTime copiedAt = QDateTime::currentDateTimeUtc();
        for (const QString& name : good) {
            ASSERT_TRUE(QFile::rename(backups() + "/" + name, aside + "/" + name));
            ASSERT_TRUE(QFile::copy(aside + "/" + name, backups() + "/" + name));
            QFile copy(backups() + "/" + name);
            ASSERT_TRUE(copy.open(QIODevice::ReadWrite));
            ASSERT_TRUE(copy.setFileTime(copiedAt, QFileDevice::FileModificationTime));
            copiedAt = copiedAt.addSecs(1);
        }
    }
    void nothing() {}

protected:
    static constexpr int kSongs = 300;

    void SetUp() override {
        StoreTest::SetUp();
        // Today, to the second: a copy's file time is today's, as near its backup's as a copy
        // made the same day is.
        clock = Date::fromSeconds(std::floor(Date::now().secondsSince1970));
        Prefs::setBackupsToKeep(3);
        const BackupFault& row = GetParam();
        {
            const std::unique_ptr<TimeZone> zone(row.madeIn ? new TimeZone(row.madeIn) : nullptr);
            const Date now = clock;
            auto store = open();
            store->edit([](StoreEdit& edit) {
                for (int i = 0; i < kSongs; ++i) edit.save(songNamed(QStringLiteral("Song %1").arg(i)));
            });
            for (int i = 2; i >= 0; --i) {
                clock = now.addingSeconds(-(row.newestAgeHours + i * row.spacingHours) * kHour);
                good.prepend(QFileInfo(store->backups().backupNow().value_or(QString())).fileName());
                goodAt.prepend(clock);
            }
            clock = now;
        }
        ASSERT_FALSE(QFileInfo::exists(database() + "-wal"));
        (this->*row.make)();
    }

    QString database() const { return folder + "/Cadenzo.sqlite"; }
    QString backups() const { return folder + "/Backups"; }

    // A start of the program: the catalogue opened as the start opens it.
    std::unique_ptr<CatalogStore> start() {
        auto store = CatalogStore::openOrFallback(folder);
        store->setClock([this] { return clock; });
        // Backups copied back are read through before they count again, as the window waits for.
        store->backups().finishVerifying();
        QObject::connect(store.get(), &CatalogStore::failed, store.get(), [this](const QString& message) {
            reported = Reported{message, true, false};
        });
        return store;
    }

    // The file names in the Backups folder that are named as backups are, in order, one a line.
    std::string backupFiles() const {
        return QDir(backups()).entryList({"Cadenzo_*.sqlite"}, QDir::Files, QDir::Name).join('\n').toStdString();
    }
    static std::string lines(const std::set<QString>& names) {
        return QStringList(names.begin(), names.end()).join('\n').toStdString();
    }

    QStringList good;  // the good backups' names, newest first
    QList<Date> goodAt;
};

}  // namespace

TEST_P(BackupKeepingTest, TheGoodBackupsStayAndOnlyTheCataloguesOwnCount) {
    const BackupFault& row = GetParam();
    const std::unique_ptr<TimeZone> zone(row.sessionIn ? new TimeZone(row.sessionIn) : nullptr);

    // The starts, each ended without dismissing anything.
    std::unique_ptr<CatalogStore> store;
    for (int i = 0; i < row.starts; ++i) {
        store.reset();
        store = start();
        if (row.fallsBack) {
            ASSERT_TRUE(store->fallback());
            EXPECT_TRUE(store->fallback()->restorable);
            EXPECT_TRUE(store->fallback()->reason.startsWith("The catalog's database file is damaged"))
                << store->fallback()->reason.toStdString();
            continue;
        }
        ASSERT_FALSE(store->fallback()) << store->fallback()->reason.toStdString();
        EXPECT_EQ(store->startedNew().has_value(), row.startedNewNotice) << "start " << i + 1;
        if (row.startedNewNotice && store->startedNew()) {
            EXPECT_EQ(store->startedNew()->newestBackup, good.first()) << "start " << i + 1;
        }
    }
    if (row.lastIsNewestGood && !row.fallsBack) {
        EXPECT_EQ(store->backups().lastBackupDate(), goodAt.first());
    } else {
        EXPECT_EQ(store->backups().lastBackupDate(), std::nullopt) << "no backup of this catalogue, none dated ahead";
    }

    store->newSong("Added");
    std::set<QString> made;
    for (int i = 0; i < 3; ++i) {
        clock = clock.addingSeconds(60);
        reported.reset();
        const std::optional<QString> path = store->backups().backupNow();
        if (row.fallsBack) {
            ASSERT_TRUE(path);
            EXPECT_FALSE(path->startsWith(backups())) << "the temporary catalogue's backup: " << path->toStdString();
        } else {
            ASSERT_TRUE(path);
            EXPECT_TRUE(QFileInfo(*path).isFile()) << "pruned as soon as made: " << path->toStdString();
            EXPECT_EQ(store->backups().lastBackupDate(), clock);
            EXPECT_FALSE(store->backups().autoBackupDue());
            made.insert(QFileInfo(path.value_or("")).fileName());
        }
        // The newest good backups stay, and every backup just made (three are kept).
        std::set<QString> expected = row.fallsBack ? std::set<QString>() : made;
        for (int g = 0; g < row.goodKept[std::size_t(i)]; ++g) expected.insert(good[g]);
        EXPECT_EQ(backupFiles(), lines(expected)) << "after Back Up Now " << i + 1;
        // Counted: the catalogue's own, never another catalogue's.
        const int ownGood = row.startedNewNotice || row.fallsBack ? 0 : row.goodKept[std::size_t(i)];
        EXPECT_EQ(store->backups().summary().count, qsizetype(i + 1) + ownGood) << "after Back Up Now " << i + 1;
    }
    clock = clock.addingSeconds(30 * kDay);
    EXPECT_TRUE(store->backups().autoBackupDue()) << "a month on";

    // A damaged catalogue is mended by a restore; what it was is kept aside, never among the backups.
    if (row.fallsBack) {
        store->backups().restore(backups() + "/" + good.first());
        EXPECT_EQ(store->songs().size(), std::size_t(kSongs));
        EXPECT_EQ(QDir(backups() + "/Damaged").entryList({"*.sqlite"}, QDir::Files).size(), 1);
        EXPECT_EQ(backupFiles(), lines(std::set<QString>(good.begin(), good.end())));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BackupKeepingTest,
    ::testing::Values(
        BackupFault{.name = "LastPageCutShort", .make = &BackupKeepingTest::lastPageCut, .fallsBack = true},
        BackupFault{.name = "IndexCellsFlipped", .make = &BackupKeepingTest::indexCellsFlipped, .fallsBack = true},
        BackupFault{.name = "MissingAcrossTwoStarts",
                    .make = &BackupKeepingTest::catalogueRemoved,
                    .starts = 2,
                    .startedNewNotice = true,
                    .lastIsNewestGood = false},
        // Made after them, the new backups are newer whatever the clock says.
        BackupFault{.name = "MadeWhileTheClockRanAYearAhead",
                    .make = &BackupKeepingTest::nothing,
                    .newestAgeHours = -365 * 24,
                    .lastIsNewestGood = false,
                    .goodKept = {2, 1, 0}},
        BackupFault{
            .name = "AFolderNamedAsABackup", .make = &BackupKeepingTest::folderNamedAsABackup, .goodKept = {2, 1, 0}},
        BackupFault{.name = "CopiedBackInAnotherOrder",
                    .make = &BackupKeepingTest::copiedBackNewestFirst,
                    .newestAgeHours = 1,
                    .spacingHours = 1,
                    .goodKept = {2, 1, 0}},
        BackupFault{.name = "MadeInTokyoCopiedAndReadInLosAngeles",
                    .make = &BackupKeepingTest::copiedBackNewestFirst,
                    .newestAgeHours = 48,
                    .madeIn = "Asia/Tokyo",
                    .sessionIn = "America/Los_Angeles",
                    .goodKept = {2, 1, 0}}),
    [](const ::testing::TestParamInfo<BackupFault>& info) { return std::string(info.param.name); });
