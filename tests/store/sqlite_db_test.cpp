/*
 * Tests SQLiteDB, the program's wrapper around one SQLite connection. Each test gets a fresh
 * database in its own temporary folder, and calls createTable<R>() before it saves or loads
 * records of type R. The tests cover write-ahead mode, open failures, how records are stored and
 * loaded again, widening of old tables, lenient loading, and filtered deletes. They also cover
 * transactions, error descriptions, closed connections, backups, kept prepared statements, lock
 * waits, work bounds and stop tokens. Some tests reach past the wrapper to the raw sqlite3 handle
 * to set up conditions the wrapper never makes itself.
 */
#include "store/sqlite_db.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <limits>
#include <stop_token>
#include <thread>

#include "model/credit.h"
#include "model/file_link.h"
#include "model/release.h"
#include "model/royalty_entry.h"
#include "model/sample_clearance.h"
#include "model/song.h"
#include "model/sync_deal.h"
#include "store/store_error.h"
#include "support/temp_env.h"

namespace {

// Fixture that gives each test an empty temporary folder and a connection to a new database file
// in it; the connection is destroyed with the fixture.
class SQLiteDBTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testsupport::makeTempDir("db");
        // The file name matters beyond this line: the write-ahead test looks for its "-wal"
        // companion, and the lock test opens a second connection to the same path.
        db = std::make_unique<SQLiteDB>(dir + "/Cadenzo.sqlite");
    }

    // Runs raw SQL on the test's own connection (fixtures the program would never write).
    void raw(const std::string& sql) { db->exec(sql); }

    QStringList tableColumns(const std::string& table) {
        QStringList names;
        Statement st = db->prepare("PRAGMA table_info(" + table + ");");
        while (st.step() == SQLITE_ROW) names << st.columnText(1) + " " + st.columnText(2);
        return names;
    }

    QString dir;
    std::unique_ptr<SQLiteDB> db;
};

// Creates R's table, saves one record, loads everything and expects exactly that record back. The
// size check holds only while the table started empty, so a test uses it once per record type.
template <class R>
void roundTrip(SQLiteDB& db, const R& record) {
    db.createTable<R>();
    db.save(record);
    const auto loaded = db.all<R>();
    ASSERT_EQ(loaded.size(), 1u) << R::table;
    EXPECT_EQ(loaded.front(), record) << R::table;
}

}  // namespace

TEST_F(SQLiteDBTest, OpensInWriteAheadMode) {
    Statement st = db->prepare("PRAGMA journal_mode;");
    ASSERT_EQ(st.step(), SQLITE_ROW);
    EXPECT_EQ(st.columnText(0), "wal");
    EXPECT_EQ(db->scalarInt("PRAGMA synchronous;"), 1);  // NORMAL
}

// A path whose folders do not exist must throw from the constructor; FAIL is reached only if
// construction returns.
TEST_F(SQLiteDBTest, OpeningInAMissingFolderFails) {
    try {
        SQLiteDB missing(dir + "/no/such/folder/Cadenzo.sqlite");
        FAIL() << "opening should fail";
    } catch (const DBError& e) {
        EXPECT_EQ(e.kind(), DBError::Kind::open);
        EXPECT_TRUE(e.description().startsWith("Could not open the database: ")) << e.what();
    }
}

