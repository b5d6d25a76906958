// Every file the program saves, saved again on a disk that fills: at once, with a little
// room left, and with room for about half of the file. Each time the earlier file stays
// byte for byte, the user is told the disk is full, and nothing half-written is left.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <functional>
#include <memory>

#include "app/actions.h"
#include "app/core/toast_board.h"
#include "batch/batch_preset.h"
#include "platform/settings_file.h"
#include "store/backup_files.h"
#include "store/catalog_backups.h"
#include "store/catalog_store.h"
#include "store/prefs.h"
#include "store/sqlite_db.h"
#include "store/store_checkpoints.h"
#include "store/store_error.h"
#include "support/app_fixture.h"
#include "support/small_disk.h"
#include "support/temp_env.h"

namespace {

const Date kToday = Date::fromQDateTime(QDateTime(QDate(2026, 3, 7), QTime(10, 0)));

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList entriesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Enough songs for every file to outgrow a page of the disk several times over.
DeletedBundle songs(const QString& title) {
    DeletedBundle bundle;
    for (int i = 0; i < 300; ++i) {
        Song song;
        song.title = title + QString::number(i);
        song.notes = QString(400, u'n');
        song.addedAt = Date{1000.0 + i};
        bundle.songs.push_back(song);
    }
    return bundle;
}

class FullDiskTest : public AppTest {
public:
    void SetUp() override {
        AppTest::SetUp();
        services().setNow(kToday);
        store().setClock([] { return kToday; });
        store().bundles().insert(songs(QStringLiteral("Song ")));
    }
    void TearDown() override {
        QSettings::setPath(SettingsFile::format(), QSettings::UserScope, testsupport::tempRoot() + "/config");
        diskStore.reset();
        AppTest::TearDown();
    }

    // The error toast the window shows, if any.
    QString errorToast() {
        return toasts().toast() && toasts().toast()->isError ? toasts().toast()->message : QString();
    }

    // An export through its menu command, into the disk's folder; the error it shows.
    QString exportThrough(const std::function<void(Actions&)>& command, const QString& name) {
        services().expectSave(name, disk->path() + u'/' + name);
        command(app().actions());
        EXPECT_TRUE(app().actions().waitForIdle());
        return errorToast();
    }

    // A catalogue of its own with its data folder on the disk, for backups and restores.
    CatalogStore& storeOnDisk() {
        if (!diskStore) {
            diskStore = std::make_unique<CatalogStore>(disk->path() + QStringLiteral("/data"),
                                                       QStringLiteral("Cadenzo.sqlite"));
            diskStore->setClock([] { return kToday; });
            diskStore->bundles().insert(songs(QStringLiteral("On disk ")));
        }
        return *diskStore;
    }

    std::unique_ptr<testsupport::SmallDisk> disk;
    std::unique_ptr<CatalogStore> diskStore;
    QString firstBackup;
};

// One caller of the safe save: `save` saves its file (the first time on a roomy disk) and
// returns what the user is told; it calls `fill` just before it writes (for the store's
// work, once the free space was checked, as when another program fills the disk).
struct Caller {
    const char* name;
    std::function<QString(FullDiskTest&)> target;
    std::function<QString(FullDiskTest&, const std::function<void()>& fill)> save;
};

}  // namespace

