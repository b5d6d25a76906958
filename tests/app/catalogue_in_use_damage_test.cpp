// Damage met once the catalogue is in use, in a user's session over it (see
// catalogue_states_test.cpp): pages of its file lost while the program runs, and a backup of it
// that lost bytes after its seal.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include "catalogue_session.h"
#include "catalogue_states_fixture.h"
#include "support/broken_catalogue.h"

namespace catalogue_states {

// Damage met while the catalogue is open: a disk loses pages in the middle of its file while
// the program runs. Back Up Now finds it, as the check of its copy fails: no backup is made,
// the temporary catalogue takes the catalogue's place with the bar and its cause, the words say
// what happened and that nothing was changed, and nothing more is written into the file until a
// restore puts one of its backups in its place.
class DamageFoundInSessionTest : public CatalogueStatesTest {};

TEST_P(DamageFoundInSessionTest, BackUpNowFindsItAndNothingMoreIsWrittenIntoTheFile) {
    Session session(user);
    const Seen start = session.next();
    ASSERT_FALSE(start.fallback);
    EXPECT_EQ(start.songs, kSongs);
    EXPECT_TRUE(start.bar.isEmpty()) << start.bar.toStdString();
    // No page is in the journal, where it would hide what the disk did to the file.
    ASSERT_EQ(QFileInfo(database() + "-wal").size(), 0);
    ASSERT_TRUE(testsupport::noiseOverMiddlePagesInPlace(database()));
    const QByteArray damaged = bytesOf(database());

    const Seen found = session.run("backup");
    EXPECT_TRUE(found.fallback);
    EXPECT_TRUE(found.error);
    EXPECT_EQ(found.toast.toStdString(),
              "The backup couldn't be saved: your catalog “" + database().toStdString() +
                  "” was found damaged as it was backed up. The catalog's database file is damaged. Nothing was "
                  "changed: no backup was made, nothing more is written into the catalog, and a temporary catalog "
                  "takes its place until Restore from Backup… puts one of its backups there.");
    EXPECT_TRUE(found.bar.contains("the catalog's database file is damaged.")) << found.bar.toStdString();
    EXPECT_EQ(found.buttons, (QStringList{"Restore from Backup…", "Try Again"}));
    EXPECT_EQ(found.backedUp.toStdString(), "") << "the damaged catalogue's backups are not the temporary one's";
    EXPECT_EQ(bytesOf(database()), damaged) << "nothing is written into the damaged file";
    EXPECT_EQ(QDir(backups()).entryList({"Cadenzo_*.sqlite"}, QDir::Files).size(), goodBackups.size())
        << "no backup of the damaged file";

    // What the user does next goes into the temporary catalogue, and Try Again meets the damage.
    const Seen added = session.run("song");
    EXPECT_TRUE(added.fallback);
    EXPECT_EQ(added.songs, 1);
    const Seen backedUp = session.run("backup");
    EXPECT_TRUE(backedUp.toast.startsWith("Temporary backup saved: “Cadenzo_")) << backedUp.toast.toStdString();
    const Seen again = session.run("again");
    EXPECT_TRUE(again.fallback);
    EXPECT_EQ(again.toast, "Your catalog still couldn't be opened. The catalog's database file is damaged.");
    EXPECT_EQ(bytesOf(database()), damaged) << "nothing is written into the damaged file";
    expectGoodBackupsKept(": no backup of the damaged file, nor of the temporary catalogue, pushes it out");

    // A restore brings the catalogue back, and keeps the damaged file aside as it was.
    const Seen restored = session.run("restore " + chosen());
    EXPECT_FALSE(restored.error) << restored.toast.toStdString();
    EXPECT_FALSE(restored.fallback);
    EXPECT_EQ(restored.songs, kSongs);
    const QStringList aside = QDir(backups() + "/Damaged").entryList({"*.sqlite"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1) << aside.join(' ').toStdString();
    EXPECT_EQ(bytesOf(backups() + "/Damaged/" + aside.first()), damaged);
    expectSongsOfTheChosenBackup();
}

INSTANTIATE_TEST_SUITE_P(Catalog, DamageFoundInSessionTest,
                         ::testing::Values(FileState{"OpenedWhole", &CatalogueStatesTest::leftWhole, true, "", false}),
                         rowName);

// A backup damaged after its seal: noise inside the newest of the three good backups (its file's
// time changed with it). The start shows the older good one as the last backup; Back Up Now keeps
// the two older good ones and the new one, sets the damaged one aside under Backups/Damaged as
// it is, counts it no more, and says so.
class DamagedBackupTest : public CatalogueStatesTest {};

TEST_P(DamagedBackupTest, BackUpNowSetsItAsideAndKeepsTheGoodOnes) {
    const QString damagedName = goodBackups.first();
    const QByteArray damaged = bytesOf(backups() + "/" + damagedName);
    Session session(user);
    const Seen start = session.next();
    ASSERT_FALSE(start.fallback);
    EXPECT_EQ(start.backedUp.toStdString(), "Backed up 2 days ago") << "the damaged one is no last backup";
    EXPECT_EQ(start.counted, 2);

    const Seen backedUp = session.run("backup");
    EXPECT_TRUE(backedUp.toast.startsWith("Backup saved: Cadenzo_")) << backedUp.toast.toStdString();
    EXPECT_TRUE(backedUp.toast.contains("“" + damagedName + "” no longer passed the check"))
        << backedUp.toast.toStdString();
    expectBackedUpJustNow(backedUp);
    EXPECT_EQ(backedUp.counted, 3);
    QStringList kept = QDir(backups()).entryList({"Cadenzo_*.sqlite"}, QDir::Files, QDir::Name);
    ASSERT_EQ(kept.size(), 3) << kept.join(' ').toStdString();
    EXPECT_EQ(kept.mid(0, 2), (QStringList{goodBackups[2], goodBackups[1]})) << "the older good ones";
    EXPECT_EQ(bytesOf(backups() + "/Damaged/" + damagedName), damaged) << "set aside as it is";
    expectEveryBackupWhole(kSongs);
}

INSTANTIATE_TEST_SUITE_P(Catalog, DamagedBackupTest,
                         ::testing::Values(FileState{
                             "NewestBackupDamaged", &CatalogueStatesTest::noiseInsideTheNewestBackup, true, "", false}),
                         rowName);

}  // namespace catalogue_states