// Each record type must load back equal to what was saved, including edge values: quotes and
// non-ASCII text inside a list, fractional-second dates, an embedded NUL, an empty optional date
// and the largest 64-bit integer.
TEST_F(SQLiteDBTest, EveryRecordTypeRoundTrips) {
    Song s;
    s.title = "Night Drive";
    s.altTitles = {"Drive", QString::fromUtf8("Nächte \"quoted\"")};
    s.moodTags = {"Dark"};
    s.dateReleased = Date{1700000000.123456789};
    s.bpm = 124.25;
    s.energy = 9;
    s.favorite = true;
    s.genre = "Jazz";  // outside the pick list, kept as is
    // The round trip fails if the text is cut short at the NUL character.
    s.notes = QString("line\nbreak and a NUL ") + QChar(0) + " inside";
    roundTrip(*db, s);

    Credit c;
    c.split = 33.3;
    c.sortIndex = 4;
    roundTrip(*db, c);
    Release r;
    r.releaseDate = Date{1.5};
    roundTrip(*db, r);
    roundTrip(*db, ReleaseTrack{});
    SampleClearance sample;
    sample.dateCleared = Date{3};
    roundTrip(*db, sample);
    SyncDeal d;
    d.exclusive = true;
    // An empty optional date must come back empty, not as some zero date.
    d.datePitched.reset();
    roundTrip(*db, d);
    RoyaltyEntry e;
    // 2^63-1 cannot survive a trip through a double, which would round it up to 2^63, so equality
    // shows the value is kept as an integer.
    e.units = std::numeric_limits<std::int64_t>::max();
    roundTrip(*db, e);
    roundTrip(*db, FileLink{});
}

// Checks the stored form directly: a boolean as integer 1, a string list as compact JSON, an empty
// optional date as NULL, and column types that follow the field types.
TEST_F(SQLiteDBTest, StoredRepresentation) {
    db->createTable<Song>();
    Song s;
    s.favorite = true;
    s.moodTags = {"a", "b"};
    db->save(s);
    // typeof() reports the storage class of the stored value, not the column's declared type.
    Statement st = db->prepare("SELECT \"favorite\", \"moodTags\", \"dateReleased\", typeof(\"addedAt\") FROM songs;");
    ASSERT_EQ(st.step(), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int64(st.get(), 0), 1);
    EXPECT_EQ(st.columnText(1), "[\"a\",\"b\"]");
    EXPECT_EQ(sqlite3_column_type(st.get(), 2), SQLITE_NULL);
    EXPECT_EQ(st.columnText(3), "real");

    EXPECT_TRUE(tableColumns("songs").contains("id TEXT"));
    EXPECT_TRUE(tableColumns("songs").contains("energy INTEGER"));
    EXPECT_TRUE(tableColumns("songs").contains("favorite INTEGER"));
    EXPECT_TRUE(tableColumns("songs").contains("bpm REAL"));
    EXPECT_TRUE(tableColumns("songs").contains("moodTags TEXT"));
}

// A table left with fewer columns gains the missing ones after its existing ones and keeps the
// unknown "legacy" column. The songId index is created too.
TEST_F(SQLiteDBTest, CreateTableWidensAnOldTableAndMakesIndexes) {
    raw("CREATE TABLE files (id TEXT PRIMARY KEY NOT NULL, \"songId\" TEXT, \"kind\" TEXT, \"path\" TEXT, "
        "\"legacy\" TEXT);");
    raw("INSERT INTO files VALUES ('F1', 'S1', 'Stems', '/x.wav', 'old');");
    db->createTable<FileLink>();
    EXPECT_EQ(tableColumns("files"), (QStringList{"id TEXT", "songId TEXT", "kind TEXT", "path TEXT", "legacy TEXT",
                                                  "label TEXT", "addedAt REAL"}));
    // A second createTable finds every column present, so the count stays at 7.
    db->createTable<FileLink>();  // again: nothing changes
    EXPECT_EQ(tableColumns("files").size(), 7);
    EXPECT_EQ(db->scalarInt("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name='idx_files_songId';"), 1);

    // The old row loads, with defaults for the new columns; the unknown column is ignored.
    const auto links = db->all<FileLink>();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].id, "F1");
    EXPECT_EQ(links[0].kind, "Stems");
    EXPECT_EQ(links[0].label, "");
    // Saving replaces the whole row, so the unknown column is reset.
    db->save(links[0]);
    // Only one row exists, so a count of 1 means the save wrote NULL into "legacy".
    EXPECT_EQ(db->scalarInt("SELECT COUNT(*) FROM files WHERE legacy IS NULL;"), 1);

    // release_tracks must get exactly two indexes whose names start with "idx_".
    db->createTable<ReleaseTrack>();
    EXPECT_EQ(db->scalarInt("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND tbl_name='release_tracks' AND "
                            "name LIKE 'idx_%';"),
              2);
}

