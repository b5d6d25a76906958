// The history's events of the backups: Back Up Now, the automatic backup, the restores, a
// backup damaged after its seal, a copy of the catalogue that shares the Backups folder, and
// what the user does in that folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "catalogue_history.h"
#include "platform/error.h"
#include "store/catalog_backups.h"
#include "store/catalog_identity.h"

namespace catalogue_history {

namespace {

// The files in the "Damaged" folder of a Backups folder, by name.
QStringList setAsideIn(const QString& backupsFolder) {
    return QDir(backupsFolder + QStringLiteral("/Damaged")).entryList(QDir::Files);
}

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

template <class Work>
std::optional<QString> History::noteBackups(const QString& of, const Songs& holding, Work work) {
    const std::set<QString> before = ledger_.namesNow();
    const std::optional<QString> result = work();
    const QStringList made = ledger_.made(before, of, holding);
    notedBackups_ << made;
    if (!made.isEmpty()) {
        // Its prune read the backups it keeps through.
        ledger_.prunedFor(of);
        backupsMade_ = true;
    }
    return result;
}

// Back Up Now: the backup it reports is there.
void History::backUpNow() {
    if (model_.temporary) {
        store_->backups().backupNow();
        expectUnchangedSinceStart("by a backup of the temporary catalogue");
        return;
    }
    const std::optional<QString> made = noteBackups(catalogue_, songsNow(), [this] { return store_->backups().backupNow(); });
    if (!made) return;
    EXPECT_TRUE(QFileInfo(*made).isFile()) << "reported, but not there: " << made->toStdString();
    EXPECT_TRUE(ledger_.knows(*made)) << "reported, but not made now: " << made->toStdString();
    reportedBackups_ << *made;
}

// Made when it is due, and counted as made.
void History::automaticBackup() {
    if (model_.temporary) {
        store_->backups().autoBackupIfDue();
        expectUnchangedSinceStart("by a backup of the temporary catalogue");
        return;
    }
    noteBackups(catalogue_, songsNow(), [this] {
        store_->backups().autoBackupIfDue();
        return std::optional<QString>();
    });
    for (const QString& path : std::as_const(notedBackups_))
        if (QFileInfo(path).isFile()) reportedBackups_ << path;
}

// One of the backups the store counts, restored: it holds what it was made holding. One the test
// damaged since its seal, while still counted, is refused with nothing changed.
void History::restore() {
    const std::vector<CatalogBackups::Listed> counted = store_->backups().ownBackups();
    if (counted.empty()) return;
    const QString path = counted[random_() % counted.size()].path;
    ASSERT_TRUE(ledger_.knows(path)) << "counted, but not made by the program: " << path.toStdString();
    const bool damaged = ledger_.isDamaged(path);
    const Songs before = songsNow();
    bool restored = true;
    noteBackups(catalogue_, before, [&] {
        try {
            store_->backups().restore(path);
        } catch (const std::exception& error) {
            restored = false;
            // (Nor over a file whose lost end the start could not see beside the journal's pages:
            // the restore reads it as it copies the backup's pages in, and leaves it as it is.)
            EXPECT_TRUE(damaged || model_.fileNeedsJournal)
                << "a counted backup did not restore: " << errorText(error).toStdString();
        }
        return std::optional<QString>();
    });
    if (!restored) {
        EXPECT_TRUE(drawn_songs::differences(before, songsNow()).isEmpty()) << "a refused restore changed the songs";
        return;
    }
    EXPECT_FALSE(damaged) << "a backup damaged since its seal was restored: " << path.toStdString();
    const QString differ = drawn_songs::differences(ledger_.songsIn(path), songsNow());
    EXPECT_TRUE(differ.isEmpty()) << "the restore does not hold what the backup was made holding:\n"
                                  << differ.toStdString();
    model_.hold(songsNow());
    catalogue_ = userCatalogue(identityIn(ledger_.catalogueOf(path)));
    model_.newNotice = Notice::no;
    for (const QString& made : std::as_const(notedBackups_)) reportedBackups_ << made;
}

// From the temporary catalogue, one of the backups in the user's Backups folder restored into
// the user's own catalogue, which then opens: the damaged file it replaces kept as it was.
void History::restoreIntoOwn() {
    const QString backupsFolder = store_->backups().restoreFolder();
    // One of the last few made, as a user restores the newest.
    QStringList whole;
    const std::vector<QString> made = ledger_.undamaged();
    for (auto path = made.rbegin(); path != made.rend() && whole.size() < 3; ++path)
        if (QFileInfo(*path).isFile() && ledger_.holdsItsBytes(*path)) whole << *path;
    if (whole.isEmpty()) return;
    const QString path = whole[random_() % whole.size()];
    const std::map<QString, QByteArray> replaced = files::read(file());
    const QStringList asideBefore = setAsideIn(backupsFolder);
    const Songs before = model_.songs;
    noteBackups(catalogue_, before, [&] {
        try {
            store_->backups().restore(path);
        } catch (const std::exception& error) {
            // Only a catalogue that cannot be reached keeps its backups out.
            EXPECT_EQ(model_.place, Place::unmounted) << "not restored: " << errorText(error).toStdString();
        }
        return std::optional<QString>();
    });
    if (store_->fallback()) {
        expectUnchangedSinceStart("by a restore that did not open the user's catalogue");
        return;
    }
    // The user's catalogue, open: what the backup holds.
    watchingUnchanged_ = false;
    model_.temporary = false;
    model_.judging = false;
    const QString differ = drawn_songs::differences(ledger_.songsIn(path), songsNow());
    EXPECT_TRUE(differ.isEmpty()) << "the restore does not hold what the backup was made holding:\n"
                                  << differ.toStdString();
    const bool replacedWhole = model_.held == Held::emptied || model_.held == Held::damaged;
    model_.held = Held::killed;
    model_.shortened = model_.keyFlipped = false;
    model_.damagedWhileRunning = false;
    model_.uncertain = false;
    model_.hold(songsNow());
    model_.newNotice = Notice::no;
    catalogue_ = userCatalogue(identityIn(ledger_.catalogueOf(path)));
    for (const QString& made : std::as_const(notedBackups_)) reportedBackups_ << made;
    // The file replaced whole through the safe save: on the disk once reported.
    if (replacedWhole) promisedFrom_ = model_.held_.size() - 1;
    // The damaged file and its journal, kept as they were.
    const QString file = files::withCompanions(this->file()).first();
    const auto bytes = replaced.find(file);
    if (bytes == replaced.end() || bytes->second.isEmpty()) return;
    QStringList kept = setAsideIn(backupsFolder);
    kept.removeIf([&](const QString& name) { return asideBefore.contains(name) || name.endsWith("-wal"); });
    if (kept.isEmpty()) return;  // kept by an earlier try
    ASSERT_EQ(kept.size(), 1) << kept.join(", ").toStdString();
    const QString copy = backupsFolder + QStringLiteral("/Damaged/") + kept.first();
    EXPECT_EQ(bytesOf(copy), bytes->second) << "the damaged catalogue was not kept as it was";
    promises_.push_back({copy, bytes->second, "the damaged catalogue kept aside"});
    const auto journal = replaced.find(file + QStringLiteral("-wal"));
    if (journal != replaced.end() && !journal->second.isEmpty()) {
        EXPECT_EQ(bytesOf(copy + QStringLiteral("-wal")), journal->second) << "the damaged journal was not kept";
        promises_.push_back({copy + QStringLiteral("-wal"), journal->second, "the damaged journal kept aside"});
    }
}

bool History::backupToDamage() const {
    if (!runningOwn() && !fileHealthy()) return false;
    for (const QString& path : ledger_.undamaged())
        if (QFileInfo(path).isFile()) return true;
    return false;
}

// A sealed backup's middle page overwritten, with its file's time put back or not.
void History::damageBackup() {
    QStringList there;
    for (const QString& path : ledger_.undamaged())
        if (QFileInfo(path).isFile()) there << path;
    const QString path = there[random_() % there.size()];
    const bool versionKept = random_() % 2 == 0;
    if (files::noiseOverMiddlePage(path, random_, versionKept)) ledger_.damaged(path, versionKept);
}

// A copy of the catalogue's folder, its Backups folder a link to the catalogue's own: it is the
// same catalogue by its identity, at another file. Its backups, one more than are kept, prune
// none of the catalogue's, and the catalogue counts none of them.
void History::copyBacksUp() {
    QFile::remove(copyFolder() + QStringLiteral("/Backups"));
    QDir(copyFolder()).removeRecursively();
    QDir().mkpath(copyFolder());
    QDir().mkpath(ledger_.folder());
    ASSERT_TRUE(QFile::copy(file(), copyFolder() + QStringLiteral("/Cadenzo.sqlite")));
    ASSERT_TRUE(QFile::link(ledger_.folder(), copyFolder() + QStringLiteral("/Backups")));
    // A copy at the same place as an earlier one is that catalogue again, replaced in its place.
    const QString copy = identityIn(catalogue_) + QStringLiteral("@copy");
    {
        const std::unique_ptr<CatalogStore> store = CatalogStore::openOrFallback(copyFolder());
        store->setClock([this] { return now_; });
        ASSERT_FALSE(store->fallback()) << store->fallback()->reason.toStdString();
        for (int i = 0; i <= kBackupsKept; ++i) {
            noteBackups(copy, drawn_songs::songsOf(store->songs()), [&] { return store->backups().backupNow(); });
            now_ = now_.addingSeconds(kMinute);
        }
    }
}

// The backups copied away and back without their times (cp), or touched: their files'
// times are now's.
void History::touchBackups() {
    const QDateTime at = QDateTime::currentDateTimeUtc();
    for (const QFileInfo& entry : QDir(ledger_.folder()).entryInfoList(QDir::Files)) {
        QFile file(entry.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(at, QFileDevice::FileModificationTime));
    }
}

void History::addUsersOwn() {
    ledger_.addUsersOwn();
    // The user's doing, not the program's.
    if (watchingUnchanged_) startedFrom_ = everything();
    if (model_.judging) startTree_ = everything();
}

}  // namespace catalogue_history