TEST_F(FullDiskTest, EverySaveKeepsTheEarlierFileAndSaysTheDiskIsFull) {
    // Room beyond the margin the store keeps free, so that its checks of the free space
    // pass and the disk fills afterwards.
    disk = std::make_unique<testsupport::SmallDisk>(testsupport::SmallDisk::Options{.bytes = 80 << 20});
    if (!disk->ready()) GTEST_SKIP() << disk->skipReason().toStdString();
    if (!disk->mounted()) GTEST_SKIP() << "the store's checks of free space need a disk that fills";
    QSettings::setPath(SettingsFile::format(), QSettings::UserScope, disk->path() + QStringLiteral("/config"));

    const auto exportRow = [](const char* name, std::function<void(Actions&)> command, const char* file) {
        return Caller{name, [file](FullDiskTest& t) { return t.disk->path() + u'/' + QLatin1String(file); },
                      [command, file](FullDiskTest& t, const std::function<void()>& fill) {
                          fill();
                          return t.exportThrough(command, QLatin1String(file));
                      }};
    };
    const std::vector<Caller> callers = {
        exportRow(
            "catalog JSON", [](Actions& a) { a.exportJSON(); }, "Cadenzo Catalog 2026-03-07.json"),
        exportRow(
            "songs CSV", [](Actions& a) { a.exportSongsCSV(); }, "Cadenzo Songs 2026-03-07.csv"),
        exportRow(
            "catalog report PDF", [](Actions& a) { a.exportCatalogReport(); }, "Cadenzo Catalog Report 2026-03-07.pdf"),
        {"backup", [](FullDiskTest& t) { return t.firstBackup; },
         [](FullDiskTest& t, const std::function<void()>& fill) -> QString {
             CatalogBackups& backups = t.storeOnDisk().backups();
             std::optional<CatalogBackups::BackupTicket> ticket = backups.prepareBackup();
             StoreCheckpoints checkpoints;
             checkpoints.roomChecked = fill;
             ticket->checkpoints = &checkpoints;
             CatalogBackups::Made made;
             try {
                 made = CatalogBackups::writeBackup(*ticket);
             } catch (const StoreError& error) {
                 return error.text();
             }
             t.firstBackup = backups.finishBackup(made);
             return {};
         }},
        {"restore's working copy", [](FullDiskTest& t) { return t.firstBackup; },
         [](FullDiskTest& t, const std::function<void()>& fill) -> QString {
             CatalogStore& store = t.storeOnDisk();
             if (t.firstBackup.isEmpty()) t.firstBackup = *store.backups().backupNow();
             CatalogBackups::RestoreTicket ticket = store.backups().prepareRestore(t.firstBackup);
             StoreCheckpoints checkpoints;
             checkpoints.roomChecked = fill;
             ticket.checkpoints = &checkpoints;
             const size_t songsBefore = store.songs().size();
             try {
                 store.backups().adoptRestore(CatalogBackups::readRestore(ticket));
             } catch (const StoreError& error) {
                 EXPECT_EQ(store.songs().size(), songsBefore);
                 EXPECT_EQ(store.db().count<Song>(), qint64(songsBefore));
                 EXPECT_FALSE(QFileInfo::exists(BackupFiles::workingFolder(store.folder())));
                 return error.text();
             }
             return {};
         }},
        {"batch presets", [](FullDiskTest&) { return QSettings().fileName(); },
         [](FullDiskTest&, const std::function<void()>& fill) -> QString {
             BatchPreset preset = BatchPresets::seeds().front();
             preset.name = QString(6000, u'p');  // larger than a page of the disk
             fill();
             QString why;
             return BatchPresets::save({preset}, &why) ? QString() : why;
         }},
        {"settings", [](FullDiskTest&) { return QSettings().fileName(); },
         [](FullDiskTest& t, const std::function<void()>& fill) -> QString {
             fill();
             Prefs::setDefaultArtist(QString(6000, u'a'));
             return t.errorToast();
         }},
    };

    for (const Caller& caller : callers) {
        SCOPED_TRACE(caller.name);
        toasts().clear();
        ASSERT_EQ(caller.save(*this, [] {}), QString()) << "the first save, with room";
        const QString target = caller.target(*this);
        const QString folder = QFileInfo(target).absolutePath();
        const QByteArray earlier = readAll(target);
        ASSERT_FALSE(earlier.isEmpty());
        const QStringList before = entriesIn(folder);
        for (const qint64 leftFree : {qint64(0), qint64(4096), qint64(earlier.size() / 2)}) {
            SCOPED_TRACE(leftFree);
            toasts().clear();
            const QString told = caller.save(*this, [&] { disk->fillLeaving(leftFree); });
            disk->unfill();
            EXPECT_TRUE(told.contains(QStringLiteral("The disk is full."))) << told.toStdString();
            EXPECT_EQ(readAll(target), earlier);
            EXPECT_EQ(entriesIn(folder), before);
        }
    }
}