// SQLite column names ignore case, so "RELEASEID" already serves releaseId and its value loads.
// The disc column, added now, is NULL for the old row and loads as the default 1.
TEST_F(SQLiteDBTest, AColumnThatDiffersOnlyInCaseIsNotAddedAgain) {
    raw("CREATE TABLE release_tracks (id TEXT PRIMARY KEY NOT NULL, \"RELEASEID\" TEXT);");
    raw("INSERT INTO release_tracks VALUES ('T1', 'R1');");
    db->createTable<ReleaseTrack>();
    const auto tracks = db->all<ReleaseTrack>();
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].releaseId, "R1");
    EXPECT_EQ(tracks[0].disc, 1);
}

// NULL or unreadable values fall back to field defaults and keep the row. A list column holding
// valid JSON that is not an array of strings, or a non-finite number, drops the row. Of the five
// rows, only the two saved songs load.
TEST_F(SQLiteDBTest, LoadingFillsDefaultsAndSkipsRowsThatMakeNoRecord) {
    db->createTable<Song>();
    Song good;
    good.title = "good";
    good.dateCreated = Date{5};
    db->save(good);
    Song other;
    db->save(other);
    // NULL in required columns and in an optional date; garbage in a list column.
    raw("UPDATE songs SET \"title\" = NULL, \"energy\" = NULL, \"dateCreated\" = NULL, \"moodTags\" = 'not json' "
        "WHERE id = '" +
        good.id.toStdString() + "';");
    // Rows that cannot make a song: a list column holding a JSON number, and an infinite tempo.
    raw("INSERT INTO songs (id, \"moodTags\") VALUES ('BAD-LIST', '5');");
    raw("INSERT INTO songs (id, \"moodTags\") VALUES ('BAD-ITEMS', '[1,2]');");
    // The literal is too large for a double, so SQLite stores it as infinity.
    raw("INSERT INTO songs (id, \"bpm\") VALUES ('BAD-BPM', 9e999);");

    const auto songs = db->all<Song>();
    ASSERT_EQ(songs.size(), 2u);
    // The order of all() is not relied on here, so the edited song is picked by id.
    const Song& loaded = songs[0].id == good.id ? songs[0] : songs[1];
    EXPECT_EQ(loaded.title, "");
    // A NULL energy loads as 5, the default, not as 0.
    EXPECT_EQ(loaded.energy, 5);
    EXPECT_FALSE(loaded.dateCreated);
    EXPECT_TRUE(loaded.moodTags.isEmpty());
}

// The stored array has spaces after its commas and still parses. The version column was never
// written, so it is NULL and loads as "Original Mix".
TEST_F(SQLiteDBTest, AListColumnHoldingAJsonArrayLoadsIt) {
    db->createTable<Song>();
    raw("INSERT INTO songs (id, \"altTitles\") VALUES ('S', '[\"one\", \"two\"]');");
    const auto songs = db->all<Song>();
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0].altTitles, (QStringList{"one", "two"}));
    EXPECT_EQ(songs[0].version, "Original Mix");
}

