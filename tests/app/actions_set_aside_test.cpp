// What the prune of a command's backup set aside is said with the command's own word: Back Up
// Now, Load Sample Data, Erase, Restore and an import each end with a notice of their own, which would
// otherwise take the place of the prune's. Three sealed backups are kept, and the newest lost
// bytes on the disk after its seal.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <string>

#include "app/actions.h"
#include "app/core/toast_board.h"
#include "store/catalog_backups.h"
#include "store/catalog_store.h"
#include "store/prefs.h"
#include "support/app_fixture.h"
#include "support/broken_catalogue.h"
#include "support/temp_env.h"

namespace {

const Date kMorning = Date::fromQDateTime(QDateTime(QDate(2026, 3, 7), QTime(10, 0)));

// A command that backs the catalogue up before it does its work, as the user gives it (the
// oldest backup is the one a restore picks), and the word its notice starts with.
struct BackingUpCommand {
    const char* name;
    std::function<void(Actions&, ScriptedServices&, const QString& oldest)> give;
    const char* word;
};

class SetAsideWordsTest : public AppTest, public ::testing::WithParamInterface<BackingUpCommand> {
protected:
    void SetUp() override {
        AppTest::SetUp();
        Prefs::setBackupsToKeep(3);
        for (int i = 0; i < 40; ++i) store().newSong(QStringLiteral("Song %1").arg(i));
        for (int i = 0; i < 3; ++i) {
            const Date at = kMorning.addingSeconds(60.0 * i);
            store().setClock([at] { return at; });
            made.prepend(store().backups().backupNow().value_or(QString()));
        }
        const Date later = kMorning.addingSeconds(600);
        services().setNow(later);
        store().setClock([later] { return later; });
        // 3,000 bytes of noise inside a middle page of the newest, as a disk's rot.
        const std::int64_t pageSize = testsupport::pageSizeInHeader(made.first());
        ASSERT_GT(pageSize, 0);
        const std::int64_t pages = QFileInfo(made.first()).size() / pageSize;
        ASSERT_TRUE(testsupport::noiseAt(made.first(), (pages / 2) * pageSize + 500, 3000));
    }

    QStringList made;  // the backups' paths, newest first
};

std::string commandName(const ::testing::TestParamInfo<BackingUpCommand>& info) { return info.param.name; }
void PrintTo(const BackingUpCommand& command, std::ostream* out) { *out << command.name; }

}  // namespace

TEST_P(SetAsideWordsTest, TheCommandsNoticeSaysWhatItsBackupSetAside) {
    GetParam().give(app().actions(), services(), made.last());
    ASSERT_TRUE(app().actions().waitForIdle());
    const QString damaged = QFileInfo(made.first()).fileName();
    EXPECT_TRUE(QFileInfo::exists(store().backups().backupsFolder() + "/Damaged/" + damaged));
    const std::optional<Toast>& toast = toasts().toast();
    ASSERT_TRUE(toast);
    EXPECT_TRUE(toast->message.startsWith(GetParam().word)) << toast->message.toStdString();
    EXPECT_TRUE(toast->message.contains("“" + damaged +
                                        "” no longer passed the check every backup passed as it was made: set aside "
                                        "in “Damaged” in the Backups folder"))
        << toast->message.toStdString();
    EXPECT_TRUE(toast->isError) << "a backup lost is not to be missed";
}

INSTANTIATE_TEST_SUITE_P(
    Actions, SetAsideWordsTest,
    ::testing::Values(
        BackingUpCommand{"BackUpNow", [](Actions& actions, ScriptedServices&, const QString&) { actions.backupNow(); },
                         "Backup saved: Cadenzo_"},
        BackingUpCommand{"LoadSampleData",
                         [](Actions& actions, ScriptedServices&, const QString&) { actions.loadSampleData(); },
                         "Sample catalog loaded"},
        BackingUpCommand{"Erase",
                         [](Actions& actions, ScriptedServices& services, const QString&) {
                             services.expectConfirm("Erase the entire catalog?", true);
                             actions.eraseCatalog();
                         },
                         "Catalog erased. A backup was saved first."},
        BackingUpCommand{"Restore",
                         [](Actions& actions, ScriptedServices& services, const QString& oldest) {
                             services.expectOpen("Choose a Cadenzo backup to restore.", oldest);
                             services.expectConfirm("Restore “" + QFileInfo(oldest).fileName() + "”?", true);
                             actions.restoreBackup();
                         },
                         "Restored catalog from "},
        BackingUpCommand{"ImportSongs",
                         [](Actions& actions, ScriptedServices& services, const QString&) {
                             const QString songs = testsupport::makeTempDir("set-aside") + "/songs.csv";
                             QFile file(songs);
                             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                             file.write("Title,Artist\nFresh One,Me\n");
                             file.close();
                             services.expectOpen("Choose a CSV file of songs", songs);
                             actions.importSongsCSV();
                         },
                         "CSV import: 1 added"}),
    commandName);
