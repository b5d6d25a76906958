// Database backups, pruning, the automatic backup, restore and erase.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "store/backup_files.h"
#include "store/catalog_backups.h"
#include "store/prefs.h"
#include "store/store_error.h"
#include "store_fixture.h"
#include "support/broken_catalogue.h"

namespace {

// Creates an empty file at `path`, or truncates one that exists. The open result is not checked,
// and the file closes when `f` goes out of scope.
void touch(const QString& path) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}

// A backup of the store's catalogue made at `at`; the store's clock is `clock` again after it.
QString placeBackup(CatalogStore& store, Date& clock, const Date& at) {
    // The backup is named and dated from the shared `clock`. So `clock` is set to `at` for this
    // one call only, then put back, so later steps run at the test's own time.
    const Date now = clock;
    clock = at;
    const std::optional<QString> path = store.backups().backupNow();
    clock = now;
    // Rereads the Backups folder after the clock is restored, so the backup list and last backup
    // date include the file just placed. An empty string comes back if `backupNow` made nothing.
    store.backups().recount();
    return path.value_or(QString());
}

}  // namespace

// No last backup date exists before the first backup. Afterwards the date equals `clock`, and the
// file name is built from that time in local time.
TEST_F(StoreTest, ABackupIsNamedByLocalTimeAndReason) {
    auto store = open();
    EXPECT_FALSE(store->backups().lastBackupDate());
    const auto path = store->backups().backupNow();
    ASSERT_TRUE(path);
    EXPECT_TRUE(QFileInfo(*path).isFile());
    // Checks the shape of the name: prefix, date, time with dashes, the `manual` reason, and the
    // `.sqlite` extension.
    EXPECT_TRUE(QRegularExpression("^Cadenzo_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d_manual\\.sqlite$")
                    .match(QFileInfo(*path).fileName())
                    .hasMatch());
    // Checks the exact name: `clock` shown as local time with seconds, so two backups in the same
    // second would get the same name.
    EXPECT_EQ(QFileInfo(*path).fileName(),
              "Cadenzo_" + clock.toQDateTime().toString("yyyy-MM-dd_HH-mm-ss") + "_manual.sqlite");
    EXPECT_EQ(store->backups().lastBackupDate(), clock);
    // The store holds no songs yet, so the copy opens as a database with zero songs.
    SQLiteDB copy(*path);  // a backup opens as a catalogue again
    EXPECT_EQ(copy.count<Song>(), 0);
}

// Traces the cases. Keeping 1 still leaves 3 (the floor). Keeping 0 leaves 14, the same as no
// setting at all. Keeping 20 leaves 20. Each case makes 22 backups, so every limit prunes except
// the last one.
TEST_F(StoreTest, PruningKeepsTheNewestBackupsNeverFewerThanThree) {
    struct Case {
        std::optional<qint64> keep;
        qsizetype kept;
    };
    for (const Case& c : {Case{1, 3}, Case{0, 14}, Case{std::nullopt, 14}, Case{20, 20}}) {
        // Each case starts with no settings and a new folder, so neither the previous preference
        // nor earlier backups carry over.
        QSettings().clear();
        folder = testsupport::makeTempDir("prune");
        if (c.keep) Prefs::setBackupsToKeep(*c.keep);
        auto store = open();
        QStringList made;
        for (int i = 0; i < 22; ++i) {
            // One second apart, because names have second resolution and equal names would
            // collide.
            clock = clock.addingSeconds(1);
            // Prepending keeps `made` newest first, the order that `backupList` is expected to
            // return.
            made.prepend(QFileInfo(*store->backups().backupNow()).fileName());
        }
        // `mid(0, kept)` is the `kept` newest names, so only the oldest are pruned.
        EXPECT_EQ(fileNames(store->backups().backupList()), made.mid(0, c.kept)) << c.kept;
    }
}