// Each row is decoded on its own, whatever the rows around it hold: a repeated value, NULL, an
// empty string or garbage. The size and order checks rely on all() returning rows in insertion
// order here.
TEST_F(SQLiteDBTest, RepeatedAndChangingValuesDownAColumn) {
    db->createTable<Song>();
    raw("INSERT INTO songs (id, \"genre\", \"moodTags\", \"version\") VALUES "
        "('S1', 'House', '[\"a\"]', 'Original Mix'), ('S2', 'House', '[\"a\"]', 'Remix'), "
        "('S3', 'Techno', 'garbage', 'Remix'), ('S4', NULL, '[\"b\", \"c\\u00e9\"]', NULL), "
        "('S5', '', '[\"a\"]', '');");
    const auto songs = db->all<Song>();
    ASSERT_EQ(songs.size(), 5u);
    const QStringList genres = {songs[0].genre, songs[1].genre, songs[2].genre, songs[3].genre, songs[4].genre};
    // NULL and '' in a plain text column both load as "".
    EXPECT_EQ(genres, (QStringList{"House", "House", "Techno", "", ""}));
    EXPECT_EQ(songs[1].moodTags, QStringList{"a"});
    EXPECT_TRUE(songs[2].moodTags.isEmpty());  // garbage gives the default, not the row before
    // The JSON escape in row S4 must decode to the same character the UTF-8 bytes in the expected
    // value spell.
    EXPECT_EQ(songs[3].moodTags, (QStringList{"b", QString::fromUtf8("c\xC3\xA9")}));
    EXPECT_EQ(songs[4].moodTags, QStringList{"a"});
    EXPECT_EQ(songs[1].version, "Remix");
    EXPECT_EQ(songs[3].version, "Original Mix");  // NULL keeps the default
    // Unlike NULL, an empty string is kept as stored rather than replaced by the default.
    EXPECT_EQ(songs[4].version, "");
}

// A NaN or infinite number makes save throw a DBError of kind sql whose message names the column,
// and nothing is written.
TEST_F(SQLiteDBTest, NonFiniteNumbersAreRefusedWhenSaving) {
    db->createTable<Song>();
    Song s;
    s.duration = std::numeric_limits<double>::quiet_NaN();
    try {
        db->save(s);
        FAIL() << "saving should fail";
    } catch (const DBError& e) {
        EXPECT_EQ(e.kind(), DBError::Kind::sql);
        EXPECT_TRUE(e.message().contains("duration")) << e.what();
    }
    SyncDeal d;
    db->createTable<SyncDeal>();
    d.datePaid = Date{std::numeric_limits<double>::infinity()};
    EXPECT_THROW(db->save(d), DBError);
    // Both tables stay empty, so neither failed save left a row behind.
    EXPECT_EQ(db->count<Song>() + db->count<SyncDeal>(), 0);
}

// Covers the three delete forms and filtered loading. A filter value is always bound as a value,
// and a column argument that carries SQL is refused with DBError rather than run.
TEST_F(SQLiteDBTest, DeletingAndFilteredLoading) {
    db->createTable<Credit>();
    std::vector<Credit> credits(3);
    credits[0].songId = "S1";
    credits[1].songId = "S1";
    credits[2].songId = "S2";
    db->saveAll(credits);
    EXPECT_EQ(db->count<Credit>(), 3);
    EXPECT_EQ(db->allWhere<Credit>("songId", "S1").size(), 2u);
    // The text is compared as a literal value; no credit has it, so the result is empty.
    EXPECT_EQ(db->allWhere<Credit>("songId", "S1' OR '1'='1").size(), 0u);  // a value, never SQL
    EXPECT_THROW(db->allWhere<Credit>("songId\" = 'S1' OR \"name", "x"), DBError);
    EXPECT_THROW(db->deleteWhere<Credit>("1=1 --", "x"), DBError);

    // Deleting an id that matches no row is silently a no-op.
    db->deleteById<Credit>("no such id");
    EXPECT_EQ(db->count<Credit>(), 3);
    db->deleteById<Credit>(credits[2].id);
    EXPECT_EQ(db->count<Credit>(), 2);
    db->deleteWhere<Credit>("songId", "S1");
    EXPECT_EQ(db->count<Credit>(), 0);
    // Saving the same records again brings back three rows, which deleteAll then removes.
    db->saveAll(credits);
    db->deleteAll<Credit>();
    EXPECT_EQ(db->count<Credit>(), 0);
}

