// A restore never goes on without its safety backup, and failures of backups, restores,
// imports and erases say what failed, that nothing changed, and why, in plain words; on a
// disk without room for them, backups and restores are refused with the figures.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/free_space.h"
#include "store/backup_files.h"
#include "store/catalog_backups.h"
#include "store/store_checkpoints.h"
#include "store/store_error.h"
#include "store_fixture.h"
#include "support/small_disk.h"

namespace {

// Every test starts from this fixture: a catalogue of three "Kept" songs, plus a chosen backup
// kept outside the Backups folder whose one song has long notes. After each failure the tests
// check that this state is unchanged.
class BackupRefusalTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        store = open();
        // The backup to restore: one song with long notes (more pages than the current
        // catalogue has), kept outside the backup folder.
        Song backedUp = songNamed("In the backup");
        backedUp.notes = QString(50'000, QLatin1Char('n'));
        store->save(backedUp);
        backup = folder + "/chosen.sqlite";
        // Renaming moves the backup out of the Backups folder, so it is never among the listed
        // backups that expectNothingLeft requires to be empty.
        ASSERT_TRUE(QFile::rename(*store->backups().backupNow(), backup));
        for (const char* title : {"Current 1", "Current 2"}) store->save(songNamed(title));
        // The erase leaves the two "Current" songs' pages free in the file. The three "Kept" songs
        // saved next are the catalogue that expectUnchanged looks for.
        store->backups().eraseEverything();
        for (const char* title : {"Kept 1", "Kept 2", "Kept 3"}) store->save(songNamed(title));
        // Without the free pages of the erase, backups copy pages (where the copy's
        // connection can be made to find the disk full) rather than compact.
        store->db().exec("VACUUM;");
        // The path is kept so each case can remove the folder or put a file in its place.
        backups = store->backups().backupsFolder();
    }

    // The catalogue in memory and on disk is the three songs it was.
    void expectUnchanged(const char* name) {
        // The count is checked both in memory and in the database, so neither a half-adopted
        // result nor a half-written file passes.
        EXPECT_EQ(store->songs().size(), 3u) << name;
        EXPECT_EQ(store->db().count<Song>(), 3) << name;
        EXPECT_EQ(store->songs()[0].title.left(4), "Kept") << name;
    }

    // Nothing the failed work began is left in the data folder, and no backup was added.
    void expectNothingLeft(const char* name) {
        EXPECT_TRUE(store->backups().backupList().isEmpty()) << name;
        // Hidden entries are counted too, since a backup's seal file and other leftovers can be
        // named with a leading dot.
        const auto hidden = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
        // A case may have removed the folder or left a file where it stood, so it is listed only
        // when it is a directory.
        if (QFileInfo(backups).isDir()) {
            EXPECT_TRUE(QDir(backups).entryList(hidden).isEmpty()) << name;
        }
        EXPECT_TRUE(QDir(BackupFiles::workingFolder(folder)).entryList(hidden).isEmpty()) << name;
    }

    // Puts an empty file where the folder was, so creating the folder or writing into it fails. An
    // ASSERT failing here returns only from this helper.
    static void replaceWithFile(const QString& path) {
        QDir(path).removeRecursively();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    std::unique_ptr<CatalogStore> store;
    QString backup;
    QString backups;
};

}  // namespace