// Files a user keeps in the Backups folder are theirs: none of them counts as a backup,
// holds the automatic backup back, shows, or is ever removed, whatever its name sorts by.
TEST_F(StoreTest, OnlyTheProgramsOwnBackupsAreCountedShownAndPruned) {
    auto store = open();
    store->save(songNamed("One"));
    const QString backups = store->backups().backupsFolder();
    QDir().mkpath(backups);
    // Each name fails to match the program's own pattern in a different way: free names, a suffix
    // after the reason, an impossible month and day, no timestamp, an upper-case extension, and
    // another extension.
    const QStringList theirs = {"my copy.sqlite",
                                "Archive 2019.sqlite",
                                "zz kept for good.sqlite",
                                "Cadenzo_2026-05-28_10-00-00_manual copy.sqlite",
                                "Cadenzo_2026-13-40_10-00-00_manual.sqlite",
                                "Cadenzo_before-import.sqlite",
                                "upper.SQLITE",
                                "notes.db"};
    for (const QString& name : theirs) {
        QFile file(backups + "/" + name);
        // Each file gets known bytes, so the check at the end can tell a rewritten file from an
        // untouched one.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own");
    }
    // Reread the folder so that the files just written are judged.
    store->backups().recount();
    EXPECT_FALSE(store->backups().lastBackupDate()) << "a copy dropped there just now is no backup";
    // Because none of them counts, the automatic backup is still due.
    EXPECT_TRUE(store->backups().autoBackupDue());

    // With a limit of 3 and 4 backups made, one program backup must be pruned while the eight user
    // files stay.
    Prefs::setBackupsToKeep(3);
    QStringList made;
    for (int i = 0; i < 4; ++i) {
        clock = clock.addingSeconds(1);
        made.prepend(QFileInfo(*store->backups().backupNow()).fileName());
    }
    EXPECT_EQ(fileNames(store->backups().backupList()), made.mid(0, 3));
    // The summary count agrees with the list, so user files are left out of the count as well as
    // the list.
    EXPECT_EQ(store->backups().summary().count, 3);
    EXPECT_EQ(store->backups().lastBackupDate(), clock);
    for (const QString& name : theirs) {
        QFile file(backups + "/" + name);
        // Every user file must still open and hold exactly the bytes written above.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString() << " was removed";
        EXPECT_EQ(file.readAll(), "the user's own");
    }
}

// A backup's name holds the local time it was made, which a trip across time zones puts
// out of order: the last backup's time and the order of pruning follow when each was made.
TEST_F(StoreTest, TheLastBackupAndThePruningOrderDoNotMoveWithTheTimeZone) {
    Prefs::setBackupsToKeep(3);
    auto store = open();
    store->save(songNamed("One"));
    QString first;
    {
        // The first backup is made inside this block, where the Tokyo zone is in effect, so its
        // name holds Tokyo local time.
        const TimeZone tokyo("Asia/Tokyo");
        first = QFileInfo(*store->backups().backupNow()).fileName();
    }
    const TimeZone losAngeles("America/Los_Angeles");
    // Read as Los Angeles time, the first name would give a date 16 hours after the moment it was
    // made.
    store->backups().recount();  // read again where local times are 16 hours behind Tokyo's
    EXPECT_EQ(store->backups().lastBackupDate(), clock) << "not 16 hours in the future";
    const Date made = clock;
    // 25 hours after the backup, past the default 24, the automatic backup must be due. This shows
    // the date is not pushed 16 hours ahead.
    clock = made.addingSeconds(25 * 3600);
    EXPECT_TRUE(store->backups().autoBackupDue());

    // Three newer backups, whose names read as earlier than the first's.
    clock = made;
    QStringList newer;
    for (int i = 0; i < 3; ++i) {
        clock = clock.addingSeconds(3600);
        newer.prepend(QFileInfo(*store->backups().backupNow()).fileName());
        // Plain string comparison of file names: the newer backups' names sort before the older
        // first name.
        EXPECT_LT(newer.first(), first);
    }
    // With a limit of 3, the first backup is the one pruned, because it was made earliest, even
    // though its name sorts highest.
    EXPECT_EQ(fileNames(store->backups().backupList()), newer) << "the oldest went: " << first.toStdString();
    // The last backup date is the third new one's, the latest made, not the one whose name sorts
    // highest.
    EXPECT_EQ(store->backups().lastBackupDate(), clock);
}