// transaction() rolls back when its block throws and rethrows the block's own exception type, even
// when the rollback itself fails.
TEST_F(SQLiteDBTest, FailedTransactionLeavesNothingAndRethrowsTheBlocksError) {
    db->createTable<Release>();
    struct Boom : std::runtime_error {
        Boom() : std::runtime_error("boom") {}
    };
    // Both saves are undone by the rollback, so the count stays 0.
    EXPECT_THROW(db->transaction([&] {
        db->save(Release{});
        db->save(Release{});
        throw Boom();
    }),
                 Boom);
    EXPECT_EQ(db->count<Release>(), 0);

    // A nested BEGIN fails; the outer transaction still rolls back and reports it.
    EXPECT_THROW(db->transaction([&] {
        db->save(Release{});
        // This BEGIN runs while the outer transaction is open; SQLite refuses it, and the outer
        // block rolls back the save above.
        db->transaction([] {});
    }),
                 DBError);
    EXPECT_EQ(db->count<Release>(), 0);

    // A block that returns normally commits, so its single save stays.
    db->transaction([&] { db->save(Release{}); });
    EXPECT_EQ(db->count<Release>(), 1);

    // When ROLLBACK itself fails (here: nothing left to roll back), the block's error still arrives.
    EXPECT_THROW(db->transaction([&] {
        // This COMMIT ends the transaction the wrapper opened, so the wrapper's own ROLLBACK fails
        // later; that second failure must not replace Boom.
        db->exec("COMMIT;");
        throw Boom();
    }),
                 Boom);
}

// A description is "Database error: " plus SQLite's message and a period, never the statement
// text. The 200-character table name would show up if the statement leaked into it.
TEST_F(SQLiteDBTest, ErrorDescriptionNamesTheCauseAndNeverTheStatement) {
    const std::string statement = "SELECT nonsense FROM " + std::string(200, 'x') + ";";
    try {
        db->exec(statement);
        FAIL();
    } catch (const DBError& e) {
        // A fault of the program's own: SQLite's message is all there is to tell.
        EXPECT_EQ(e.description(), "Database error: no such table: " + QString(200, 'x') + ".");
        EXPECT_EQ(e.statement(), QString::fromStdString(statement));  // kept for the program, not shown
        EXPECT_EQ(QString::fromUtf8(e.what()), e.description());
    }
    // Maps a result code and a saved errno to the text shown to the user.
    struct Case {
        int code;
        int systemError;
        const char* description;
    };
    // SQLITE_FULL is read as a full disk whatever the errno; a write I/O error is read by its
    // errno; READONLY is told apart by EROFS; code 0 falls back to the given message.
    for (const Case& c : {
             Case{SQLITE_FULL, 0, "Database error: The disk is full."},
             Case{SQLITE_FULL, ENOENT, "Database error: The disk is full."},  // an old errno says nothing
             Case{SQLITE_IOERR_WRITE, ENOSPC, "Database error: The disk is full."},
             Case{SQLITE_IOERR_WRITE, EIO, "Database error: The disk reported an error while reading or writing."},
             Case{SQLITE_BUSY, 0, "Database error: Another program is using the catalog."},
             Case{SQLITE_READONLY, 0, "Database error: The database file or its folder is read-only."},
             Case{SQLITE_READONLY, EROFS, "Database error: The disk is read-only."},
             Case{SQLITE_CANTOPEN, EACCES, "Database error: Cadenzo has no permission to write there."},
             Case{SQLITE_CORRUPT, 0, "Database error: The catalog's database file is damaged."},
             Case{0, 0, "Database error: raised by the program."},
         })
        EXPECT_EQ(
            DBError::sql("raised by the program", "INSERT INTO songs VALUES (1);", c.code, c.systemError).description(),
            c.description)
            << c.code << " " << c.systemError;
    // Open errors use their own prefix; CANTOPEN with ENOENT is read as a missing folder.
    EXPECT_EQ(DBError::open("unable to open database file", SQLITE_CANTOPEN, ENOENT).description(),
              "Could not open the database: A folder on the way is missing.");
}