TEST_F(BackupRefusalTest, ARestoreWhoseSafetyBackupCannotBeMadeIsRefusedAndChangesNothing) {
    struct Case {
        const char* name;
        bool folderIsFileBefore;     // before the restore is prepared
        bool folderIsFileMeanwhile;  // between preparing and writing
        std::string safetyOnOpen;    // run on the safety backup's copy
        QString why;
    };
    const QString notRestored =
        "“chosen.sqlite” was not restored, because the current catalog couldn't be backed up first. Nothing was "
        "changed. ";
    const QString folderShown = QDir::toNativeSeparators(folder + "/Backups");
    const std::vector<Case> cases = {
        {"the backup folder is a file", true, false, "",
         "The backup folder “" + folderShown + "” couldn't be created. A file stands where a folder should be."},
        {"the backup folder became a file", false, true, "",
         "The backup couldn't be saved in “" + folderShown + "”. A file stands where a folder should be."},
        {"the disk is full", false, false, "PRAGMA max_page_count = 1;",
         "The backup couldn't be saved in “" + folderShown + "”. The disk is full."},
    };
    // Each case starts with no Backups folder. removeRecursively clears a directory, and
    // QFile::remove clears a file left by the previous case.
    for (const Case& c : cases) {
        QDir(backups).removeRecursively();
        QFile::remove(backups);
        if (c.folderIsFileBefore) replaceWithFile(backups);
        // Preparing comes before the "meanwhile" swap, so that case fails only when the safety
        // backup is written.
        CatalogBackups::RestoreTicket ticket = store->backups().prepareRestore(backup);
        if (c.folderIsFileMeanwhile) replaceWithFile(backups);
        // Limiting the safety copy to one page makes SQLite run out of room while copying, which
        // the program reports as a full disk.
        StoreCheckpoints full{{}, c.safetyOnOpen};
        // The checkpoints are attached only when the ticket carries a safety backup to write.
        if (ticket.safety) ticket.safety->checkpoints = &full;
        // Cleared so that the check below sees only what this attempt reported.
        reported.reset();
        const qint64 revision = store->revision();
        try {
            store->backups().adoptRestore(CatalogBackups::readRestore(ticket));
            ADD_FAILURE() << c.name << ": restored without a safety backup";
        } catch (const StoreError& error) {
            // The text is the shared opening plus the case's reason, e.g. "...Nothing was changed.
            // The backup couldn't be saved in “…/Backups”. The disk is full."
            EXPECT_EQ(error.text(), notRestored + c.why) << c.name;
        }
        // The failure must reach the user only through the thrown error, not also as a separate
        // report.
        EXPECT_FALSE(reported) << c.name << ": one message, from the restore";
        EXPECT_EQ(store->revision(), revision) << c.name;
        expectUnchanged(c.name);
        expectNothingLeft(c.name);
    }
}