// A directory is given a backup-shaped name with the oldest date in the test. Four real backups
// are then made with a limit of 3.
TEST_F(StoreTest, ABackupThatCannotBePrunedStaysSilently) {
    auto store = open();
    Prefs::setBackupsToKeep(3);
    // A folder named as a backup, the oldest: no backup (only files are), and never removed.
    const QString folderNamedAsBackup =
        store->backups().backupsFolder() + "/Cadenzo_2020-01-01_10-00-00_manual.sqlite/inside";
    // `mkpath` creates the named directory and an `inside` subdirectory, so the directory is not
    // empty.
    QDir().mkpath(folderNamedAsBackup);
    for (int i = 0; i < 4; ++i) {
        clock = clock.addingSeconds(1);
        ASSERT_TRUE(store->backups().backupNow());
    }
    // No message is reported even though the directory cannot be treated as a backup to prune.
    EXPECT_FALSE(reported);
    EXPECT_EQ(store->backups().backupList().size(), 3) << "three kept, the folder none of them";
    // The directory is still there after pruning, with its subdirectory.
    EXPECT_TRUE(QFileInfo(folderNamedAsBackup).isDir());
}

TEST_F(StoreTest, AFailedBackupShowsAnErrorAndRecordsNothing) {
    auto store = open();
    // A plain file named Backups blocks creating the folder, so the backup cannot be written.
    touch(folder + "/Backups");  // a file where the folder should be
    EXPECT_FALSE(store->backups().backupNow());
    ASSERT_TRUE(reported);
    // The failure is reported as an error, and no last backup date is recorded.
    EXPECT_TRUE(reported->isError);
    EXPECT_FALSE(store->backups().lastBackupDate());
}

// Traces the cases. An interval of 0 means 24 hours. An age of 23.9 hours is not due, while
// exactly 24 is. With interval 2, an age of 3 is due. With interval -5, even a backup of age 0
// does not stop a new one. With automatic backups off, or an empty catalogue, none is made.
TEST_F(StoreTest, TheAutomaticBackupRunsOnlyWhenDue) {
    struct Case {
        const char* name;
        bool autoBackup;
        bool hasSongs;
        qint64 intervalHours;            // 0: default 24
        std::optional<double> ageHours;  // age of the last backup; none: never
        bool made;
    };
    const std::vector<Case> cases = {
        {"first ever", true, true, 0, std::nullopt, true},
        {"switched off", false, true, 0, std::nullopt, false},
        {"empty catalogue", true, false, 0, std::nullopt, false},
        {"too young", true, true, 0, 23.9, false},
        {"exactly due", true, true, 0, 24, true},
        {"own interval", true, true, 2, 3, true},
        {"negative hours", true, true, -5, 0, true},
    };
    for (const Case& c : cases) {
        // Settings and folder are fresh per case, so one case's backup or preference cannot affect
        // the next.
        QSettings().clear();
        folder = testsupport::makeTempDir("auto");
        Prefs::setAutoBackup(c.autoBackup);
        // Stored as given, including 0 and negative values, so the store must handle both.
        Prefs::setBackupIntervalHours(c.intervalHours);
        auto store = open();
        // Placed before any song is saved, as a manual backup dated `ageHours` before `clock`.
        if (c.ageHours) placeBackup(*store, clock, clock.addingSeconds(-*c.ageHours * 3600));
        if (c.hasSongs) store->save(songNamed("One"));
        store->backups().autoBackupIfDue();
        const QStringList list = store->backups().backupList();
        // The list holds the placed backup, if any, plus the automatic one, if made.
        EXPECT_EQ(list.size(), (c.ageHours ? 1 : 0) + (c.made ? 1 : 0)) << c.name;
        // Only an automatic backup carries the `_auto` reason, so this counts whether one was
        // made.
        EXPECT_EQ(list.filter(QRegularExpression("_auto\\.sqlite$")).size(), c.made ? 1 : 0) << c.name;
    }
}

