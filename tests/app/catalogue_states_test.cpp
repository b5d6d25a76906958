// Every state the catalogue's file can be found in at a start, in one table: the user's
// catalogue (its songs, three good backups of it) is put in the state, and a user's session
// with the program's window then runs over it: the start, "Try Again", "Back Up Now" four
// times with three backups kept, and "Restore from Backup…" with a copy of the newest good backup.
// Each row says what the user must meet: whether their catalogue opens, the bar with its
// cause and buttons, where the backups go, and whether the restore works or why not; for
// every row, no backup of the user's catalogue is pushed out while any other catalogue is
// open, and a file that could not be opened is left exactly as it is until it is restored.
//
// Permissions decide several states, and they hold only for an ordinary user: each session
// runs in a process of its own (catalogue_session_helper), as another user where the test
// runs as root, in a folder that user owns.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "model/fmt.h"
#include "song_bundles.h"
#include "store/catalog_backups.h"
#include "store/catalog_store.h"
#include "store/sqlite_db.h"
#include "support/broken_catalogue.h"
#include "support/ordinary_user.h"

namespace {

using testsupport::OrdinaryUser;

constexpr int kSongs = 400;

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

void setMode(const QString& path, mode_t mode) { ::chmod(QFile::encodeName(path).constData(), mode); }

// What a session prints: one line per step.
struct Seen {
    bool fallback = false;
    QString folder;
    qint64 songs = -1;
    QString bar;
    QStringList buttons;
    QString toast;
    bool error = false;
    bool provisional = false;
    QStringList said;
    QString backedUp;  // the status bar's last backup