TEST_F(BackupRefusalTest, FailuresSayWhatFailedThatNothingChangedAndWhy) {
    const QString folderShown = QDir::toNativeSeparators(backups);
    // The database may not grow beyond its size now.
    StoreCheckpoints diskFull;
    const auto fillDisk = [&] {
        diskFull.onOpen =
            "PRAGMA max_page_count = " + std::to_string(store->db().scalarInt("PRAGMA page_count;")) + ";";
    };
    // Limits the backup's copy to one page, so the copy fills at once.
    StoreCheckpoints copyDiskFull{{}, "PRAGMA max_page_count = 1;"};
    // Filled in by the restore case while it fails. Its expected text is built only afterwards, so
    // it can name the safety backup.
    QString safetyName;
    struct Case {
        const char* name;
        std::function<void()> fail;
        std::function<QString()> expected;
    };
    const std::vector<Case> cases = {
        {"a backup on a full disk",
         [&] {
             CatalogBackups::BackupTicket ticket = *store->backups().prepareBackup();
             ticket.checkpoints = &copyDiskFull;
             CatalogBackups::writeBackup(ticket);
         },
         [&] { return "The backup couldn't be saved in “" + folderShown + "”. The disk is full."; }},
        {"an import on a full disk",
         [&] {
             // Twenty songs of 4,000 characters each need new pages, which the cap set after
             // preparing refuses.
             DeletedBundle bundle;
             for (int i = 0; i < 20; ++i) {
                 Song song = songNamed("Imported");
                 song.notes = QString(4000, QLatin1Char('i'));
                 bundle.songs.push_back(song);
             }
             CatalogStore::ImportTicket ticket = store->prepareImport(std::move(bundle));
             // Called after preparing, so the cap counts the pages as they are when the import is
             // written.
             fillDisk();
             ticket.checkpoints = &diskFull;
             store->adoptImport(CatalogStore::writeImport(std::move(ticket)));
         },
         [] { return QString("The import couldn't be saved. Nothing was changed. The disk is full."); }},
        {"a restore on a full disk",
         [&] {
             CatalogBackups::RestoreTicket ticket = store->backups().prepareRestore(backup);
             fillDisk();
             ticket.checkpoints = &diskFull;
             // The name is read before the restore runs, because the restore throws and the safety
             // backup keeps that name.
             safetyName = QFileInfo(ticket.safety->path).fileName();
             store->backups().adoptRestore(CatalogBackups::readRestore(ticket));
         },
         [&] {
             return "“chosen.sqlite” couldn't be restored. Nothing was changed; a backup of the catalog as it is was "
                    "saved as “" +
                    safetyName + "”. The disk is full.";
         }},
        {"a compacted backup into a folder that went away",
         [&] {
             // Mostly free pages: copied by VACUUM INTO, whose failures name its temporary file.
             DeletedBundle gone;
             for (int i = 0; i < 60; ++i) {
                 Song song = songNamed("Gone");
                 song.notes = QString(4000, QLatin1Char('g'));
                 store->db().save(song);
                 gone.songs.push_back(song);
             }
             // Deleting all sixty leaves their pages free. This makes the backup take the
             // compacted copy rather than copy page by page.
             for (const Song& song : gone.songs) store->db().deleteById<Song>(song.id);
             const CatalogBackups::BackupTicket ticket = *store->backups().prepareBackup();
             // The folder becomes a file only after the ticket is prepared, so the failure happens
             // inside the copy itself.
             replaceWithFile(backups);
             CatalogBackups::writeBackup(ticket);
         },
         [&] {
             return "The backup couldn't be saved in “" + folderShown + "”. A file stands where a folder should be.";
         }},
        {"an erase that the database refuses",
         [&] {
             // Makes the DELETE on songs fail. The expected message ends with the database's own
             // text for that failure.
             injectFailure(*store, "songs", "DELETE");
             store->backups().eraseEverything();
         },
         [] {
             return QString(
                 "The catalog couldn't be erased. Nothing was changed. The database reported: injected failure.");
         }},
    };
    for (const Case& c : cases) {
        QDir(backups).removeRecursively();
        QFile::remove(backups);
        try {
            c.fail();
            ADD_FAILURE() << c.name << ": did not fail";
        } catch (const StoreError& error) {
            EXPECT_EQ(error.text(), c.expected()) << c.name;
            // No fragment of SQL, of a technical error, or even a parenthesis may reach the user's
            // message.
            for (const char* technical : {"(", "partial", "VACUUM", "COMMIT", "INSERT", "Database error"})
                EXPECT_FALSE(error.text().contains(technical)) << c.name << ": " << technical;
        }
        // Each case leaves the same three songs, so the next case starts from the fixture's state.
        expectUnchanged(c.name);
    }
}

TEST_F(BackupRefusalTest, ABackupOfANewerCatalogVersionIsRefusedAnOlderOneRestored) {
    struct Case {
        const char* name;
        std::optional<QString> version;  // none: no schema_version row
        std::vector<std::string> sql;    // what the version added
        std::optional<QString> refusal;  // none: restored
    };
    const QString newer =
        "“case.sqlite” was made by a newer version of Cadenzo, and this version would leave out what it doesn't "
        "know. Nothing was changed. Update Cadenzo to restore it.";
    // Refusals first: they leave the catalogue as it is for the next case.
    const std::vector<Case> cases = {
        {"a newer version with a column and a table more",
         "2",
         {"ALTER TABLE songs ADD COLUMN mood TEXT;", "CREATE TABLE playlists (id TEXT PRIMARY KEY);"},
         newer},
        {"version 99", "99", {}, newer},
        {"a version that is no number",
         "two",
         {},
         "“case.sqlite” is not a catalog backup: its catalog version “two” is not a number."},
        {"this version", "1", {}, std::nullopt},
        {"an older version", "0", {}, std::nullopt},
        {"from before versions were kept", std::nullopt, {}, std::nullopt},
    };
    // Every case edits a fresh copy of the chosen backup, so one case's changes never carry into
    // the next.
    for (const Case& c : cases) {
        const QString path = folder + "/case.sqlite";
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(backup, path));
        {
            // The block closes the connection before the restore opens the copy.
            SQLiteDB db(path);
            db.exec("DELETE FROM meta WHERE key = 'schema_version';");
            // The version is written as text as given, so "two" is stored as a value that is not a
            // number.
            if (c.version) db.exec("INSERT INTO meta VALUES ('schema_version', '" + c.version->toStdString() + "');");
            for (const std::string& statement : c.sql) db.exec(statement);
            // In DELETE journal mode the file holds every change once the connection closes, with
            // no log file beside it.
            db.exec("PRAGMA journal_mode=DELETE;");
        }
        try {
            store->backups().restore(path);
            EXPECT_FALSE(c.refusal) << c.name << ": restored";
            // A successful restore replaces the three songs with the backup's one song.
            ASSERT_EQ(store->songs().size(), 1u) << c.name;
            EXPECT_EQ(store->songs()[0].title, "In the backup") << c.name;
        } catch (const StoreError& error) {
            // If a case expected to restore throws instead, the comparison fails showing
            // "(restored)" against the error's text.
            EXPECT_EQ(error.text(), c.refusal.value_or("(restored)")) << c.name;
            // The refusal cases come first in the list, so the catalogue is still the fixture's
            // three songs when they are checked.
            expectUnchanged(c.name);
        }
    }
}