// The settings are shared by every catalogue a user opens, the backups are not: the last
// backup is the newest in the catalogue's own Backups folder, and the automatic backup
// is due by it.
TEST_F(StoreTest, TheLastBackupIsTheNewestInTheCataloguesOwnFolder) {
    auto used = open();
    used->save(songNamed("One"));
    ASSERT_TRUE(used->backups().backupNow());
    EXPECT_EQ(used->backups().lastBackupDate(), clock);
    // A backup just made leaves the automatic backup not due.
    EXPECT_FALSE(used->backups().autoBackupDue());

    // Four minutes later and in a new folder, a second catalogue is opened under the same
    // settings.
    clock = clock.addingSeconds(4 * 60);
    folder = testsupport::makeTempDir("fresh");
    auto fresh = open();
    fresh->save(songNamed("Two"));
    // The first catalogue's backup four minutes ago must not count for this one.
    EXPECT_FALSE(fresh->backups().lastBackupDate()) << "another catalogue's backup";
    EXPECT_TRUE(fresh->backups().autoBackupDue());
    fresh->backups().autoBackupIfDue();
    ASSERT_EQ(fresh->backups().backupList().size(), 1);
    // The automatic backup becomes this catalogue's last backup, dated at the current `clock`.
    EXPECT_EQ(fresh->backups().lastBackupDate(), clock);

    // Backups copied away and put back by other means count by the time each holds, not by
    // their files' times; the newest counts.
    folder = testsupport::makeTempDir("third");
    auto placed = open();
    const QString aside = testsupport::makeTempDir("aside");
    // The 30-hour backup is made first, then the 26-hour one. The newer one is made last, so order
    // cannot explain which one counts.
    for (const double hours : {30.0, 26.0}) {
        const QString made = placeBackup(*placed, clock, clock.addingSeconds(-hours * 3600));
        // Moving the file aside and copying it back gives it a new file time. Only its name and
        // contents still hold the time it was made.
        ASSERT_TRUE(QFile::rename(made, aside + "/" + QFileInfo(made).fileName()));
        ASSERT_TRUE(QFile::copy(aside + "/" + QFileInfo(made).fileName(), made));
    }
    // Copied, they are read through once before they count again: they still hold their bytes.
    placed->backups().recount();
    // The expected date is checked only after verifying finishes.
    placed->backups().finishVerifying();
    // The date is the 26-hour one, the newer of the two held times.
    EXPECT_EQ(placed->backups().lastBackupDate(), clock.addingSeconds(-26 * 3600));
}

TEST_F(StoreTest, RestoringABackupBringsItsCatalogueBack) {
    auto store = open();
    store->save(songNamed("In the backup"));
    const QString backup = *store->backups().backupNow();
    clock = clock.addingSeconds(5);
    store->save(songNamed("Added later"));
    // Deletes one song, so there is a delete that can be undone. The restore must clear it.
    store->deleteSongs({store->songs()[0].id});
    ASSERT_TRUE(store->bundles().canUndoDelete());

    // The catalogue is replaced by the backup: one song, no undo left, a confirmation naming the
    // file, and a new `_before-restore` backup listed first.
    store->backups().restore(backup);
    ASSERT_EQ(store->songs().size(), 1u);
    EXPECT_EQ(store->songs()[0].title, "In the backup");
    EXPECT_FALSE(store->bundles().canUndoDelete());
    EXPECT_EQ(reported->message, "Restored catalog from " + QFileInfo(backup).fileName());
    EXPECT_TRUE(store->backups().backupList()[0].endsWith("_before-restore.sqlite"));
}

TEST_F(StoreTest, RestoringTheBackupThatTheSafetyBackupPrunesStillWorks) {
    // Three backups fill the limit, so the safety backup made by the restore pushes out the
    // oldest, the very file being restored.
    Prefs::setBackupsToKeep(3);
    auto store = open();
    store->save(songNamed("Oldest"));
    const QString oldest = *store->backups().backupNow();
    for (int i = 0; i < 2; ++i) {
        clock = clock.addingSeconds(1);
        store->save(songNamed("Newer"));
        store->backups().backupNow();
    }
    // Moves the clock on a second so the safety backup's name differs from the last backup's.
    clock = clock.addingSeconds(1);
    store->backups().restore(oldest);  // the safety backup removes `oldest` from the folder
    EXPECT_FALSE(QFile::exists(oldest));
    ASSERT_EQ(store->songs().size(), 1u);
    // The restore still brings back the one song of the backup, even though its file has gone from
    // the folder.
    EXPECT_EQ(store->songs()[0].title, "Oldest");
}