// After close() the connection reports "closed", and every operation throws a DBError carrying
// that message.
TEST_F(SQLiteDBTest, ClosedConnectionFailsEveryOperation) {
    db->createTable<Song>();
    db->close();
    EXPECT_FALSE(db->isOpen());
    EXPECT_EQ(db->errorMessage(), "closed");
    try {
        db->count<Song>();
        FAIL();
    } catch (const DBError& e) {
        EXPECT_EQ(e.message(), "closed");
    }
    EXPECT_THROW(db->save(Song{}), DBError);
    EXPECT_THROW(db->all<Song>(), DBError);
    EXPECT_THROW(db->exec("SELECT 1;"), DBError);
}

// A backup is a database another connection can open. No leftover file matching "*partial*",
// hidden ones included, may remain, and an existing file at the target is never overwritten.
TEST_F(SQLiteDBTest, BackupHandlesQuotesAndNeverReplacesAFile) {
    db->createTable<Song>();
    Song s;
    s.title = "kept";
    db->save(s);
    // The apostrophe checks that a path containing a quote still works as a backup target.
    const QString target = dir + "/it's a backup.sqlite";
    db->backup(target);
    SQLiteDB copy(target);
    const auto songs = copy.all<Song>();
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0].title, "kept");
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir).entryList(QStringList{"*partial*"}, QDir::Files | QDir::Hidden).size(), 0);

    // A file of the name is kept, and the copy refused.
    const QString taken = dir + "/taken.sqlite";
    {
        QFile old(taken);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("previous backup");
    }
    // An existing target is refused with StoreError, and its bytes stay as they were.
    EXPECT_THROW(db->backup(taken), StoreError);
    QFile old(taken);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "previous backup");
    EXPECT_EQ(QDir(dir).entryList(QStringList{"*partial*"}, QDir::Files | QDir::Hidden).size(), 0);
}

TEST_F(SQLiteDBTest, FailedBackupKeepsThePreviousOne) {
    db->createTable<Song>();
    const QString target = dir + "/keep.sqlite";
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("previous backup");
    }
    // A backup cannot be made inside an open transaction.
    EXPECT_THROW(db->transaction([&] { db->backup(target); }), DBError);
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "previous backup");
    EXPECT_EQ(QDir(dir).entryList(QStringList{"*partial*"}, QDir::Files | QDir::Hidden).size(), 0);

    // A target in a missing folder fails with DBError.
    EXPECT_THROW(db->backup(dir + "/missing/folder/x.sqlite"), DBError);
}