TEST_F(StoreTest, BackupsAndRestoresAreRefusedWithTheFiguresWhenTheDiskLacksRoom) {
    // The backup to restore, made where there is room.
    QString chosen;
    {
        // Made in the normal data folder, before that folder is moved onto the small disk.
        auto elsewhere = open();
        elsewhere->save(songNamed("In the backup"));
        chosen = *elsewhere->backups().backupNow();
    }
    // Captured so the last check can show the refused restore left the chosen backup's bytes
    // untouched.
    const QByteArray chosenBytes = [&] {
        QFile file(chosen);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    testsupport::SmallDisk disk;
    if (!disk.ready()) GTEST_SKIP() << disk.skipReason().toStdString();
    if (!disk.mounted()) GTEST_SKIP() << "the free space is read from a disk that fills";
    // From here on, open() uses a data folder on the small disk.
    folder = disk.path() + "/data";
    auto store = open();
    store->save(songNamed("Kept"));
    // Less room than what every backup and restore leaves free on a disk.
    disk.fillLeaving(FreeSpace::kMarginBytes / 2);
    const QString backups = QDir::toNativeSeparators(store->backups().backupsFolder());
    const QString name = QFileInfo(chosen).fileName();

    struct Case {
        const char* name;
        std::function<QString()> attempt;  // what the user is told
        QString opening;
        QString where;  // the folder whose free space is told
    };
    const std::vector<Case> cases = {
        {"a backup",
         [&] {
             // backupNow returns no path when refused. Its message comes through reported rather
             // than as a thrown error.
             EXPECT_FALSE(store->backups().backupNow());
             return reported ? reported->message : QString();
         },
         "The backup couldn't be saved in “" + backups + "”. The backup needs about ", backups},
        {"a backup as a job",
         [&] {
             try {
                 CatalogBackups::writeBackup(*store->backups().prepareBackup());
             } catch (const StoreError& error) {
                 return error.text();
             }
             return QString();
         },
         "The backup couldn't be saved in “" + backups + "”. The backup needs about ", backups},
        {"a restore",
         [&] {
             try {
                 store->backups().adoptRestore(CatalogBackups::readRestore(store->backups().prepareRestore(chosen)));
             } catch (const StoreError& error) {
                 return error.text();
             }
             return QString();
         },
         "“" + name + "” was not restored. The restore needs about ", QDir::toNativeSeparators(folder)},
    };
    for (const Case& c : cases) {
        reported.reset();
        const QString told = c.attempt();
        EXPECT_TRUE(told.startsWith(c.opening)) << c.name << ": " << told.toStdString();
        // The figures follow the opening, as in "…needs about X, and only Y is free on “folder”."
        EXPECT_TRUE(told.contains(", and only ") && told.contains(" is free on “" + c.where + "”."))
            << c.name << ": " << told.toStdString();
        EXPECT_EQ(store->songs().size(), 1u) << c.name;
        EXPECT_EQ(store->db().count<Song>(), 1) << c.name;
        EXPECT_TRUE(store->backups().backupList().isEmpty()) << c.name;
        // A refused attempt must not even create the working folder.
        EXPECT_FALSE(QFileInfo::exists(BackupFiles::workingFolder(folder))) << c.name;
    }
    QFile after(chosen);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // The refused restore must not have changed the chosen backup's bytes.
    EXPECT_EQ(after.readAll(), chosenBytes);
}