TEST_F(StoreTest, ADamagedBackupIsRefusedAndChangesNothing) {
    struct Case {
        const char* name;
        QByteArray (*bytes)(const QByteArray& good);
    };
    const std::vector<Case> cases = {
        {"not a database", [](const QByteArray&) { return QByteArray(4096, 'x'); }},
        {"truncated", [](const QByteArray& good) { return good.left(good.size() / 2); }},
        {"empty pages",
         [](const QByteArray& good) {
             QByteArray damaged = good;
             // Every byte from offset 4096 to the end is overwritten with the same value, leaving
             // the first 4096 bytes as they were.
             for (qsizetype i = 4096; i < damaged.size(); ++i) damaged[i] = char(0xA5);  // every page after the first
             return damaged;
         }},
        {"8 bytes of a song's id changed inside its record",
         [](const QByteArray& good) {
             // Every page still reads as one: only the full check sees the record and its
             // index entry disagree.
             QByteArray damaged = good;
             // Reading the bytes as Latin-1 maps each byte to one character, so the match offset
             // is also a byte offset. Only the first 8 hex digits of the first match are replaced.
             // With no match, the bytes stay unchanged.
             const auto id = QRegularExpression("[0-9A-F]{8}-[0-9A-F]{4}-").match(QString::fromLatin1(good));
             if (id.hasMatch()) damaged.replace(id.capturedStart(), 8, "00000000");
             return damaged;
         }},
    };
    for (const Case& c : cases) {
        QSettings().clear();
        folder = testsupport::makeTempDir("damaged");
        auto store = open();
        // Forty songs give the file content beyond its first 4096 bytes for the damaging cases to
        // change.
        for (int i = 0; i < 40; ++i) store->save(songNamed(QString("Song %1").arg(i)));
        QFile good(*store->backups().backupNow());
        ASSERT_TRUE(good.open(QIODevice::ReadOnly));
        const QByteArray goodBytes = good.readAll();
        // The good backup is removed and the damaged copy is written outside the Backups folder,
        // so an empty list later shows no safety backup was made.
        good.remove();
        const QString damaged = folder + "/damaged.sqlite";
        QFile out(damaged);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes(goodBytes));
        out.close();

        store->save(songNamed("Current"));
        // Taken after the last save, so any change from the failed restore would show up as a
        // different revision.
        const qint64 revision = store->revision();
        EXPECT_THROW(store->backups().restore(damaged), StoreError) << c.name;
        // Both memory and the database still hold all 41 songs: the 40 plus "Current".
        EXPECT_EQ(store->songs().size(), 41u) << c.name;
        EXPECT_EQ(store->db().count<Song>(), 41) << c.name;
        EXPECT_EQ(store->revision(), revision) << c.name;
        EXPECT_TRUE(store->backups().backupList().isEmpty()) << c.name << ": no safety backup for a refused file";
    }
}