// Saves, deletes and transactions run statements the connection keeps prepared: they
// keep working across a widened table, a failed save, a statement in use twice at once,
// and are let go of when the connection closes.
TEST_F(SQLiteDBTest, KeptStatementsServeEverySaveAndDelete) {
    db->createTable<Song>();
    Song song;
    song.title = "First";
    db->save(song);
    // A later save with the same id replaces the row rather than adding one, as the single title
    // read back shows.
    raw("ALTER TABLE songs ADD COLUMN extra TEXT;");  // the kept insert is prepared again by SQLite
    song.title = "After the table changed";
    db->save(song);
    EXPECT_EQ(db->all<Song>().front().title, "After the table changed");

    // The trigger aborts any insert titled "Refused". The next save only succeeds if the kept
    // insert statement was left reset after that failure.
    raw("CREATE TRIGGER refuse BEFORE INSERT ON songs WHEN NEW.title = 'Refused' BEGIN SELECT RAISE(ABORT, 'no'); "
        "END;");
    Song refused;
    refused.title = "Refused";
    EXPECT_THROW(db->transaction([&] { db->save(refused); }), DBError);
    Song other;
    other.title = "Saved after a failure";
    db->transaction([&] { db->save(other); });
    EXPECT_EQ(db->count<Song>(), 2);

    {
        // While one kept statement is lent out, asking again for the same SQL gives a separate
        // statement, so both can step at once and agree.
        Statement lent = db->prepareKept("SELECT count(*) FROM songs;");
        Statement second = db->prepareKept("SELECT count(*) FROM songs;");  // lent already: one of its own
        EXPECT_NE(lent.get(), second.get());
        ASSERT_EQ(lent.step(), SQLITE_ROW);
        ASSERT_EQ(second.step(), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int64(lent.get(), 0), sqlite3_column_int64(second.get(), 0));
    }
    db->deleteById<Song>(song.id);
    db->deleteById<Song>(other.id);
    EXPECT_EQ(db->count<Song>(), 0);

    // sqlite3_next_stmt on the raw handle finds a statement still prepared on the connection after
    // every Statement here has gone.
    sqlite3* handle = sqlite3_db_handle(db->prepare("SELECT 1;").get());
    EXPECT_NE(sqlite3_next_stmt(handle, nullptr), nullptr) << "kept while the connection is open";
    // The last connection of a write-ahead database removes its journal only when it
    // really closes, which it does not while a statement is left.
    ASSERT_TRUE(QFile::exists(dir + "/Cadenzo.sqlite-wal"));
    // close() must finalize the kept statements for the connection to truly close; only then is
    // the journal file removed.
    db->close();
    EXPECT_FALSE(QFile::exists(dir + "/Cadenzo.sqlite-wal"));
}

// Another connection holds the write lock for about 200 ms. The save must wait it out and succeed,
// not fail at once.
TEST_F(SQLiteDBTest, AWriteWaitsForAnotherConnectionsBriefLock) {
    db->createTable<Song>();
    SQLiteDB other(dir + "/Cadenzo.sqlite");
    // BEGIN IMMEDIATE takes the write lock at once rather than at the first write.
    other.exec("BEGIN IMMEDIATE TRANSACTION;");
    std::thread holder([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        other.exec("COMMIT;");
    });
    Song song;
    EXPECT_NO_THROW(db->save(song));  // would fail at once with "database is locked"
    holder.join();
    EXPECT_EQ(db->all<Song>().size(), 1u);
}

// limitWork bounds how much one statement may do. A small query stays under the bound. An endless
// recursive query throws DBError and sets workLimitReached, and limitWork(0) lets queries run
// again.
TEST_F(SQLiteDBTest, ABoundOnWorkStopsAnEndlessQuery) {
    db->limitWork(5'000'000);
    EXPECT_EQ(db->scalarInt("SELECT COUNT(*) FROM (SELECT 1 UNION ALL SELECT 2);"), 2);
    EXPECT_FALSE(db->workLimitReached());
    EXPECT_THROW(db->scalarInt("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) "
                               "SELECT COUNT(*) FROM r;"),
                 DBError);
    EXPECT_TRUE(db->workLimitReached());
    db->limitWork(0);
    EXPECT_EQ(db->scalarInt("SELECT 7;"), 7);
}

