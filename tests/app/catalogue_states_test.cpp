// Every state the catalogue's file can be found in at a start, in one table: the user's
// catalogue (its songs, three good backups of it) is put in the state, and a user's session
// with the program's window then runs over it: the start, "Try Again", "Back Up Now" four
// times with three backups kept, and "Restore from Backup…" with a copy of the newest good backup.
// Each row says what the user must meet: whether their catalogue opens, the bar with its
// cause and buttons, where the backups go, and whether the restore works or why not; for
// every row, no backup of the user's catalogue is pushed out while any other catalogue is
// open, a file that could not be opened is left exactly as it is until it is restored (a song
// added meanwhile goes into the temporary catalogue), and a restore brings the backup's songs
// back as they were, field by field.
//
// Permissions decide several states, and they hold only for an ordinary user: each session
// runs in a process of its own (catalogue_session_helper), as another user where the test
// runs as root, in a folder that user owns.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <string>

#include "catalogue_session.h"
#include "catalogue_states_fixture.h"
#include "model/fmt.h"
#include "store/sqlite_db.h"

namespace catalogue_states {

namespace {

// A catalogue of `songs` songs with lyrics whose last page, a leaf of the songs table, lost
// its end: the start finds it shorter than its header says.
FileState songsLeafCut(const char* name, void (CatalogueStatesTest::*make)(), int songs) {
    FileState row{name, make, false,
                  "The catalog's database file is damaged: it is {cut} shorter than its header says, so its end is "
                  "missing.",
                  true};
    row.songs = songs;
    row.lyrics = true;
    return row;
}

const FileState kMissingWithBackups{"MissingWithBackups",
                                    &CatalogueStatesTest::missingWithBackups,
                                    true,
                                    "so Cadenzo started a new, empty catalog",
                                    true,
                                    true};

}  // namespace

TEST_P(CatalogueStatesTest, TheUserMeetsWhatTheRowSays) {
    const FileState& row = GetParam();
    Session session(user);
    const bool ownFile = row.opened && !row.startedNew;

    // The start.
    const Seen start = session.next();
    EXPECT_EQ(start.fallback, !row.opened);
    if (row.opened) {
        EXPECT_EQ(start.folder, user.folder());
    }
    if (ownFile) {
        EXPECT_GE(start.songs, songs());
    }
    if (row.startedNew) {
        EXPECT_EQ(start.songs, 0);
    }
    // The last backup shown is the open catalogue's own: none for a new or temporary one.
    if (ownFile) {
        EXPECT_TRUE(start.backedUp.startsWith("Backed up ")) << start.backedUp.toStdString();
    } else {
        EXPECT_EQ(start.backedUp.toStdString(), "") << "another catalogue's backup";
    }
    const QString cause = inUsersFolder(row.cause, user.root())
                              .replace("{cut}", Fmt::count(cut, QStringLiteral("byte"), QStringLiteral("bytes")));
    if (cause.isEmpty()) {
        EXPECT_TRUE(start.bar.isEmpty()) << start.bar.toStdString();
    } else {
        // After the bar's colon the cause starts with a small letter: compared from its second.
        EXPECT_TRUE(start.bar.contains(cause.mid(1))) << start.bar.toStdString();
        if (row.startedNew) {
            EXPECT_TRUE(start.bar.contains(goodBackups.first())) << "names the newest backup";
        }
        QStringList buttons;
        if (row.restoreOffered) buttons << "Restore from Backup…";
        buttons << (row.opened ? "Dismiss" : "Try Again");
        buttons.sort();
        EXPECT_EQ(start.buttons, buttons);
    }
    if (!row.opened) {
        EXPECT_TRUE(start.error);
        EXPECT_TRUE(start.toast.startsWith("Couldn't open your catalog (")) << start.toast.toStdString();

        // A song added now goes into the temporary catalogue: nothing of it reaches the file.
        const Seen added = session.run("song");
        EXPECT_TRUE(added.fallback);
        EXPECT_EQ(added.songs, 1);
        expectLeftAsItIs("by a song added");

        // "Try Again" meets the same state: it says so, and changes nothing.
        const Seen again = session.run("again");
        EXPECT_TRUE(again.fallback);
        EXPECT_EQ(again.toast, "Your catalog still couldn't be opened. " + cause);
        EXPECT_EQ(again.bar, start.bar);
        expectLeftAsItIs("by the start and Try Again");
    }
    if (row.mend) {
        (this->*row.mend)();
        const Seen mended = session.run("again");
        EXPECT_FALSE(mended.fallback);
        EXPECT_EQ(mended.folder, user.folder());
        EXPECT_EQ(mended.songs, songs());
        EXPECT_TRUE(mended.bar.isEmpty()) << mended.bar.toStdString();
        EXPECT_EQ(mended.toast, "Your catalog is open.");
        EXPECT_TRUE(QFileInfo(database()).isSymLink()) << "the link stays a link";
    }
    const bool ownOpen = ownFile || row.mend;

    // Back Up Now, more times than backups are kept: of whichever catalogue is open, into its
    // own Backups folder.
    for (int i = 0; i < 4; ++i) {
        const Seen backedUp = session.run("backup");
        EXPECT_FALSE(backedUp.error) << backedUp.toast.toStdString();
        // The temporary catalogue's backups go with it, and every word about them says so: no
        // plain "Backup saved" with its success tick.
        const bool temporary = !row.opened && !row.mend;
        EXPECT_TRUE(
            backedUp.toast.startsWith(temporary ? "Temporary backup saved: “Cadenzo_" : "Backup saved: Cadenzo_"))
            << backedUp.toast.toStdString();
        EXPECT_EQ(backedUp.provisional, temporary) << backedUp.toast.toStdString();
        EXPECT_EQ(backedUp.toast.endsWith("deleted when the temporary catalog closes."), temporary)
            << backedUp.toast.toStdString();
        expectBackedUpJustNow(backedUp, row.opened || row.mend ? "" : ", until the temporary catalog closes");
        // Saying the catalogue's file is left as it is promises that nothing is written into
        // it: true only once it is no longer open.
        if (backedUp.toast.contains("left as it is")) {
            EXPECT_TRUE(backedUp.fallback) << backedUp.toast.toStdString();
        }
    }
    if (ownOpen) {
        expectEveryBackupWhole(row.mend ? songs() : start.songs);
    } else {
        expectGoodBackupsKept(": no other catalogue's backup pushes it out");
        if (!row.opened) {
            expectLeftAsItIs("by the backups");
        }
    }

    // A copy of the newest good backup restored.
    const Seen restored = session.run("restore " + chosen());
    if (QString(row.refusal).isEmpty()) {
        EXPECT_FALSE(restored.error) << restored.toast.toStdString();
        EXPECT_TRUE(restored.toast.startsWith("Restored catalog from Good backup.sqlite"))
            << restored.toast.toStdString();
        EXPECT_FALSE(restored.fallback);
        EXPECT_EQ(restored.folder, user.folder());
        EXPECT_EQ(restored.songs, songs());
        EXPECT_TRUE(restored.bar.isEmpty()) << restored.bar.toStdString();
        // A file that could not be opened is kept aside once, as it was, with its journal; one
        // that held nothing, beside no journal, has nothing to keep.
        const QStringList aside = QDir(backups() + "/Damaged").entryList({"*.sqlite"}, QDir::Files);
        const std::optional<QByteArray>& journal = asFound.at(QStringLiteral("-wal"));
        const bool keptAside = !row.opened && !row.mend && (!asMade.isEmpty() || (journal && !journal->isEmpty()));
        // What the question before the restore promised is what was done.
        if (!row.opened && !row.mend) {
            const QString asked = restored.said.join('\n');
            EXPECT_EQ(asked.contains("A copy of your catalog as it is now is kept first."), keptAside)
                << asked.toStdString();
            EXPECT_EQ(asked.contains("Its file holds nothing, so there is nothing of it to keep."), !keptAside)
                << asked.toStdString();
            // Nor did the backup panel's title promise a backup: a catalogue that could not be
            // opened is kept aside as it was, or not at all, never backed up.
            EXPECT_FALSE(asked.contains("backed up")) << asked.toStdString();
        }
        if (keptAside) {
            ASSERT_EQ(aside.size(), 1) << aside.join(' ').toStdString();
            const QString kept = backups() + "/Damaged/" + aside.first();
            EXPECT_EQ(bytesOf(kept), asMade);
            if (journal && !journal->isEmpty()) {
                EXPECT_EQ(bytesOf(kept + "-wal"), *journal);
            }
        } else {
            EXPECT_TRUE(aside.isEmpty()) << aside.join(' ').toStdString();
        }
    } else {
        EXPECT_TRUE(restored.error);
        EXPECT_TRUE(restored.toast.contains("Nothing was changed")) << restored.toast.toStdString();
        EXPECT_TRUE(restored.toast.contains(QString(row.refusal))) << restored.toast.toStdString();
        EXPECT_EQ(restored.fallback, !row.opened);
        if (!row.opened) {
            EXPECT_EQ(bytesOf(database()), asMade) << "the file is left as it is";
        }
    }
    if (lockHolder) {
        lockHolder->closeWriteChannel();
        EXPECT_TRUE(lockHolder->waitForFinished(60'000));
    }
    for (const QString& path : readOnly) setMode(path, QFileInfo(path).isDir() ? 0755 : 0644);
    readOnly.clear();
    if (QString(row.refusal).isEmpty()) {
        // What the restore wrote is whole, and holds the backup's catalogue.
        expectSongsOfTheChosenBackup();
        SQLiteDB db(database());
        Statement check = db.prepare("PRAGMA integrity_check;");
        EXPECT_TRUE(check.step() == SQLITE_ROW && check.columnText(0) == "ok");
    }
}

// A new catalogue started where the file was missing, beside the backups of the one that was
// there: the notice stays at every start until it is dismissed, and meanwhile the status bar
// speaks only of the new catalogue's backups.
class NewCatalogueNoticeTest : public CatalogueStatesTest {};

TEST_P(NewCatalogueNoticeTest, StaysAtEveryStartUntilDismissed) {
    const auto expectNotice = [this](const Seen& seen, const char* when) {
        EXPECT_TRUE(seen.bar.contains("so Cadenzo started a new, empty catalog")) << when << seen.bar.toStdString();
        EXPECT_TRUE(seen.bar.contains(goodBackups.first())) << when << ": names the newest backup";
    };
    {
        Session first(user);
        const Seen start = first.next();
        expectNotice(start, "first start");
        EXPECT_EQ(start.backedUp.toStdString(), "") << "the old catalogue's backup";
    }  // quit without dismissing
    {
        Session second(user);
        const Seen start = second.next();
        expectNotice(start, "second start");
        EXPECT_EQ(start.backedUp.toStdString(), "") << "the old catalogue's backup";
        for (int i = 0; i < 4; ++i) {
            const Seen backedUp = second.run("backup");
            expectBackedUpJustNow(backedUp);
            expectNotice(backedUp, "after Back Up Now");
        }
        expectGoodBackupsKept(": a new catalogue's backups push none of the old one's out");
        EXPECT_TRUE(second.run("dismiss").bar.isEmpty());
    }
    Session third(user);
    EXPECT_TRUE(third.next().bar.isEmpty()) << "dismissed for good";
    expectGoodBackupsKept(": dismissed, the old backups are still not the new catalogue's");
}

INSTANTIATE_TEST_SUITE_P(Catalog, NewCatalogueNoticeTest, ::testing::Values(kMissingWithBackups), rowName);

INSTANTIATE_TEST_SUITE_P(
    Catalog, CatalogueStatesTest,
    ::testing::Values(
        FileState{"MissingWithoutBackups", &CatalogueStatesTest::missingWithoutBackups, true, "", false, true},
        kMissingWithBackups,
        FileState{"ZeroLength", &CatalogueStatesTest::zeroLength, false, "The catalog file is empty.", true},
        FileState{"EmptiedBesideItsJournal", &CatalogueStatesTest::emptiedBesideItsJournal, false,
                  "The catalog file is empty, and the journal beside it, “Cadenzo.sqlite-wal”, still holds pages of "
                  "it.",
                  true},
        FileState{"DatabaseWithoutTables", &CatalogueStatesTest::databaseWithoutTables, false,
                  "The catalog file is empty.", true},
        FileState{"LinkLeadingNowhere", &CatalogueStatesTest::linkLeadingNowhere, false,
                  "The catalog can't be reached: its file is a link to “{root}/drive/Cadenzo.sqlite”, and there is "
                  "nothing there.",
                  false, false, "", &CatalogueStatesTest::driveMounted},
        FileState{"NoiseOverTheFirst100Bytes", &CatalogueStatesTest::noiseOverTheFirst100Bytes, false,
                  "The catalog's database file is damaged.", true},
        FileState{"NoiseOverPage1", &CatalogueStatesTest::noiseOverPage1, false,
                  "The catalog's database file is damaged.", true},
        FileState{"NoiseOverPage2", &CatalogueStatesTest::noiseOverPage2, false,
                  "The catalog's database file is damaged.", true},
        FileState{"NoiseOverMiddleDataPages", &CatalogueStatesTest::noiseOverMiddleDataPages, false,
                  "The catalog's database file is damaged.", true},
        FileState{"NoiseOverIndexPages", &CatalogueStatesTest::noiseOverIndexPages, false,
                  "The catalog's database file is damaged.", true},
        FileState{"NoiseOverIndexLeafPages", &CatalogueStatesTest::noiseOverIndexLeafPages, false,
                  "The catalog's database file is damaged.", true},
        FileState{"IndexCellsFlipped", &CatalogueStatesTest::indexCellsFlipped, false,
                  "The catalog's database file is damaged.", true},
        FileState{"CutToHalf", &CatalogueStatesTest::cutToHalf, false,
                  "The catalog's database file is damaged: it is {cut} shorter than its header says, so its end "
                  "is missing.",
                  true},
        FileState{"LastPageCut", &CatalogueStatesTest::lastPageCut, false,
                  "The catalog's database file is damaged: it is {cut} shorter than its header says, so its end "
                  "is missing.",
                  true},
        FileState{"Last100BytesCut", &CatalogueStatesTest::last100BytesCut, false,
                  "The catalog's database file is damaged: it is 100 bytes shorter than its header says, so its end "
                  "is missing.",
                  true},
        songsLeafCut("SongsLeafCutBy1Of400", &CatalogueStatesTest::songsLeafCutBy1, 400),
        songsLeafCut("SongsLeafCutBy100Of400", &CatalogueStatesTest::songsLeafCutBy100, 400),
        songsLeafCut("SongsLeafCutBy4095Of400", &CatalogueStatesTest::songsLeafCutBy4095, 400),
        songsLeafCut("SongsLeafCutBy1Of3000", &CatalogueStatesTest::songsLeafCutBy1, 3000),
        songsLeafCut("SongsLeafCutBy100Of3000", &CatalogueStatesTest::songsLeafCutBy100, 3000),
        songsLeafCut("SongsLeafCutBy4095Of3000", &CatalogueStatesTest::songsLeafCutBy4095, 3000),
        // SQLite replays a journal up to its last whole transaction, as after a power cut.
        FileState{"DamagedJournal", &CatalogueStatesTest::damagedJournal, true, "", false},
        FileState{
            "FolderInItsPlace", &CatalogueStatesTest::folderInItsPlace, false,
            "A folder stands where the catalog file should be.", false, false,
            "couldn't be backed up first. Nothing was changed. A folder stands where the catalog file should be."},
        FileState{"ReadOnlyFile", &CatalogueStatesTest::readOnlyFile, false, "The catalog file is read-only.", false,
                  false, "The catalog file is read-only."},
        FileState{"ReadOnlyFolder", &CatalogueStatesTest::readOnlyFolder, false, "The catalog's folder is read-only.",
                  false, false, "Cadenzo has no permission to write there."},
        // The journal files are given the catalogue file's mode where their owner may.
        FileState{"ReadOnlyCompanions", &CatalogueStatesTest::readOnlyCompanions, true, "", false},
        FileState{"CompanionsOfAnotherUser", &CatalogueStatesTest::companionsOfAnotherUser, false,
                  "The file “Cadenzo.sqlite-wal” beside the catalog is read-only.", false, false,
                  "The file “Cadenzo.sqlite-wal” beside the catalog is read-only."},
        FileState{"LockedByAnotherProgram", &CatalogueStatesTest::lockedByAnotherProgram, false,
                  "Another program is using the catalog.", false, false, "Another program is using the catalog."}),
    rowName);

}  // namespace catalogue_states