TEST_F(StoreTest, AFileThatIsNoCatalogueIsRefusedWithoutASafetyBackup) {
    struct Case {
        const char* name;
        std::vector<const char*> sql;  // run on a new database file; none: the bytes below
        QByteArray bytes;
        const char* reason;
    };
    // A recursive view with no stop condition: its rows never end.
    const char* recursive =
        "CREATE VIEW songs(id, title) AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) "
        "SELECT hex(randomblob(16)), 'x' FROM r;";
    // Traces the cases. Files with no catalogue tables, with songs but no meta table, with songs
    // as a view, or with a trigger must each be refused, with the reason in the text.
    const std::vector<Case> cases = {
        {"empty file", {}, QByteArray(), "none of the catalog's tables"},
        {"one byte", {}, QByteArray("x"), "none of the catalog's tables"},
        {"another program's database", {"CREATE TABLE contacts (name TEXT);"}, {}, "none of the catalog's tables"},
        {"no meta table", {"CREATE TABLE songs (id TEXT PRIMARY KEY NOT NULL);"}, {}, "no meta table"},
        {"songs as an endless view",
         {"CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT);", recursive},
         {},
         "“songs” is not a table"},
        {"a trigger",
         {"CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT);", "CREATE TABLE songs (id TEXT PRIMARY KEY NOT NULL);",
          "CREATE TRIGGER t AFTER INSERT ON meta BEGIN DELETE FROM songs; END;"},
         {},
         "contains triggers"},
    };
    for (const Case& c : cases) {
        QSettings().clear();
        folder = testsupport::makeTempDir("foreign");
        auto store = open();
        for (int i = 0; i < 3; ++i) store->save(songNamed(QString("Song %1").arg(i)));
        const QString path = folder + "/other.sqlite";
        // An empty statement list means the file is written from `bytes`. Otherwise a new database
        // is created and the statements run on it.
        if (c.sql.empty()) {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.bytes);
        } else {
            SQLiteDB other(path);
            for (const char* statement : c.sql) other.exec(statement);
        }
        const qint64 revision = store->revision();
        // Caught here, rather than with `EXPECT_THROW`, so the error text can be checked. A
        // restore that returns normally is recorded as a failure.
        try {
            store->backups().restore(path);
            ADD_FAILURE() << c.name << ": restored";
        } catch (const StoreError& error) {
            // The text names the file by its name only, not its folder, followed by the reason.
            EXPECT_TRUE(error.text().startsWith("“other.sqlite” is not a catalog backup: "))
                << error.text().toStdString();
            EXPECT_TRUE(error.text().contains(c.reason)) << c.name << ": " << error.text().toStdString();
        }
        EXPECT_EQ(store->songs().size(), 3u) << c.name;
        EXPECT_EQ(store->db().count<Song>(), 3) << c.name;
        // Nothing is replaced on refusal: three songs in memory and on disk, and the same
        // revision.
        EXPECT_EQ(store->revision(), revision) << c.name;
        EXPECT_TRUE(store->backups().backupList().isEmpty()) << c.name << ": no safety backup for a refused file";
    }
}

TEST_F(StoreTest, AFailedRestoreInsertLeavesTheCatalogueAsItWas) {
    auto store = open();
    store->save(songNamed("Backed up"));
    const QString backup = *store->backups().backupNow();
    store->save(songNamed("Current"));
    // The restore's insert into songs fails, so the catalogue must stay as it was before the
    // restore.
    injectFailure(*store, "songs", "INSERT");
    EXPECT_THROW(store->backups().restore(backup), StoreError);
    // Both songs remain, the one backed up and the one added after. The replacement left nothing
    // half done.
    EXPECT_EQ(store->db().count<Song>(), 2);
    EXPECT_EQ(store->songs().size(), 2u);
}

TEST_F(StoreTest, RestoringAnOlderSchemaFillsTheNewFieldsWithDefaults) {
    const QString old = folder + "/old.sqlite";
    {
        SQLiteDB db(old);
        // An older layout: songs with only id and title, and no version column.
        db.exec("CREATE TABLE songs (id TEXT PRIMARY KEY NOT NULL, \"title\" TEXT);");
        db.exec("CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT);");  // in every catalogue ever made
        db.exec("INSERT INTO songs VALUES ('OLD-1', 'From 2024');");
    }
    auto store = open();
    // The missing column is filled in: the restored song's version is "Original Mix" while its
    // title is kept.
    store->backups().restore(old);
    ASSERT_EQ(store->songs().size(), 1u);
    EXPECT_EQ(store->songs()[0].title, "From 2024");
    EXPECT_EQ(store->songs()[0].version, "Original Mix");
}

TEST_F(StoreTest, ErasingEmptiesEveryListButKeepsMeta) {
    auto store = open();
    store->save(songNamed("Gone"));
    // A release with default fields, so that the releases list is not empty before the erase.
    store->save(Release{});
    // Leaves a delete that can be undone, which the erase must clear.
    store->deleteSongs({store->songs()[0].id});
    store->save(songNamed("Also gone"));
    store->backups().eraseEverything();
    const DeletedBundle all = store->everything();
    EXPECT_TRUE(all.songs.empty() && all.releases.empty());
    EXPECT_FALSE(store->bundles().canUndoDelete());
    // The meta table keeps its schema_version row, one of it.
    EXPECT_EQ(store->db().scalarInt("SELECT COUNT(*) FROM meta WHERE key='schema_version';"), 1);
}

