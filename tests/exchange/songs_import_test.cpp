/*
 * Tests for the song-sheet importer. planSongs matches each row to a catalogue song by id, then
 * ISRC, then title. It fills a bundle of songs and writer credits and a summary that counts added,
 * updated and skipped rows and names the lines of unreadable fields in text(). parseWriters is
 * tested on its own against writer cells. The store tests go through songsCSV and ImportWriter:
 * the exporter's sheet read back in, an import refused when the backup fails or the disk lacks
 * room, and spreadsheet quoting, delimiters and a broken file.
 */
#include "exchange/songs_import.h"

#include <gtest/gtest.h>

#include "exchange/csv.h"
#include "exchange/csv_exports.h"
#include "exchange/import_writer.h"
#include "exchange/list_catalog.h"
#include "model/fmt.h"
#include "platform/free_space.h"
#include "store/catalog_backups.h"
#include "store/store_fixture.h"
#include "support/small_disk.h"

namespace {

// The first field is the artist a newly created song gets. The second is stamped into updatedAt on
// every planned song.
const Importer::SongsOptions kSongOptions{QStringLiteral("Default Artist"), Date{1'800'000'000}};

// Sets genre, tempo, energy, rating and favourite to values other than their defaults, so a test
// can tell a stored value that was kept from one the sheet changed.
Song song(const QString& id, const QString& title, const QString& version = QStringLiteral("Original Mix"),
          const QString& isrc = {}) {
    Song s;
    s.id = id;
    s.title = title;
    s.version = version;
    s.isrc = isrc;
    s.genre = QStringLiteral("House");
    s.bpm = 124;
    s.energy = 6;
    s.rating = 3;
    s.favorite = true;
    return s;
}

Importer::SongsPlan plan(const QString& text, const CatalogReader& catalog) {
    return Importer::planSongs(text, catalog, kSongOptions);
}

class SongsImport : public ::testing::Test {
protected:
    // A and B share the title "Night Drive" and differ by version. Only B and C carry ISRCs, and
    // C's is written with hyphens. C already has a writer credit.
    void SetUp() override {
        catalog.songList = {song("A", "Night Drive"), song("B", "Night Drive", "Radio Edit", "USABC2500001"),
                            song("C", "Other", "Original Mix", "GB-XYZ-24-00042")};
        Credit writer;
        writer.songId = QStringLiteral("C");
        writer.name = QStringLiteral("Existing");
        catalog.creditList.push_back(writer);
    }
    ListCatalog catalog;
};

// The last three cases show the fallbacks. An id the catalogue lacks still matches by title. A
// version no song has creates a song instead of taking A or B. A created song gets the default
// artist and no genre.
TEST_F(SongsImport, FindsTheSongByIdThenISRCThenTitle) {
    const struct {
        const char* name;
        QString row;  // id,isrc,title,version
        QString matched;
    } cases[] = {
        {"id", "C,,Anything,", "C"},
        {"isrc with hyphens and lower case", ",us-abc-25-00001,Anything,", "B"},
        {"isrc of punctuation only goes by title", ",--,other,", "C"},
        {"title ignoring case, any version", ",,NIGHT DRIVE,", "A"},
        {"title and exact version", ",,night drive,Radio Edit", "B"},
        {"unknown id still matches by title", "ZZZ,,Other,", "C"},
        {"no song with that version", ",,Night Drive,Club Mix", ""},
        {"unknown isrc and title", ",XX0000000000,New One,", ""},
    };
    for (const auto& c : cases) {
        // Each case is planned alone, so every plan holds exactly one song.
        const auto result = plan(QStringLiteral("ID,ISRC,Title,Version\n") + c.row, catalog);
        ASSERT_EQ(result.bundle.songs.size(), 1u) << c.name;
        const Song& s = result.bundle.songs[0];
        if (QString(c.matched).isEmpty()) {
            EXPECT_EQ(result.summary.created, 1) << c.name;
            EXPECT_EQ(s.artist, "Default Artist") << c.name;
            EXPECT_EQ(s.genre, "") << c.name;
        } else {
            EXPECT_EQ(result.summary.updated, 1) << c.name;
            EXPECT_EQ(s.id, c.matched) << c.name;
            // A matched song takes the file's title as written.
            EXPECT_EQ(s.title, CSV::parse(c.row).front()[2]) << c.name;
        }
        // Created and updated songs alike carry the options' now date.
        EXPECT_EQ(s.updatedAt, kSongOptions.now) << c.name;
    }
}

TEST_F(SongsImport, EmptyAndUnreadableCellsKeepStoredValues) {
    const auto result = plan(
        "ID,Title,Genre,BPM,Energy,Rating,Favorite,Key,Duration,Moods,Alt Titles,Date Released,Release Date\n"
        "A,Night Drive,,0,11,6,,not a key,,,,someday,\n"
        "B,Night Drive,,-5,+9,0,maybe,8A,3:45,\"Dark, Calm; Warm\",\"x; ;y\",31.12.2024,2025-01-01\n"
        "C,Other,Techno,fast,1,5,No,,abc,,,,2025-02\n",
        catalog);
    ASSERT_EQ(result.bundle.songs.size(), 3u);
    const Song& a = result.bundle.songs[0];
    EXPECT_EQ(a.genre, "House");
    EXPECT_EQ(a.bpm, 124);
    EXPECT_EQ(a.energy, 6);
    EXPECT_EQ(a.rating, 3);
    EXPECT_TRUE(a.favorite);
    EXPECT_EQ(a.musicalKey, "");
    EXPECT_EQ(a.duration, 0);
    EXPECT_FALSE(a.dateReleased);
    const Song& b = result.bundle.songs[1];
    EXPECT_EQ(b.bpm, 124);
    EXPECT_EQ(b.energy, 9);
    EXPECT_EQ(b.rating, 0);
    EXPECT_FALSE(b.favorite);
    EXPECT_EQ(b.musicalKey, "A minor");
    EXPECT_EQ(b.duration, 225);
    EXPECT_EQ(b.moodTags, QStringList({"Dark", "Calm", "Warm"}));
    // Moods split on both commas and semicolons, while alt titles split on semicolons and keep the
    // empty entry.
    EXPECT_EQ(b.altTitles, QStringList({"x", "", "y"}));
    EXPECT_EQ(Fmt::day(b.dateReleased), "2024-12-31");
    const Song& c = result.bundle.songs[2];
    EXPECT_EQ(c.genre, "Techno");
    EXPECT_EQ(c.bpm, 124);
    EXPECT_EQ(c.energy, 1);
    EXPECT_EQ(c.rating, 5);
    EXPECT_FALSE(c.favorite);
    EXPECT_EQ(c.duration, 0);
    // The first alias whose cell is a date wins.
    EXPECT_EQ(Fmt::day(c.dateReleased), "2025-02-01");
    // Numbers no field can be are named with their lines; a tempo of 0 is no tempo.
    EXPECT_EQ(result.summary.text(),
              "0 added, 3 updated; BPM unreadable on 2 lines (3, 4), not imported; duration unreadable on 1 line "
              "(4), left empty; energy unreadable on 1 line (2), not imported; rating unreadable on 1 line (2), not "
              "imported");
}

// Impossible numbers in a sheet of new songs: every song is added, each impossible field left
// empty, and the notice names the field and its lines rather than reading "5 added".
TEST_F(SongsImport, ImpossibleNumbersAreNamedWithTheirLines) {
    const auto result = plan(
        "Title,BPM,Duration\n"
        "One,1e300,3:00\n"
        "Two,NaN,99999999:00\n"
        "Three,inf,\n"
        "Four,-3,-1:00\n"
        "Five,120,4:00\n",
        catalog);
    ASSERT_EQ(result.bundle.songs.size(), 5u);
    EXPECT_EQ(result.summary.created, 5);
    const double bpm[] = {0, 0, 0, 0, 120};
    const double duration[] = {180, 0, 0, 0, 240};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(result.bundle.songs[i].bpm, bpm[i]) << i;
        EXPECT_EQ(result.bundle.songs[i].duration, duration[i]) << i;
    }
    EXPECT_EQ(result.summary.unreadableBpm, QList<int>({2, 3, 4, 5}));
    EXPECT_EQ(result.summary.unreadableDuration, QList<int>({3, 5}));
    EXPECT_EQ(result.summary.text(),
              "5 added, 0 updated; BPM unreadable on 4 lines (2, 3, 4, 5), not imported; duration unreadable on 2 "
              "lines (3, 5), left empty");
}

// A number no tempo or length can be is as unreadable as "fast": a tempo beyond 1000 BPM
// leaves the stored one, a length beyond about 115 days (or below 0) gives 0, as "abc" does.
TEST_F(SongsImport, NumbersNoTempoOrLengthCanBeAreUnreadable) {
    // Each row updates A, whose stored BPM is 124. 1e3 = 1000 is accepted, but 1000.5 is refused.
    // "2777:46:40" is 2777·3600 + 46·60 + 40 = 10,000,000 seconds and is accepted; one second more
    // is refused and gives 0.
    const struct {
        const char* bpm;
        const char* duration;
        double storedBpm;
        double storedDuration;
    } cases[] = {
        {"1e300", "1e300", 124, 0},     {"1000.5", "-5", 124, 0},
        {"1e3", "2777:46:41", 1000, 0}, {"120.5", "2777:46:40", 120.5, 10'000'000},
        {"0.5", "1e308:1e308", 0.5, 0}, {"", "3:45", 124, 225},
    };
    QString sheet = QStringLiteral("ID,Title,BPM,Duration\n");
    for (const auto& c : cases)
        sheet += QStringLiteral("A,Night Drive,%1,%2\n").arg(QString::fromUtf8(c.bpm), QString::fromUtf8(c.duration));
    const auto result = plan(sheet, catalog);
    ASSERT_EQ(result.bundle.songs.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(result.bundle.songs[i].bpm, cases[i].storedBpm) << cases[i].bpm;
        EXPECT_EQ(result.bundle.songs[i].duration, cases[i].storedDuration) << cases[i].duration;
    }
}

TEST_F(SongsImport, RowsOfOneSongAndRowsWithoutTitle) {
    // The two "Fresh" rows have no id, so each is created with its own id, and "1:02:03" gives
    // 3723 seconds. Both NEW-1 rows count as created under that same id. The two A rows and
    // "Other" are updates, the row with no title is skipped, and the writer on "Other" is dropped
    // because C already has one.
    const auto result = plan(
        "Title,ID,Duration,Writers\n"
        "Fresh,,1:02:03,\n"
        "Fresh,,,\n"
        "Same Id,NEW-1,,First Writer 100%\n"
        "Same Id Later,NEW-1,,Second Writer 100%\n"
        "Night Drive,A,,\n"
        "night drive,A,,\n"
        ",A,,\n"
        "Other,,,Ignored Writer 50%\n",
        catalog);
    EXPECT_EQ(result.summary.created, 4);
    EXPECT_EQ(result.summary.updated, 3);
    EXPECT_EQ(result.summary.skipped, 1);
    EXPECT_EQ(result.summary.text(), "4 added, 3 updated, 1 skipped");
    ASSERT_EQ(result.bundle.songs.size(), 7u);
    EXPECT_NE(result.bundle.songs[0].id, result.bundle.songs[1].id);
    EXPECT_EQ(result.bundle.songs[0].duration, 3723);
    EXPECT_EQ(result.bundle.songs[2].id, "NEW-1");
    EXPECT_EQ(result.bundle.songs[3].id, "NEW-1");
    EXPECT_EQ(result.bundle.songs[5].title, "night drive");
    // Both rows of the new id keep their writers; a song that has writers gets none.
    ASSERT_EQ(result.bundle.credits.size(), 2u);
    EXPECT_EQ(result.bundle.credits[0].name, "First Writer");
    EXPECT_EQ(result.bundle.credits[1].name, "Second Writer");
    EXPECT_EQ(result.bundle.credits[1].songId, "NEW-1");

    // The summary omits the skipped count when it is 0.
    EXPECT_EQ((Importer::Summary{3, 2, 0}).text(), "3 added, 2 updated");
}

TEST(SongsImportWriters, ParsesWriterCells) {
    const struct {
        const char* cell;
        // The society defaults to "None" when a cell names none.
        QList<std::tuple<QString, double, QString, QString>> writers;  // name, share, society, IPI
    } cases[] = {
        {"Writer One (BMI, IPI 00123456789) 50%; Writer Two 50%",
         {{"Writer One", 50, "BMI", "00123456789"}, {"Writer Two", 50, "None", ""}}},
        {"A; B", {{"A", 0, "None", ""}, {"B", 0, "None", ""}}},
        {"A, B", {{"A, B", 0, "None", ""}}},
        {"Writer One (12345)", {{"Writer One", 0, "None", ""}}},
        {"Ann (socan, 123-456-789-0) 33.34 %", {{"Ann", 33.34, "SOCAN", "1234567890"}}},
        {"Bob (Other, other)", {{"Bob", 0, "Other", ""}}},
        {"Cy ) odd ( 10%", {{"Cy ) odd (", 10, "None", ""}}},
        {" ; (BMI) 50%;  ", {}},
        // A share no person writes is as unreadable as none.
        {"Dee 2000000%; Eve 1000000%", {{"Dee", 0, "None", ""}, {"Eve", 1e6, "None", ""}}},
        {"Fay 1000000000000000000000000000000000000000000000000000000000000000000000000000000000%",
         {{"Fay", 0, "None", ""}}},
    };
    for (const auto& c : cases) {
        const QList<Credit> credits = Importer::parseWriters(QString::fromUtf8(c.cell));
        ASSERT_EQ(credits.size(), c.writers.size()) << c.cell;
        for (qsizetype i = 0; i < credits.size(); ++i) {
            const auto& [name, share, society, ipi] = c.writers[i];
            EXPECT_EQ(credits[i].name, name) << c.cell;
            EXPECT_EQ(credits[i].split, share) << c.cell;
            EXPECT_EQ(credits[i].pro, society) << c.cell;
            EXPECT_EQ(credits[i].ipi, ipi) << c.cell;
            EXPECT_EQ(credits[i].role, "Writer") << c.cell;
        }
    }
}

class SongsImportStore : public StoreTest {};

// The exporter's sheet goes through songsCSV twice: back into the store it came from, then into a
// new empty store.
TEST_F(SongsImportStore, OwnSheetRoundTrips) {
    auto store = open();
    Song a = song("S-1", "First, \"quoted\"");
    a.altTitles = {"Alt"};
    a.moodTags = {"Dark", "Calm"};
    a.dateReleased = Date::fromQDateTime(QDateTime(QDate(2025, 3, 14), QTime(0, 0)));
    store->bundles().insert(DeletedBundle{.songs = {a, song("S-2", "Second")}});
    Credit writer;
    writer.songId = QStringLiteral("S-1");
    writer.name = QStringLiteral("Writer One");
    writer.split = 50;
    writer.ipi = QStringLiteral("00123456789");
    store->save(writer);
    const QString sheet = Exporter::songsCSV(*store);

    // Into the catalogue it came from: every song updated by id, nothing created.
    EXPECT_EQ(Importer::songsCSV(sheet, *store).text(), "0 added, 2 updated");
    EXPECT_EQ(store->songs().size(), 2u);
    EXPECT_EQ(store->credits().size(), 1u);
    ASSERT_EQ(store->backups().backupList().size(), 1);

    // Into an empty catalogue: the same ids, the same values, the writer from its column.
    folder = testsupport::makeTempDir(QStringLiteral("empty"));
    auto empty = open();
    EXPECT_EQ(Importer::songsCSV(sheet, *empty).text(), "2 added, 0 updated");
    const auto first = empty->song(QStringLiteral("S-1"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->title, a.title);
    EXPECT_EQ(first->altTitles, a.altTitles);
    EXPECT_EQ(first->moodTags, a.moodTags);
    EXPECT_EQ(first->bpm, 124);
    EXPECT_EQ(Fmt::day(first->dateReleased), "2025-03-14");
    const QList<Credit> writers = empty->writersFor(QStringLiteral("S-1"));
    ASSERT_EQ(writers.size(), 1);
    EXPECT_EQ(writers[0].name, "Writer One");
    EXPECT_EQ(writers[0].split, 50);
    EXPECT_EQ(writers[0].pro, "BMI");
    EXPECT_EQ(writers[0].ipi, "00123456789");
}

// The backup before an import fails (its folder is gone, a file in its place): nothing is
// imported, and the message says why the backup failed.
TEST_F(SongsImportStore, ABackupThatFailsNamesItsCauseAndImportsNothing) {
    auto store = open();
    // The ticket already knows its backup path. Swapping that folder for a plain file makes the
    // backup in run fail.
    ImportWriter::Ticket ticket = ImportWriter::prepare(*store, DeletedBundle{.songs = {song("S-1", "First")}});
    const QString backups = QFileInfo(ticket.backup.path).absolutePath();
    ASSERT_TRUE(QDir(backups).removeRecursively());
    QFile blocker(backups);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        ImportWriter::run(std::move(ticket));
        ADD_FAILURE() << "imported without a backup";
    } catch (const AppError& error) {
        const QString opening = "The catalog couldn't be backed up before the import, so nothing was imported. ";
        EXPECT_TRUE(error.text().startsWith(opening)) << error.text().toStdString();
        EXPECT_GT(error.text().size(), opening.size()) << "the cause is named";
    }
    EXPECT_TRUE(store->songs().empty());
    // The test checks both the store's list and the database count, so neither holds a song.
    EXPECT_EQ(store->db().count<Song>(), 0);
}

// On a disk without room for the backup and the records, an import is refused with the
// figures before anything is written.
TEST_F(SongsImportStore, AnImportThatTheDiskHasNoRoomForIsRefusedWithTheFigures) {
    testsupport::SmallDisk disk;
    // The test is skipped where no small disk can be made or mounted, because the refusal depends
    // on the free space the disk reports.
    if (!disk.ready()) GTEST_SKIP() << disk.skipReason().toStdString();
    if (!disk.mounted()) GTEST_SKIP() << "the free space is read from a disk that fills";
    folder = disk.path() + QStringLiteral("/data");
    auto store = open();
    // Less room than what every backup and import leaves free on a disk.
    disk.fillLeaving(FreeSpace::kMarginBytes / 2);
    try {
        ImportWriter::write(*store, DeletedBundle{.songs = {song("S-1", "First")}});
        ADD_FAILURE() << "imported on a disk without room";
    } catch (const AppError& error) {
        EXPECT_TRUE(error.text().startsWith("The import needs about ")) << error.text().toStdString();
        EXPECT_TRUE(
            error.text().endsWith(" is free on “" + QDir::toNativeSeparators(folder) + "”. Nothing was imported."))
            << error.text().toStdString();
    }
    EXPECT_TRUE(store->songs().empty());
    EXPECT_EQ(store->db().count<Song>(), 0);
    // The refusal comes before the backup too, so the backup list stays empty.
    EXPECT_TRUE(store->backups().backupList().isEmpty());
}

TEST_F(SongsImportStore, ReadsSpreadsheetFilesAndRefusesABrokenOne) {
    auto store = open();
    // The sheet starts with a byte-order mark and uses semicolons and CRLF line ends. One quoted
    // cell holds a newline and doubled quotes. The headers "Track Title", "Primary Artist" and
    // "Release_Date" are read as title, artist and release date, and "03/14/2025" is read month
    // first.
    const QString spreadsheet = QString(QChar(0xFEFF)) +
                                "Track Title;Primary Artist;Notes;Release_Date\r\n"
                                "\"Semi; colon\";Someone;\"two\nlines with \"\"quotes\"\"\";03/14/2025\r\n"
                                "Plain;Other;;\r\n";
    EXPECT_EQ(Importer::songsCSV(spreadsheet, *store).text(), "2 added, 0 updated");
    ASSERT_EQ(store->songs().size(), 2u);
    std::optional<Song> semi;
    for (const Song& s : store->songs())
        if (s.title == "Semi; colon") semi = s;
    ASSERT_TRUE(semi);
    EXPECT_EQ(semi->artist, "Someone");
    EXPECT_EQ(semi->notes, "two\nlines with \"quotes\"");
    EXPECT_EQ(Fmt::day(semi->dateReleased), "2025-03-14");

    const qsizetype backups = store->backups().backupList().size();
    try {
        Importer::songsCSV("Title,Notes\nOne,fine\nTwo,\"never closed\nThree,x\n", *store);
        ADD_FAILURE() << "imported";
    } catch (const AppError& error) {
        EXPECT_TRUE(error.text().contains(QStringLiteral("Line 3"))) << error.text().toStdString();
    }
    EXPECT_EQ(store->songs().size(), 2u);
    EXPECT_EQ(store->backups().backupList().size(), backups);
}

}  // namespace
