// The five tool sheets of one small catalogue, byte for byte against the expected files and
// read back by Python's csv module.
#include "checks/sheets/tool_sheets.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QTimeZone>
#include <clocale>

#include "checks/support/memory_catalog.h"
#include "platform/media/media_test_support.h"
#include "support/temp_env.h"

namespace {

// Noon UTC of a day, the same day in every time zone a test machine uses.
Date day(int year, int month, int dayOfMonth) {
    return Date::fromQDateTime(QDateTime(QDate(year, month, dayOfMonth), QTime(12, 0), QTimeZone::utc()));
}

// Every credit gets the same PRO, IPI and publisher numbers, plus a publisher named after the
// writer. Only name, role, split and order then differ between rows, and sortIndex fixes the order
// of a song's writers.
Credit writer(const Song& song, const QString& name, const QString& role, double split, int order) {
    Credit c;
    c.songId = song.id;
    c.name = name;
    c.role = role;
    c.split = split;
    c.pro = QStringLiteral("BMI");
    c.ipi = QStringLiteral("00052210041");
    c.publisher = name + QStringLiteral(" Music");
    c.publisherIPI = QStringLiteral("00052210042");
    c.publisherPRO = QStringLiteral("ASCAP");
    c.sortIndex = order;
    return c;
}

FileLink link(const Song& song, const QString& kind, const QString& path) {
    FileLink f;
    f.songId = song.id;
    f.kind = kind;
    f.path = path;
    return f;
}

// Copies the ids the release and song hold at the time of the call.
ReleaseTrack track(const Release& release, const Song& song, int number) {
    ReleaseTrack t;
    t.releaseId = release.id;
    t.songId = song.id;
    t.trackNumber = number;
    return t;
}

// records is the catalogue's content. health holds the issues per song id, which only the
// missing-metadata sheet reads.
struct Fixture {
    DeletedBundle records;
    HealthBySong health;
};

// Four songs and two releases, each chosen to reach a different branch of the sheets; the comment
// on each song names what it exercises.
Fixture catalogue() {
    Fixture f;
    DeletedBundle& b = f.records;

    Song night;  // on an EP without UPC; registered recording; a loud master
    night.title = "Night Drive, Pt. 1";
    night.artist = "Ann";
    night.featuring = "Bo";
    night.isrc = "gbxyz2600001";
    night.upc = "123";
    night.label = "Tamsel Records";
    // U+2117 and U+00A9 are non-ASCII, so the expected files also check that the UTF-8 encoding
    // comes through intact.
    night.phonogramLine = "\u2117 2026 Tamsel Records";
    night.copyrightLine = "\u00A9 2026 Ann, Cy";
    night.genre = "House";
    night.subgenre = "Deep House";
    night.advisory = "Explicit";
    night.publisher = "Ann Music";
    night.proWorkID = "W-1";
    night.mlcSongCode = "N10001";
    night.iswc = "t-034.524.680-1";
    // 3725.4 s is over an hour, so the duration format must go past minutes.
    night.duration = 3725.4;
    night.bpm = 127.5;
    night.musicalKey = "A minor";
    night.artworkPath = "/art/night.png";
    night.dateReleased = day(2026, 3, 1);
    night.status = "Released";
    night.srNumber = "SR0000912300";
    night.srDate = day(2026, 4, 2);
    night.lufs = -14.04;
    night.loudnessRange = 6.96;
    night.truePeak = -0.96;
    night.samplePeak = -1.5;
    night.audioCheckedAt = day(2026, 5, 1);

    Song hello;  // on no release; splits off; a case number only; measured at 0 LUFS
    // The embedded double quotes must be doubled and the field quoted in CSV; the Python test
    // reads them back.
    hello.title = "Say \"Hello\"";
    hello.version = "original mix";
    hello.artist = "Eve";
    hello.isrc = "US-ABC-1";
    hello.upc = "036000291452";
    hello.advisory = "Clean";
    hello.bpm = 128;
    hello.dateReleased = day(2025, 12, 24);
    hello.crCaseNumber = "1-12345678901";
    hello.crFiledDate = day(2026, 1, 5);
    hello.audioCheckedAt = day(2026, 5, 1);

    Song edit;  // no writers; a release without date or UPC of its own; a stems link only
    // An empty title, so the sheets must still write a complete row with an empty first cell.
    edit.title = "";
    edit.version = "Radio Edit";
    edit.advisory = "Not Explicit";
    edit.publisher = "Self";
    edit.paNumber = "PA0001234567";
    edit.paDate = day(2024, 7, 9);
    edit.lufs = -9.96;
    edit.loudnessRange = 0;
    edit.truePeak = -1.0;
    edit.samplePeak = -1.04;
    edit.audioCheckedAt = day(2026, 5, 2);

    Song lines;  // a title over two lines; three equal shares
    // A line break inside a field, which CSV can hold only inside quotes.
    lines.title = "Two\nLines";
    lines.advisory = "";
    lines.duration = 59.5;

    Release ep;
    ep.title = "Night Drive";
    ep.type = "EP";
    ep.upc = "";
    ep.releaseDate = day(2026, 2, 14);
    Release single;
    single.title = "Edits";
    single.type = "Single";
    single.upc = "0886443927087";

    b.songs = {night, hello, edit, lines};
    b.releases = {ep, single};
    b.tracks = {track(ep, night, 3), track(single, edit, 1)};
    // The splits total 100 for Night (including a 0% producer), 90 for Hello, and 99.999 for
    // Lines. Hello's shortfall produces the "Splits total 90.00%" cell checked below.
    b.credits = {writer(night, "Ann", "Composer & Lyricist", 50, 0),
                 writer(night, "Cy", "Writer", 30, 1),
                 writer(night, "Dee", "Lyricist", 20, 2),
                 writer(night, "Gus", "Producer", 0, 3),
                 writer(hello, "Eve", "Writer", 60, 0),
                 writer(hello, "Fay", "Composer", 30, 1),
                 writer(lines, "Hal", "Writer", 33.333, 0),
                 writer(lines, "Ida", "Writer", 33.333, 1),
                 writer(lines, "Jo", "Writer", 33.333, 2)};
    // The comma in the master's path must be quoted so that the row keeps its width.
    b.files = {link(night, "Master Audio", "/music/night, drive.wav"), link(edit, "Stems", "/music/edit stems.wav")};

    // Builds a HealthIssue for the song's id, with the last field left empty.
    const auto issue = [](const Song& s, HealthIssue::Severity severity, HealthKind kind, const QString& title,
                          const QString& detail) { return HealthIssue{s.id, severity, kind, title, detail, {}}; };
    // Health is keyed by song id; Hello and Lines have no entry at all.
    f.health[night.id] = {issue(night, HealthIssue::Severity::critical, HealthKind::unclearedSamples,
                                "1 uncleared sample", "Loop, \"Ride\""),
                          issue(night, HealthIssue::Severity::warning, HealthKind::missingKey, "Missing key",
                                "Add the musical key (the Camelot code fills in automatically)."),
                          issue(night, HealthIssue::Severity::info, HealthKind::noISWC, "No ISWC yet",
                                "Your PRO or publisher assigns an ISWC after the work is registered.")};
    f.health[edit.id] = {issue(edit, HealthIssue::Severity::info, HealthKind::noMoods, "No mood tags",
                               "Mood tags make the track easier to pitch for sync.")};
    return f;
}

struct Sheet {
    const char* file;
    std::function<QString(const MemoryCatalog&, const HealthBySong&)> make;
};

// Built once on first use; the order of the entries sets the order in which the tests check the
// sheets.
const std::vector<Sheet>& sheets() {
    static const std::vector<Sheet> all = {
        {"distributor.csv",
         [](const MemoryCatalog& c, const HealthBySong&) { return CatalogTools::distributorCSV(c); }},
        {"pro-works.csv", [](const MemoryCatalog& c, const HealthBySong&) { return CatalogTools::proWorkSheetCSV(c); }},
        {"copyright-register.csv",
         [](const MemoryCatalog& c, const HealthBySong&) { return CatalogTools::copyrightRegisterCSV(c); }},
        {"loudness.csv", [](const MemoryCatalog& c, const HealthBySong&) { return CatalogTools::loudnessCSV(c); }},
        {"missing-metadata.csv",
         [](const MemoryCatalog& c, const HealthBySong& h) { return CatalogTools::missingMetadataCSV(c, h); }},
    };
    return all;
}

QByteArray expected(const char* file) {
    // SHEETS_EXPECTED_DIR is a string macro pasted before the file name.
    QFile f(QStringLiteral(SHEETS_EXPECTED_DIR "/") + file);
    // An unreadable or missing file yields an empty array, so the comparison fails instead of
    // throwing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void expectEveryExpectedFile() {
    const Fixture f = catalogue();
    const MemoryCatalog catalog(f.records);
    for (const Sheet& sheet : sheets()) {
        // Compared as UTF-8 bytes, so line endings, quoting and number formats must all match. On
        // failure the produced sheet is printed in full.
        const QByteArray bytes = sheet.make(catalog, f.health).toUtf8();
        EXPECT_EQ(bytes, expected(sheet.file)) << sheet.file << ":\n" << bytes.toStdString();
    }
}

// Python's csv module over a written sheet: the rows as it reads them.
QList<QStringList> readByPython(const QByteArray& bytes) {
    const QString path = testsupport::makeTempDir("sheet") + "/sheet.csv";
    QFile file(path);
    // Any failure returns no rows, which the callers' ASSERT_FALSE on isEmpty reports.
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(bytes);
    file.close();
    QString output;
    // Opening with newline='' lets csv.reader handle CR LF and quoted line breaks itself. The rows
    // come back as JSON on standard output.
    if (!media_test::runTool("/usr/bin/python3",
                             {"-c",
                              "import csv, json, sys\n"
                              "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                              "    print(json.dumps(list(csv.reader(f))))",
                              path},
                             &output))
        return {};
    QList<QStringList> rows;
    // Output that is not a JSON array parses to an empty array, and so to no rows.
    for (const QJsonValue& row : QJsonDocument::fromJson(output.toUtf8()).array()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray()) cells << cell.toString();
        rows << cells;
    }
    return rows;
}

}  // namespace