TEST_F(StoreTest, AFailedEraseThrowsAndChangesNothing) {
    auto store = open();
    store->save(songNamed("Kept"));
    FileLink link;
    store->save(link);
    // An id no song has. The test still expects an undoable delete afterwards, which the failed
    // erase must leave in place.
    store->deleteSongs({Text::newId()});
    // Erase fails when deleting from files. Songs come earlier in the same erase, so the kept song
    // shows it is all undone.
    injectFailure(*store, "files", "DELETE");
    EXPECT_THROW(store->backups().eraseEverything(), StoreError);
    EXPECT_EQ(store->db().count<Song>(), 1);
    EXPECT_EQ(store->songs().size(), 1u);
    EXPECT_TRUE(store->bundles().canUndoDelete());
}

// A restore (or an erase) is how a catalogue with damaged tables is mended: their rows can't
// be read, so they can't be deleted either, and the backup (or nothing) takes the whole
// file's place.
TEST_F(StoreTest, RestoringOrErasingOverDamagedTablesReplacesTheWholeCatalogue) {
    struct Case {
        const char* name;
        void (*mend)(CatalogStore& store, const QString& backup);
        size_t songs;
        // The one backup made before: the damaged catalogue adds no safety backup, for either
        // case.
        int backups;     // the one made before: the damaged catalogue makes none
        bool keptAside;  // the damaged catalogue, as it was, in "Damaged" inside the Backups folder
    };
    const Case cases[] = {
        {"restore", [](CatalogStore& store, const QString& backup) { store.backups().restore(backup); }, 400, 1, true},
        {"erase", [](CatalogStore& store, const QString&) { store.backups().eraseEverything(); }, 0, 1, false},
    };
    for (const Case& c : cases) {
        QSettings().clear();
        folder = testsupport::makeTempDir("mended");
        QString backup;
        {
            // Scoped so the store closes before `breakTable` changes the file on disk.
            auto store = open();
            for (int i = 0; i < 400; ++i)
                store->save(songNamed(QString("Song %1, a title long enough to fill pages").arg(i)));
            backup = *store->backups().backupNow();
            // Saved after the backup, so it is lost by the restore and gone after the erase.
            store->save(songNamed("Not backed up"));
        }
        const QString database = folder + "/Cadenzo.sqlite";
        ASSERT_TRUE(testsupport::breakTable(database, "songs"));
        auto store = open();
        // Opening gives a failure, because the damaged songs table cannot be read.
        ASSERT_TRUE(store->openingFailure()) << c.name << ": the damaged table is not read";
        c.mend(*store, backup);
        EXPECT_EQ(store->songs().size(), c.songs) << c.name;
        EXPECT_EQ(store->db().count<Song>(), qint64(c.songs)) << c.name;
        EXPECT_EQ(store->backups().backupList().size(), c.backups) << c.name;
        // Only the restore keeps the damaged file, in Backups/Damaged. The erase keeps nothing.
        EXPECT_EQ(QDir(folder + "/Backups/Damaged").entryList(QDir::Files).size(), c.keptAside ? 1 : 0) << c.name;
        // A save after mending must work on the new file.
        store->save(songNamed("Saved afterwards"));
        // Closes the store so the integrity check and the reopen read what was written to disk.
        store.reset();

        {
            SQLiteDB db(database);
            Statement check = db.prepare("PRAGMA integrity_check;");
            ASSERT_EQ(check.step(), SQLITE_ROW);
            // The first row of `integrity_check` is "ok" when the whole file passes the check.
            EXPECT_EQ(check.columnText(0), "ok") << c.name;
        }
        // Reopened, the catalogue holds the mended songs plus the one saved afterwards.
        EXPECT_EQ(open()->songs().size(), c.songs + 1) << c.name;
    }
}
