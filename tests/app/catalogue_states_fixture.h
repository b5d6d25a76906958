// The user's catalogue put in a state before a session runs over it: its songs and three good
// backups of it made on the days before, then the state (a file missing, cut short, damaged,
// read-only, locked, ...); what the tests compare the files with afterwards.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "catalogue_session.h"
#include "song_bundles.h"
#include "store/catalog_backups.h"
#include "store/catalog_store.h"
#include "store/sqlite_db.h"
#include "support/broken_catalogue.h"
#include "support/ordinary_user.h"

namespace catalogue_states {

constexpr int kSongs = 400;

inline QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline void setMode(const QString& path, mode_t mode) { ::chmod(QFile::encodeName(path).constData(), mode); }

// Songs of a page each: 2,000 characters of lyrics (no two alike), a language and dates of
// their own, and no other records, so that the catalogue's last pages hold songs.
inline DeletedBundle songsWithLyrics(int count) {
    static const QStringList languages{"English", "Português", "日本語", "Deutsch"};
    DeletedBundle bundle;
    for (int i = 0; i < count; ++i) {
        Song song;
        song.title = QStringLiteral("Song %1").arg(i);
        song.artist = QStringLiteral("Artist %1").arg(i % 300);
        QString lyrics = QStringLiteral("Verse %1:").arg(i);
        for (int line = 0; lyrics.size() < 2000; ++line)
            lyrics += QStringLiteral(" la lumière %1 of line %2").arg(i).arg(line);
        lyrics.truncate(2000);
        song.lyrics = lyrics;
        song.language = languages[i % languages.size()];
        const Date created = Date::fromSeconds(1'500'000'000.0 + i * 3'600.0);
        song.dateCreated = created;
        song.dateRecorded = created.addingSeconds(7 * 86'400.0);
        song.dateReleased = created.addingSeconds(90 * 86'400.0);
        bundle.songs.push_back(std::move(song));
    }
    return bundle;
}

// The one check of SQLite's by that pragma ("quick_check", "integrity_check") over the
// closed database at `path`, read as it is.
inline bool passes(const QString& path, const std::string& pragma) {
    SQLiteDB db(path, SQLiteDB::Use::inspect);
    Statement check = db.prepare("PRAGMA " + pragma + ";");
    return check.step() == SQLITE_ROW && check.columnText(0) == QLatin1String("ok");
}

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
    // The songs of their catalogue, and whether they have lyrics of a page each
    // (songsWithLyrics()) in place of a writer and a master each.
    int songs = kSongs;
    bool lyrics = false;
};

// A row is named by its name in what a failure prints.
inline void PrintTo(const FileState& row, std::ostream* out) { *out << row.name; }

// The user's files, found again at the path each is named by ("{root}" stands for the
// user's folder).
inline QString inUsersFolder(const char* text, const QString& root) {
    return QString::fromUtf8(text).replace(QStringLiteral("{root}"), root);
}

// The catalogue file and the files beside it, as they are (none where one is missing).
using FilesFound = std::map<QString, std::optional<QByteArray>>;
inline FilesFound filesAt(const QString& database) {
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
    void leftWhole() {}
    // 3,000 bytes of noise inside a middle page of the newest good backup, as a disk's rot.
    void noiseInsideTheNewestBackup() {
        const QString newest = backups() + "/" + goodBackups.first();
        const std::int64_t pageSize = testsupport::pageSizeInHeader(newest);
        ASSERT_GT(pageSize, 0);
        const std::int64_t pages = QFileInfo(newest).size() / pageSize;
        ASSERT_TRUE(testsupport::noiseAt(newest, (pages / 2) * pageSize + 500, 3000));
    }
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
    // Noise over four leaf pages of the songs' key index: SQLite's quick check fails.
    void noiseOverIndexLeafPages() {
        ASSERT_TRUE(testsupport::noiseOverIndexLeaves(database(), "sqlite_autoindex_songs_1", 4));
        ASSERT_FALSE(passes(database(), "quick_check"));
    }
    // Eight bytes flipped inside the cells of that index: every page reads and the quick check
    // passes; only the full one, which matches the index against its table, fails.
    void indexCellsFlipped() {
        ASSERT_TRUE(testsupport::flipIndexCells(database(), "sqlite_autoindex_songs_1"));
        ASSERT_TRUE(passes(database(), "quick_check"));
        ASSERT_FALSE(passes(database(), "integrity_check"));
    }
    void cutToHalf() { cutBy(QFileInfo(database()).size() / 2); }
    void lastPageCut() { cutBy(testsupport::pagesOf(database()).first); }
    // The last 100 bytes gone: SQLite reads them as zeros, and its own checks pass it.
    void last100BytesCut() { cutBy(100); }
    // The end of the last page gone, where that page holds songs (a leaf of their table): one
    // byte of a song's record, a hundred, or all but the page's first byte.
    void songsLeafCutBy1() { songsLeafCutBy(1); }
    void songsLeafCutBy100() { songsLeafCutBy(100); }
    void songsLeafCutBy4095() { songsLeafCutBy(4095); }
    void songsLeafCutBy(qint64 bytes) {
        const auto [pageSize, pageCount] = testsupport::pagesOf(database());
        ASSERT_LT(bytes, pageSize);
        ASSERT_EQ(testsupport::treeOfPage(database(), pageCount),
                  std::pair(QStringLiteral("songs"), QStringLiteral("leaf")));
        constexpr char kTableLeaf = 0x0d;
        ASSERT_EQ(bytesOf(database()).at((pageCount - 1) * pageSize), kTableLeaf);
        cutBy(bytes);
    }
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
            mine.bundles().insert(GetParam().lyrics ? songsWithLyrics(GetParam().songs)
                                                    : songsWithWriters(GetParam().songs));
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
    qint64 songs() const { return GetParam().songs; }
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
    // The songs in the catalogue file are those of the backup chosen for the restore, each as
    // it was in every field (its lyrics, language and dates among them).
    void expectSongsOfTheChosenBackup() {
        std::map<QString, Song> backedUp;
        {
            SQLiteDB backup(chosen(), SQLiteDB::Use::inspect);
            for (Song& song : backup.all<Song>()) backedUp.emplace(song.id.toQString(), std::move(song));
        }
        SQLiteDB db(database());
        const std::vector<Song> found = db.all<Song>();
        EXPECT_EQ(found.size(), backedUp.size());
        QStringList differing;
        for (const Song& song : found) {
            const auto was = backedUp.find(song.id.toQString());
            if (was == backedUp.end()) {
                differing << song.title + QStringLiteral(" (not in the backup)");
            } else if (!(song == was->second)) {
                if (differing.isEmpty()) {
                    // The first one in full, field by field where a damaged page shows.
                    EXPECT_EQ(song.lyrics.toQString(), was->second.lyrics.toQString());
                    EXPECT_EQ(song.language.toQString(), was->second.language.toQString());
                    EXPECT_TRUE(song.dateCreated == was->second.dateCreated &&
                                song.dateRecorded == was->second.dateRecorded &&
                                song.dateReleased == was->second.dateReleased)
                        << "its dates";
                }
                differing << song.title;
            }
        }
        EXPECT_TRUE(differing.isEmpty()) << differing.size() << " songs differ from the backup's: "
                                         << differing.mid(0, 10).join(", ").toStdString();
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
    qint64 cut = 0;                        // the bytes cut off the catalogue's end
    std::unique_ptr<QProcess> lockHolder;  // another program, holding the catalogue's write lock
};

inline std::string rowName(const ::testing::TestParamInfo<FileState>& info) { return info.param.name; }

}  // namespace catalogue_states