TEST(ToolSheets, ByteForByteAsExpected) { expectEveryExpectedFile(); }

// Decimals keep their dot whatever the user's locale: the numbers are never the locale's.
TEST(ToolSheets, SameBytesUnderAGermanLocale) {
    // Adopts the environment's locale for the C library, so C-level number formatting would follow
    // it too.
    std::setlocale(LC_ALL, "");  // the environment's locale, when the system has it
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Only a machine run with LC_ALL=de_DE.UTF-8 can check that the system locale uses a comma.
    if (qgetenv("LC_ALL") == "de_DE.UTF-8") {
        EXPECT_EQ(QLocale::system().decimalPoint(), ",");
    }
    // Confirms that Qt's default locale now writes 1.5 as "1,5". The sheets still matching the
    // same bytes shows that they ignore the default locale.
    EXPECT_EQ(QLocale().toString(1.5), "1,5");
    expectEveryExpectedFile();
    // Restores both locales so that later tests in the process see the usual formatting.
    QLocale::setDefault(before);
    std::setlocale(LC_ALL, "C");
}

// Python reads every sheet back with the same cells: quotes, commas and line breaks inside
// fields survive, and every row is as wide as the header.
TEST(ToolSheets, PythonReadsTheSameCells) {
    if (!QFile::exists("/usr/bin/python3")) GTEST_SKIP() << "python3 not installed";
    const Fixture f = catalogue();
    const MemoryCatalog catalog(f.records);
    for (const Sheet& sheet : sheets()) {
        const QList<QStringList> rows = readByPython(sheet.make(catalog, f.health).toUtf8());
        ASSERT_FALSE(rows.isEmpty()) << sheet.file;
        // Every row must be exactly as wide as the first row, the header.
        for (const QStringList& row : rows) EXPECT_EQ(row.size(), rows.first().size()) << sheet.file;
    }
    const QList<QStringList> distributor = readByPython(CatalogTools::distributorCSV(catalog).toUtf8());
    // The header plus one row for each of the four songs.
    ASSERT_EQ(distributor.size(), 5);
    EXPECT_EQ(distributor[0], CatalogTools::distributorHeader());
    EXPECT_EQ(distributor[1][0], "Night Drive, Pt. 1");
    // Column 24 holds the master audio path, whose comma survives the round trip.
    EXPECT_EQ(distributor[1][24], "/music/night, drive.wav");
    EXPECT_EQ(distributor[2][0], "Say \"Hello\"");
    EXPECT_EQ(distributor[4][0], "Two\nLines");
    const QList<QStringList> works = readByPython(CatalogTools::proWorkSheetCSV(catalog).toUtf8());
    // Ten rows: a header, then 3, 2, 1 and 3 rows for the songs in bundle order.
    ASSERT_EQ(works.size(), 1 + 3 + 2 + 1 + 3);
    // The split is written with two decimals: 50 becomes "50.00".
    EXPECT_EQ(works[1][7], "50.00");
    // Hello's second row carries the note for its splits of 60 + 30.
    EXPECT_EQ(works[5][18], "Splits total 90.00%");
}

// A chosen list of songs gives their rows in the list's order; an empty list only the header.
TEST(ToolSheets, ChosenSongsInTheirOrder) {
    const Fixture f = catalogue();
    const MemoryCatalog catalog(f.records);
    // Lines before Night, the reverse of their bundle order.
    const std::vector<Song> chosen = {f.records.songs[3], f.records.songs[0]};
    const QStringList lines = CatalogTools::distributorCSV(catalog, chosen).split("\r\n");
    ASSERT_EQ(lines.size(), 4);  // header, two rows, and the empty rest after the last CR LF
    EXPECT_TRUE(lines[1].startsWith("\"Two\nLines\""));
    EXPECT_TRUE(lines[2].startsWith("\"Night Drive, Pt. 1\""));
    // With no songs, only the header line and its CR LF remain.
    EXPECT_EQ(CatalogTools::proWorkSheetCSV(catalog, std::vector<Song>{}).count("\r\n"), 1);
    EXPECT_EQ(CatalogTools::distributorCSV(catalog, std::vector<Song>{}),
              CatalogTools::distributorHeader().join(',') + "\r\n");
}