    static Seen from(const QByteArray& line) {
        const QJsonObject json = QJsonDocument::fromJson(line).object();
        Seen seen;
        seen.fallback = json[QStringLiteral("fallback")].toBool();
        seen.folder = json[QStringLiteral("folder")].toString();
        seen.songs = json[QStringLiteral("songs")].toInteger(-1);
        seen.bar = json[QStringLiteral("bar")].toString();
        for (const QJsonValue& button : json[QStringLiteral("buttons")].toArray()) seen.buttons << button.toString();
        seen.buttons.sort();
        seen.toast = json[QStringLiteral("toast")].toString();
        seen.error = json[QStringLiteral("error")].toBool();
        seen.provisional = json[QStringLiteral("provisional")].toBool();
        for (const QJsonValue& text : json[QStringLiteral("said")].toArray()) seen.said << text.toString();
        seen.backedUp = json[QStringLiteral("backedUp")].toString();
        return seen;
    }
};

// A session with the program's window, as the user.
class Session {
public:
    explicit Session(const OrdinaryUser& user) : process_(user.start()) {}
    ~Session() {
        process_->closeWriteChannel();
        if (!process_->waitForFinished(60'000)) process_->kill();
    }
    Seen next() {
        while (!process_->canReadLine())
            if (!process_->waitForReadyRead(120'000)) {
                ADD_FAILURE() << "the session said nothing: " << process_->readAllStandardError().toStdString();
                return {};
            }
        return Seen::from(process_->readLine());
    }
    Seen run(const QString& command) {
        process_->write(command.toUtf8() + '\n');
        return next();
    }

private:
    std::unique_ptr<QProcess> process_;
};

class CatalogueStatesTest;

// One state of the catalogue's file and what the user meets in it.
struct FileState {
    const char* name;
    void (CatalogueStatesTest::*make)();
    // At the start: their own catalogue (true), or the temporary one with the bar (false).
    bool opened;
    // The cause the bar gives; empty: no bar.
    const char* cause;
    // "Restore from Backup…" on the bar.
    bool restoreOffered;
    // A new, empty catalogue was started in place of a missing file.
    bool startedNew = false;
    // Why the restore is refused; empty: it brings the backup's catalogue back.
    const char* refusal = "";
    // What the user does once "Try Again" has met the state: after it, "Try Again" opens
    // their catalogue. None: the state lasts until the restore.
    void (CatalogueStatesTest::*mend)() = nullptr;
};

// The user's files, found again at the path each is named by ("{root}" stands for the
// user's folder).
QString inUsersFolder(const char* text, const QString& root) {
    return QString::fromUtf8(text).replace(QStringLiteral("{root}"), root);
}

// The catalogue file and the files beside it, as they are (none where one is missing).
using FilesFound = std::map<QString, std::optional<QByteArray>>;
FilesFound filesAt(const QString& database) {
    FilesFound found;
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        const QString path = database + suffix;
        found[suffix] = QFileInfo(path).isFile() ? std::optional(bytesOf(path)) : std::nullopt;
    }
    return found;
}

class CatalogueStatesTest : public ::testing::TestWithParam<FileState> {
public:
    // ---- The states ----
    void missingWithoutBackups() {
        QDir(backups()).removeRecursively();
        goodBackups.clear();
        goodBytes.clear();
        removeCatalogue();
    }
    void missingWithBackups() { removeCatalogue(); }
    void zeroLength() { ASSERT_TRUE(writeBytes(database(), {})); }
    // A kill before the journal was copied into the file, then the file emptied: the journal
    // holds the only copy of what was saved last.
    void emptiedBesideItsJournal() {
        leaveJournal();
        ASSERT_TRUE(writeBytes(database(), {}));
    }
    // A database another program made, with none of a catalogue's tables (nor any other).
    void databaseWithoutTables() {
        removeCatalogue();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(database()).constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "PRAGMA user_version = 7;", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    // The catalogue moved to a drive that is not mounted, a link left in its place.
    void linkLeadingNowhere() {
        removeCatalogue();
        ASSERT_TRUE(QFile::link(driveCatalogue(), database()));
    }
    // The drive is mounted again.
    void driveMounted() {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(driveCatalogue()).path()));
        ASSERT_TRUE(QFile::copy(chosen(), driveCatalogue()));
        user.giveAway();
    }
    void noiseOverTheFirst100Bytes() { ASSERT_TRUE(testsupport::noiseAt(database(), 0, 100)); }
    void noiseOverPage1() { ASSERT_TRUE(testsupport::noiseOverPage(database(), 1)); }
    void noiseOverPage2() { ASSERT_TRUE(testsupport::noiseOverPage(database(), 2)); }
    void noiseOverMiddleDataPages() { ASSERT_TRUE(testsupport::noiseOverMiddlePages(database())); }
    void noiseOverIndexPages() { ASSERT_TRUE(testsupport::noiseOverIndex(database(), "sqlite_autoindex_songs_1")); }
    void cutToHalf() { cutBy(QFileInfo(database()).size() / 2); }
    void lastPageCut() { cutBy(testsupport::pagesOf(database()).first); }
    // The last 100 bytes gone: SQLite reads them as zeros, and its own checks pass it.
    void last100BytesCut() { cutBy(100); }
    void cutBy(qint64 bytes) {
        ASSERT_TRUE(QFile::resize(database(), QFileInfo(database()).size() - bytes));
        cut = bytes;
    }
    // The journal of a catalogue that was not closed (the program killed), holding songs
    // saved one by one after the backups, with noise over its second half.
    void damagedJournal() {
        leaveJournal();
        const QString journal = database() + "-wal";
        const qint64 size = QFileInfo(journal).size();
        ASSERT_GT(size, 0);
        ASSERT_TRUE(testsupport::noiseAt(journal, size / 2, size / 4));
    }
    void folderInItsPlace() {
        removeCatalogue();
        ASSERT_TRUE(QDir().mkpath(database()));
    }
    void readOnlyFile() { readOnly.push_back(database()); }
    void readOnlyFolder() { readOnly.push_back(user.folder()); }
    // The journal and its index of a catalogue that was not closed, read-only to their owner.
    void readOnlyCompanions() {
        leaveJournal();
        for (const char* suffix : {"-wal", "-shm"}) readOnly.push_back(database() + suffix);
    }
    void companionsOfAnotherUser() {
        leaveJournal();
        for (const char* suffix : {"-wal", "-shm"}) ownedByRoot.push_back(database() + suffix);
    }
    void lockedByAnotherProgram() {
        user.giveAway();
        lockHolder = user.start({"--hold-lock", database()});
        ASSERT_TRUE(lockHolder->waitForReadyRead(60'000));
        ASSERT_EQ(lockHolder->readLine().trimmed(), "held");
    }

protected:
    void SetUp() override {
        ASSERT_TRUE(QFile::exists(QStringLiteral(CATALOGUE_SESSION_HELPER)));
        if (!user.canStartAs()) GTEST_SKIP() << "this process may not start programs as another user";
        if (GetParam().make == &CatalogueStatesTest::companionsOfAnotherUser && !user.isOtherUser())
            GTEST_SKIP() << "needs files another user owns: run as root";
        // Their catalogue, and three good backups of it made on the days before.
        {
            CatalogStore mine(user.folder());
            mine.bundles().insert(songsWithWriters(kSongs));
            for (int day = 3; day >= 1; --day) {
                const Date at = Date::now().addingSeconds(-day * 24 * 3600.0);
                mine.setClock([at] { return at; });
                goodBackups.prepend(QFileInfo(*mine.backups().backupNow()).fileName());
            }
        }
        for (const QString& name : goodBackups) goodBytes << bytesOf(backups() + "/" + name);
        // The backup to restore, kept where no pruning reaches it.
        ASSERT_TRUE(QFile::copy(backups() + "/" + goodBackups.first(), chosen()));
        (this->*GetParam().make)();
        user.giveAway();
        for (const QString& path : readOnly) setMode(path, 0444 | (QFileInfo(path).isDir() ? 0111 : 0));
        for (const QString& path : ownedByRoot) ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 0, 0), 0);
        asMade = bytesOf(database());
        asFound = filesAt(database());
    }
    void TearDown() override {
        for (const QString& path : readOnly) setMode(path, QFileInfo(path).isDir() ? 0755 : 0644);
    }

    QString database() const { return user.database(); }
    QString backups() const { return user.folder() + "/Backups"; }
    QString chosen() const { return user.root() + "/Good backup.sqlite"; }
    QString driveCatalogue() const { return user.root() + "/drive/Cadenzo.sqlite"; }
    // Whether the catalogue's files are as they were made in the row's state.
    void expectLeftAsItIs(const char* when) {
        EXPECT_EQ(filesAt(database()), asFound) << "the files are left as they are " << when;
        EXPECT_FALSE(QFileInfo::exists(driveCatalogue())) << "nothing is made where the link leads " << when;
    }
    void removeCatalogue() {
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(database() + suffix);
    }
    // The catalogue's files as a killed program leaves them: songs saved after the backups,
    // each in a transaction of its own, still in the journal.
    void leaveJournal() {
        const QString aside = user.root() + "/aside";
        QDir().mkpath(aside);
        {
            SQLiteDB writer(database());
            writer.exec("PRAGMA wal_autocheckpoint=0;");
            for (int i = 0; i < 40; ++i) {
                Song song;
                song.title = QStringLiteral("Saved before the kill %1").arg(i);
                writer.save(song);
            }
            for (const char* suffix : {"", "-wal", "-shm"})
                ASSERT_TRUE(QFile::copy(database() + suffix, aside + "/Cadenzo.sqlite" + suffix));
        }
        for (const char* suffix : {"", "-wal", "-shm"}) {
            QFile::remove(database() + suffix);
            ASSERT_TRUE(QFile::rename(aside + "/Cadenzo.sqlite" + suffix, database() + suffix));
        }
    }

    // Every good backup still there, as it was.
    void expectGoodBackupsKept(const char* when) {
        for (qsizetype i = 0; i < goodBackups.size(); ++i)
            EXPECT_EQ(bytesOf(backups() + "/" + goodBackups[i]), goodBytes[i]) << goodBackups[i].toStdString() << when;
    }
    // Every backup there holds the catalogue opened at the start, whole.
    void expectEveryBackupWhole(qint64 songs) {
        for (const QString& name : QDir(backups()).entryList({"Cadenzo_*.sqlite"}, QDir::Files)) {
            const QString path = backups() + "/" + name;
            SQLiteDB copy(path, SQLiteDB::Use::readOnly);  // a backup checked stays as it was sealed
            EXPECT_EQ(copy.count<Song>(), songs) << path.toStdString();
            Statement check = copy.prepare("PRAGMA integrity_check;");
            EXPECT_TRUE(check.step() == SQLITE_ROW && check.columnText(0) == "ok") << path.toStdString();
        }
    }

    OrdinaryUser user{QStringLiteral(CATALOGUE_SESSION_HELPER)};
    QStringList goodBackups;  // newest first
    QList<QByteArray> goodBytes;
    QByteArray asMade;   // the catalogue file's bytes once in its state
    FilesFound asFound;  // and the files beside it
    QStringList readOnly;
    QStringList ownedByRoot;
    qint64 cut = 0;  // the bytes cut off the catalogue's end
    std::unique_ptr<QProcess> lockHolder;  // another program, holding the catalogue's write lock
};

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
        EXPECT_GE(start.songs, kSongs);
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
    const QString cause = inUsersFolder(row.cause, user.root()).replace("{cut}", Fmt::number(cut));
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
        EXPECT_EQ(mended.songs, kSongs);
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
        EXPECT_EQ(backedUp.backedUp.toStdString(),
                  std::string("Backed up now") + (row.opened || row.mend ? "" : ", until the temporary catalog closes"));
    }
    if (ownOpen) {
        expectEveryBackupWhole(row.mend ? kSongs : start.songs);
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
        EXPECT_EQ(restored.songs, kSongs);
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
        SQLiteDB db(database());
        EXPECT_EQ(db.count<Song>(), kSongs);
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
            EXPECT_EQ(backedUp.backedUp.toStdString(), "Backed up now");
            expectNotice(backedUp, "after Back Up Now");
        }
        expectGoodBackupsKept(": a new catalogue's backups push none of the old one's out");
        EXPECT_TRUE(second.run("dismiss").bar.isEmpty());
    }
    Session third(user);
    EXPECT_TRUE(third.next().bar.isEmpty()) << "dismissed for good";
    expectGoodBackupsKept(": dismissed, the old backups are still not the new catalogue's");
}

INSTANTIATE_TEST_SUITE_P(Catalog, NewCatalogueNoticeTest, ::testing::Values(kMissingWithBackups),
                         [](const ::testing::TestParamInfo<FileState>& info) { return std::string(info.param.name); });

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
        FileState{"CutToHalf", &CatalogueStatesTest::cutToHalf, false,
                  "The catalog's database file is damaged: it is {cut} bytes shorter than its header says, so its end "
                  "is missing.",
                  true},
        FileState{"LastPageCut", &CatalogueStatesTest::lastPageCut, false,
                  "The catalog's database file is damaged: it is {cut} bytes shorter than its header says, so its end "
                  "is missing.",
                  true},
        FileState{"Last100BytesCut", &CatalogueStatesTest::last100BytesCut, false,
                  "The catalog's database file is damaged: it is 100 bytes shorter than its header says, so its end "
                  "is missing.",
                  true},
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
    [](const ::testing::TestParamInfo<FileState>& info) { return std::string(info.param.name); });
