// The files of backups and restores: names that never collide, and what a backup or a
// restore killed half-way leaves behind, removed at the next start and when pruning.
#include "store/backup_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "store/catalog_backups.h"
#include "store/database_copy.h"
#include "store/store_error.h"
#include "store_fixture.h"
#include "support/broken_catalogue.h"

namespace {

const QString kHex = QStringLiteral("0123456789abcdef0123456789abcdef");

void write(const QString& path, const QByteArray& bytes = "x") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Last changed an hour before this process started.
void makeOld(const QString& path) {
    const timespec at{BackupFiles::processStart().toSecsSinceEpoch() - 3600, 0};
    const timespec times[2] = {at, at};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Runs the helper, which stops inside the copy of a backup or a restore, and kills it there.
void killInsideCopy(const QStringList& arguments, const QProcessEnvironment& environment) {
    QProcess helper;
    helper.setProcessEnvironment(environment);
    helper.start(QStringLiteral(STORE_KILL_HELPER), arguments);
    ASSERT_TRUE(helper.waitForStarted());
    QByteArray said;
    while (!said.contains("copying")) {
        ASSERT_TRUE(helper.waitForReadyRead(60'000))
            << arguments.join(' ').toStdString()
            << " ended before its copy: " << helper.readAllStandardError().toStdString();
        said += helper.readAllStandardOutput();
    }
    helper.kill();
    ASSERT_TRUE(helper.waitForFinished());
    EXPECT_EQ(helper.exitStatus(), QProcess::CrashExit);
}

}  // namespace

TEST_F(StoreTest, BackupsGetNamesOfTheirOwnAndNeverReplaceAFile) {
    struct Case {
        const char* name;
        QStringList existing;   // files in the folder before, by the part after the stamp
        QStringList reasons;    // one backup each, in this order, all in the same second
        bool preparedTogether;  // every ticket prepared before any is written, as jobs are
        QStringList made;       // the backups' names, by the part after the stamp
    };
    const std::vector<Case> cases = {
        {"three imports in one second",
         {},
         {"before-import", "before-import", "before-import"},
         false,
         {"_before-import.sqlite", "_before-import_2.sqlite", "_before-import_3.sqlite"}},
        {"reasons of their own", {}, {"manual", "auto"}, false, {"_manual.sqlite", "_auto.sqlite"}},
        {"prepared before either is written", {}, {"manual", "manual"}, true, {"_manual.sqlite", "_manual_2.sqlite"}},
        {"a file of that name already there", {"_manual.sqlite"}, {"manual"}, false, {"_manual_2.sqlite"}},
    };
    for (const Case& c : cases) {
        QSettings().clear();
        folder = testsupport::makeTempDir("names");
        clock = clock.addingSeconds(60);  // a second of its own
        const QString stamp = "Cadenzo_" + clock.toQDateTime().toString("yyyy-MM-dd_HH-mm-ss");
        auto store = open();
        const QString backups = store->backups().backupsFolder();
        for (const QString& name : c.existing) write(backups + "/" + stamp + name, "an older backup");
        std::vector<CatalogBackups::BackupTicket> tickets;
        for (const QString& reason : c.reasons) {
            store->save(songNamed(reason));
            tickets.push_back(*store->backups().prepareBackup(reason));
            if (!c.preparedTogether) CatalogBackups::writeBackup(tickets.back());
        }
        if (c.preparedTogether)
            for (const auto& ticket : tickets) CatalogBackups::writeBackup(ticket);

        QStringList made;
        for (size_t i = 0; i < tickets.size(); ++i) {
            made << QFileInfo(tickets[i].path).fileName().mid(stamp.size());
            // Each holds the catalogue of its own moment.
            const qint64 songs = c.preparedTogether ? qint64(tickets.size()) : qint64(i + 1);
            EXPECT_EQ(SQLiteDB(tickets[i].path).count<Song>(), songs) << c.name << " " << i;
        }
        EXPECT_EQ(made, c.made) << c.name;
        for (const QString& name : c.existing) {
            QFile older(backups + "/" + stamp + name);
            ASSERT_TRUE(older.open(QIODevice::ReadOnly)) << c.name;
            EXPECT_EQ(older.readAll(), "an older backup") << c.name;
        }
        // Listed newest first, the older files among them.
        QStringList listed = fileNames(store->backups().backupList());
        EXPECT_EQ(listed.size(), c.existing.size() + c.made.size()) << c.name;
        if (c.reasons.size() == 3) {
            EXPECT_EQ(listed, QStringList({stamp + c.made[2], stamp + c.made[1], stamp + c.made[0]})) << c.name;
        }
    }

    // Nor does a copy written by hand under a name that exists.
    const QString taken = folder + "/taken.sqlite";
    write(taken, "someone else's");
    auto store = open();
    try {
        store->db().backup(taken);
        ADD_FAILURE() << "replaced";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.text(), "A file named “taken.sqlite” is there already, and was kept.");
    }
    QFile kept(taken);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "someone else's");
    for (const QString& name : entries(folder)) EXPECT_FALSE(DatabaseCopy::isTemporaryName(name)) << name.toStdString();
}

TEST_F(StoreTest, LeftoversOfKilledBackupsRestoresAndSavesGoAtStartAndWhenPruning) {
    struct Case {
        const char* name;
        QString path;  // inside the data folder
        bool old;      // last changed before this process started
        bool removed;
    };
    const QString partial = "Backups/.Cadenzo_2025-03-07_14-05-09_manual.sqlite.partial-";
    const std::vector<Case> cases = {
        {"a backup's partial copy", partial + kHex, true, true},
        {"its journal", partial + kHex + "-journal", true, true},
        {"a partial copy still being written", partial + QString(kHex).replace('0', 'f'), false, false},
        {"a backup", "Backups/Cadenzo_2025-03-07_14-05-09_manual.sqlite", true, false},
        {"a hidden file not of that pattern", "Backups/.Cadenzo_manual.sqlite.partial-123", true, false},
        {"a restore's working copy", ".cadenzo-work/restore-Ab12Cd/restore.sqlite", true, true},
        {"a restore under way", ".cadenzo-work/restore-Ef34Gh/restore.sqlite", false, false},
        {"the data folder's own hidden file", ".cadenzo.lock", true, false},
        {"a killed save's hidden file", ".Cadenzo Catalog.json.cadenzo-save-0123456789abcdef", true, true},
        {"one in the batch logs", "Batch Logs/.2025-03-07.json.cadenzo-save-0123456789abcdef", true, true},
        {"a save under way", "Batch Logs/.2025-03-08.json.cadenzo-save-0123456789abcdef", false, false},
        {"one deeper down", "Batch Logs/more/.x.json.cadenzo-save-0123456789abcdef", true, false},
        {"a damaged catalogue's copy a restore was keeping",
         "Backups/Damaged/.Cadenzo_2025-03-07_14-05-09_before-restore.sqlite.cadenzo-save-0123456789abcdef", true,
         true},
        {"a hidden file not of that name", "Batch Logs/.x.json.cadenzo-save-0123", true, false},
        {"one digit short", "Batch Logs/.y.json.cadenzo-save-0123456789abcde", true, false},
        {"a user's look-alike", ".My Song.cadenzo-save-2024", true, false},
    };
    for (const bool atStart : {true, false}) {
        QSettings().clear();
        folder = testsupport::makeTempDir("leftovers");
        std::unique_ptr<CatalogStore> store = atStart ? nullptr : open();
        for (const Case& c : cases) {
            write(folder + "/" + c.path);
            if (!c.old) continue;
            makeOld(folder + "/" + c.path);
            if (c.path.startsWith(".cadenzo-work/")) makeOld(QFileInfo(folder + "/" + c.path).absolutePath());
        }
        if (atStart)
            store = open();
        else
            store->backups().backupNow();  // prunes
        for (const Case& c : cases) {
            const QString top = folder + "/" + c.path.section('/', 0, c.path.startsWith(".cadenzo-work/") ? 1 : -1);
            EXPECT_EQ(QFileInfo::exists(top), !c.removed) << c.name << (atStart ? " at start" : " when pruning");
        }
        for (const QString& listed : fileNames(store->backups().backupList()))
            EXPECT_FALSE(listed.startsWith('.')) << listed.toStdString();
    }
}

// A backup and a restore killed (SIGKILL) inside their copies leave their partial copy
// in the data folder, and nothing in the system's temporary folder; the next start
// removes both, and the catalogue is as it was.
TEST_F(StoreTest, ABackupAndARestoreKilledInsideTheirCopiesLeaveNothingAfterTheNextStart) {
    QString chosen;
    {
        auto store = open();
        for (const char* title : {"One", "Two", "Three"}) store->save(songNamed(title));
        chosen = folder + "/chosen.sqlite";
        ASSERT_TRUE(QFile::rename(*store->backups().backupNow(), chosen));
    }
    const QString systemTemporary = testsupport::makeTempDir("system-temporary");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", systemTemporary);
    const QString backups = folder + "/Backups";
    const QString working = BackupFiles::workingFolder(folder);
    const auto partials = [&] {
        QStringList found;
        for (const QString& name : entries(backups))
            if (DatabaseCopy::isTemporaryName(name)) found << name;
        return found;
    };

    killInsideCopy({"backup", folder}, environment);
    EXPECT_EQ(partials().size(), 1) << "the killed backup left its partial copy";
    EXPECT_TRUE(CatalogStore(folder).backups().backupList().isEmpty()) << "no backup is listed for it";
    EXPECT_EQ(partials().size(), 1) << "kept by a start of this process, which may be writing it";

    // The restore's program is a start of its own: it removes the backup's leftover.
    killInsideCopy({"restore", folder, chosen}, environment);
    EXPECT_TRUE(partials().isEmpty());
    EXPECT_EQ(entries(working).size(), 1) << "the killed restore left its working copy";
    EXPECT_TRUE(entries(systemTemporary).isEmpty()) << entries(systemTemporary).join(' ').toStdString();

    QProcess start;
    start.setProcessEnvironment(environment);
    start.start(QStringLiteral(STORE_KILL_HELPER), {"open", folder});
    ASSERT_TRUE(start.waitForFinished(60'000));
    EXPECT_EQ(start.exitCode(), 0) << start.readAllStandardError().toStdString();
    EXPECT_EQ(start.readAllStandardOutput().trimmed(), "3");
    EXPECT_TRUE(entries(backups).isEmpty()) << entries(backups).join(' ').toStdString();
    EXPECT_FALSE(QFileInfo::exists(working)) << "the working folder goes too, once empty";
    EXPECT_TRUE(entries(systemTemporary).isEmpty());
}

// A restore killed inside its copy over a catalogue that cannot be opened (damaged) leaves its
// working copy in the user's data folder: the next start, which opens the temporary catalogue
// in its place, removes it all the same.
TEST_F(StoreTest, ARestoreKilledOverADamagedCatalogueLeavesNothingAfterTheNextStart) {
    QString chosen;
    {
        auto store = open();
        for (int i = 0; i < 400; ++i) store->save(songNamed(QStringLiteral("Song %1 of a page").arg(i)));
        chosen = folder + "/chosen.sqlite";
        ASSERT_TRUE(QFile::rename(*store->backups().backupNow(), chosen));
    }
    ASSERT_TRUE(testsupport::noiseOverMiddlePages(folder + "/Cadenzo.sqlite"));
    const QString working = BackupFiles::workingFolder(folder);
    killInsideCopy({"restore", folder, chosen}, QProcessEnvironment::systemEnvironment());
    ASSERT_EQ(entries(working).size(), 1) << "the killed restore left its working copy";

    QProcess start;
    start.start(QStringLiteral(STORE_KILL_HELPER), {"start", folder});
    ASSERT_TRUE(start.waitForFinished(60'000));
    EXPECT_EQ(start.exitCode(), 0) << start.readAllStandardError().toStdString();
    EXPECT_EQ(start.readAllStandardOutput().trimmed(), "temporary");
    EXPECT_FALSE(QFileInfo::exists(working)) << entries(working).join(' ').toStdString();
}
