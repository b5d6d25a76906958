// A backup asked to stop (its job stopped as the program ends) ends without finishing its copy
// or its check: nothing half-made is left beside the backups, none is named, and the backup is
// as due as it was.
#include <QDir>
#include <QSet>
#include <stop_token>

#include "platform/work_stopped.h"
#include "store/catalog_backups.h"
#include "store/database_copy.h"
#include "store/prefs.h"
#include "store/store_checkpoints.h"
#include "store_fixture.h"

namespace {

// Where the stop is asked for.
enum class Stop { never, beforeTheCopy, whileThePagesAreCopied };

struct StopCase {
    const char* name;
    Stop stop;
    // A catalogue that is mostly free pages, which is copied compacted (VACUUM INTO), not page by page.
    bool mostlyFree;
};

class BackupStopTest : public StoreTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(BackupStopTest, AStoppedBackupLeavesNothingAndStaysDue) {
    const StopCase& c = GetParam();
    Prefs::setAutoBackup(true);
    const auto store = open();
    // Some megabytes: the copy goes in several runs of pages.
    QSet<QString> ids;
    for (int i = 0; i < 600; ++i) {
        Song song = songNamed(QStringLiteral("Song %1").arg(i));
        song.notes = QString(20'000, QLatin1Char('n'));
        store->save(song);
        if (i % 10 != 0) ids.insert(song.id);
    }
    if (c.mostlyFree)
        store->deleteSongs(ids);
    else
        store->db().exec("VACUUM;");
    ASSERT_TRUE(store->backups().autoBackupDue()) << c.name;
    const DatabaseCopy::Method method =
        DatabaseCopy::methodFor(sqlite3_db_handle(store->db().prepare("SELECT 1;").get()));
    ASSERT_EQ(method, c.mostlyFree ? DatabaseCopy::Method::compacted : DatabaseCopy::Method::pages) << c.name;

    std::stop_source stop;
    StoreCheckpoints checkpoints;
    if (c.stop == Stop::beforeTheCopy) checkpoints.roomChecked = [&stop] { stop.request_stop(); };
    if (c.stop == Stop::whileThePagesAreCopied) checkpoints.copying = [&stop](const QString&) { stop.request_stop(); };
    std::optional<CatalogBackups::BackupTicket> ticket = store->backups().prepareBackup(QStringLiteral("auto"));
    ASSERT_TRUE(ticket) << c.name;
    ticket->checkpoints = &checkpoints;

    const QString backups = store->backups().backupsFolder();
    const auto everything = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
    if (c.stop == Stop::never) {
        CatalogBackups::Made made;
        EXPECT_NO_THROW(made = CatalogBackups::writeBackup(*ticket, stop.get_token())) << c.name;
        store->backups().finishBackup(made);
        // The backup, and the seal file of its bytes beside it.
        const QString name = QFileInfo(ticket->path).fileName();
        EXPECT_EQ(QDir(backups).entryList(everything, QDir::Name), (QStringList{"." + name + ".seal", name})) << c.name;
        EXPECT_FALSE(store->backups().autoBackupDue()) << c.name;
        return;
    }
    EXPECT_THROW(CatalogBackups::writeBackup(*ticket, stop.get_token()), WorkStopped) << c.name;
    const QStringList left = QDir(backups).entryList(everything);
    EXPECT_TRUE(left.isEmpty()) << c.name << ": " << left.join(QStringLiteral(", ")).toStdString();
    store->backups().recount();  // as the next start counts them
    EXPECT_TRUE(store->backups().autoBackupDue()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Moments, BackupStopTest,
                         ::testing::Values(StopCase{"NotAskedToStop", Stop::never, false},
                                           StopCase{"BeforeThePagesAreCopied", Stop::beforeTheCopy, false},
                                           StopCase{"WhileThePagesAreCopied", Stop::whileThePagesAreCopied, false},
                                           StopCase{"BeforeACompactedCopy", Stop::beforeTheCopy, true},
                                           StopCase{"CompactedNotAskedToStop", Stop::never, true}),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

}  // namespace