// A stop ends the connection's statement wherever it is asked for: before the statement is
// prepared, between its preparing and its first step (where SQLite forgets an interrupt), or
// while it runs. One never asked for lets it run to its end, and a token that cannot stop lifts
// the stop.
TEST_F(SQLiteDBTest, AStopEndsTheStatementWhereverItIsAskedFor) {
    enum class Asked { never, beforeItIsPrepared, afterItIsPrepared, whileItRuns };
    struct Case {
        const char* name;
        Asked asked;
    };
    // 200,000 rows are enough to run well past row 1,000, where the while-running case asks for
    // the stop.
    constexpr int kRows = 200'000;
    constexpr int kStopAtRow = 1'000;
    // Counts the rows the statement reaches, and asks for the stop at one of them.
    struct Rows {
        // The source to stop at row kStopAtRow; stopWithin is set only for the while-running case.
        std::stop_source* stop = nullptr;
        bool stopWithin = false;
        int reached = 0;
    } rows;
    sqlite3* handle = sqlite3_db_handle(db->prepare("SELECT 1;").get());
    // Registers reached(n) on the raw connection with &rows as user data. The capture-less lambda
    // converts to the C function pointer SQLite expects. It counts each call and returns 1, so the
    // WHERE keeps every row.
    ASSERT_EQ(sqlite3_create_function_v2(
                  handle, "reached", 1, SQLITE_UTF8, &rows,
                  [](sqlite3_context* context, int, sqlite3_value**) {
                      auto* seen = static_cast<Rows*>(sqlite3_user_data(context));
                      if (++seen->reached == kStopAtRow && seen->stopWithin) seen->stop->request_stop();
                      sqlite3_result_int(context, 1);
                  },
                  nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Generates 1..kRows and passes each row through reached(), so an unstopped count equals kRows
    // and rows.reached shows how far a stopped one got.
    const std::string counting = "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < " +
                                 std::to_string(kRows) + ") SELECT count(*) FROM r WHERE reached(n);";
    for (const Case& c :
         {Case{"never", Asked::never}, Case{"before it is prepared", Asked::beforeItIsPrepared},
          Case{"after it is prepared", Asked::afterItIsPrepared}, Case{"while it runs", Asked::whileItRuns}}) {
        std::stop_source stop;
        // Resets the counters for each case.
        rows = Rows{&stop, c.asked == Asked::whileItRuns, 0};
        // The token is handed over before preparing, so a stop asked for before preparing stops
        // prepare itself: prepared stays false and no row is reached.
        db->stopWhen(stop.get_token());
        if (c.asked == Asked::beforeItIsPrepared) stop.request_stop();
        int code = SQLITE_OK;
        std::int64_t counted = -1;
        bool prepared = false;
        try {
            Statement statement = db->prepare(counting);
            prepared = true;
            if (c.asked == Asked::afterItIsPrepared) stop.request_stop();
            // An interrupt can arrive as a step result or as a DBError, so the code is taken from
            // whichever appears.
            const int stepped = statement.step();
            if (stepped == SQLITE_ROW)
                counted = sqlite3_column_int64(statement.get(), 0);
            else
                code = stepped;
        } catch (const DBError& error) {
            code = error.code();
        }
        switch (c.asked) {
            case Asked::never:
                EXPECT_EQ(counted, kRows) << c.name;
                break;
            case Asked::beforeItIsPrepared:
                EXPECT_FALSE(prepared) << c.name;
                EXPECT_EQ(rows.reached, 0) << c.name;
                break;
            case Asked::afterItIsPrepared:
                EXPECT_LT(rows.reached, kStopAtRow) << c.name;
                break;
            case Asked::whileItRuns:
                EXPECT_GE(rows.reached, kStopAtRow) << c.name;
                // Reaching fewer than 2,000 rows shows the stop took effect within 1,000 rows of
                // being asked.
                EXPECT_LT(rows.reached, 2 * kStopAtRow) << c.name;
                break;
        }
        // A stop must report SQLITE_INTERRUPT and must not count as reaching the work bound.
        if (c.asked != Asked::never) EXPECT_EQ(code, SQLITE_INTERRUPT) << c.name;
        EXPECT_FALSE(db->workLimitReached()) << c.name;
    }
    // The last case left a stop requested. An empty token replaces it, so the plain query below
    // runs.
    db->stopWhen({});
    EXPECT_EQ(db->scalarInt("SELECT 7;"), 7);
}
