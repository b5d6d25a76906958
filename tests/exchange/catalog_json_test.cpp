/*
 * Tests the JSON export and import of the catalogue. It covers ISO date handling, exporter output
 * checked by jq and Python, and the importer's plans, ranges and error messages. sampleCatalog
 * builds one record of each kind with fields filled in, and expectSameRecords compares two readers
 * list by list after sorting each by id. The store tests also check that an import writes a backup
 * first, and that a refused import leaves the database and backup folder unchanged, compared by a
 * hash from databaseState. jq and Python must be available for the export tests.
 */
#include "exchange/catalog_json.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <tuple>

#include "exchange/iso_date.h"
#include "exchange/list_catalog.h"
#include "exchange/tool_run.h"
#include "store/catalog_backups.h"
#include "store/store_fixture.h"

namespace {

using nlohmann::ordered_json;

template <class R>
std::vector<R> byId(std::vector<R> list) {
    // Sorting a copy by id lets two lists compare equal whatever order each reader returns them
    // in.
    std::sort(list.begin(), list.end(), [](const R& a, const R& b) { return a.id < b.id; });
    return list;
}
template <class R>
std::vector<R> byId(const RecordList<R>& list) {
    // Converts the record list to a vector and sorts it the same way.
    return byId(list.toVector());
}

// A catalogue of one record of each kind, with whole-second times (the document keeps no
// fractions) and values in every kind of field.
ListCatalog sampleCatalog() {
    // Ids that are not set here keep whatever the record types default to. The track links to the
    // release through release.id as it stands.
    ListCatalog c;
    Song song;
    song.id = QStringLiteral("SONG-1");
    song.title = QStringLiteral("Nuit Blanche — “Éte” 夜");
    song.altTitles = {QStringLiteral("A"), QStringLiteral("B")};
    song.bpm = 92.5;
    song.energy = 8;
    song.favorite = true;
    // 1'741'946'400 seconds is 2025-03-14T10:00:00Z, the same instant the ISODate test parses.
    song.dateReleased = Date{1'741'946'400};
    song.addedAt = Date{1'700'000'000};
    song.updatedAt = Date{1'700'000'100};
    song.lufs = -9.25;
    song.audioSHA = QStringLiteral("ab12");
    song.audioCheckedAt = Date{1'710'000'000};
    c.songList.push_back(song);
    Credit credit;
    credit.songId = song.id;
    // The quotes in the name test escaping in the written JSON.
    credit.name = QStringLiteral("Writer \"Q\"");
    credit.split = 33.33;
    c.creditList.push_back(credit);
    Release release;
    release.title = QStringLiteral("EP");
    release.createdAt = Date{1'600'000'000};
    c.releaseList.push_back(release);
    ReleaseTrack track;
    track.releaseId = release.id;
    track.songId = song.id;
    track.trackNumber = 3;
    c.trackList.push_back(track);
    SampleClearance sample;
    sample.songId = song.id;
    sample.royaltyShare = 12.5;
    c.sampleList.push_back(sample);
    SyncDeal deal;
    deal.songId = song.id;
    deal.fee = 2500;
    deal.datePitched = Date{1'650'000'000};
    deal.updatedAt = Date{1'650'000'001};
    c.dealList.push_back(deal);
    RoyaltyEntry line;
    line.songId = song.id;
    // A negative fractional amount must come back unchanged.
    line.amount = -3.5;
    line.units = 12;
    line.periodStart = Date{1'600'000'000};
    line.periodEnd = Date{1'610'000'000};
    c.royaltyList.push_back(line);
    FileLink file;
    file.songId = song.id;
    file.path = QStringLiteral("/music/a b.wav");
    file.addedAt = Date{1'600'000'000};
    c.fileList.push_back(file);
    return c;
}

void expectSameRecords(const CatalogReader& a, const CatalogReader& b) {
    // Each of the eight lists is compared, so a record lost or changed in any kind fails.
    EXPECT_EQ(byId(a.songs()), byId(b.songs()));
    EXPECT_EQ(byId(a.credits()), byId(b.credits()));
    EXPECT_EQ(byId(a.releases()), byId(b.releases()));
    EXPECT_EQ(byId(a.tracks()), byId(b.tracks()));
    EXPECT_EQ(byId(a.samples()), byId(b.samples()));
    EXPECT_EQ(byId(a.syncDeals()), byId(b.syncDeals()));
    EXPECT_EQ(byId(a.royalties()), byId(b.royalties()));
    EXPECT_EQ(byId(a.files()), byId(b.files()));
}

// dump() writes compact JSON, which the importer reads as bytes.
QByteArray document(const ordered_json& doc) { return QByteArray::fromStdString(doc.dump()); }

ordered_json header() {
    // These are the three top-level members every test document starts from.
    return {{"format", "Vorlix Cadenzo Catalog"}, {"formatVersion", 1}, {"exportedAt", "2025-03-14T10:00:00Z"}};
}

TEST(ISODate, WholeSecondsInUTC) {
    EXPECT_EQ(ISODate::format(Date{0}), "1970-01-01T00:00:00Z");
    // Fractions of a second are dropped: 1'741'946'400.999 gives 10:00:00.
    EXPECT_EQ(ISODate::format(Date{1'741'946'400.999}), "2025-03-14T10:00:00Z");
    // Negative times round down to the earlier second rather than toward zero, so -0.5 gives
    // 23:59:59 on the previous day.
    EXPECT_EQ(ISODate::format(Date{-0.5}), "1969-12-31T23:59:59Z");
    // A time of 1e15 seconds cannot be formatted, so no value is returned.
    EXPECT_FALSE(ISODate::format(Date{1e15}));
    EXPECT_EQ(ISODate::parse("2025-03-14T10:00:00Z")->secondsSince1970, 1'741'946'400);
    // The +02:30 offset is subtracted: 12:30 local time is 10:00 UTC, the same instant as above.
    EXPECT_EQ(ISODate::parse("2025-03-14T12:30:00+02:30")->secondsSince1970, 1'741'946'400);
    // An impossible day, a date without a time, a time without a zone, hour 24 and an empty string
    // are all refused.
    for (const char* bad : {"2025-02-30T00:00:00Z", "2025-03-14", "2025-03-14T10:00:00", "2025-03-14T24:00:00Z", ""})
        EXPECT_FALSE(ISODate::parse(QString::fromLatin1(bad))) << bad;
}

TEST(CatalogJSONExport, EmptyCatalogueHasEveryMember) {
    const QByteArray json = Exporter::catalogJSON(ListCatalog(), Date{1'741'946'400});
    // keys_unsorted shows the members in the order written, and map(length) counts each of the
    // eight lists.
    const auto result = exchangetest::runTool(
        QStringLiteral("jq"),
        {"-c",
         "[keys_unsorted, .format, .formatVersion, .exportedAt, ([.songs, .credits, .releases, .tracks, "
         ".samples, .syncDeals, .royalties, .files] | map(length))]"},
        json);
    ASSERT_TRUE(result.ok) << result.err.toStdString();
    // The members come out in alphabetical order, and every list is present even when empty.
    EXPECT_EQ(result.out.trimmed(),
              "[[\"credits\",\"exportedAt\",\"files\",\"format\",\"formatVersion\",\"releases\",\"royalties\","
              "\"samples\",\"songs\",\"syncDeals\",\"tracks\"],\"Vorlix Cadenzo Catalog\",1,"
              "\"2025-03-14T10:00:00Z\",[0,0,0,0,0,0,0,0]]");
}

TEST(CatalogJSONExport, IndependentReadersSeeSortedKeysAndWholeSecondUTCDates) {
    ListCatalog catalog = sampleCatalog();
    // The 0.75 s fraction must be dropped: the time is written as 1'700'000'100, that is
    // 2023-11-14T22:15:00Z.
    catalog.songList[0].updatedAt = Date{1'700'000'100.75};
    const QByteArray json = Exporter::catalogJSON(catalog, Date{1'741'946'400.5});

    // Python: every object's keys in ascending order, and the values as written.
    const auto python = exchangetest::runTool(
        exchangetest::python(),
        {"-c",
         "import json,sys\n"
         "bad=[]\n"
         "def hook(pairs):\n"
         "    keys=[k for k,_ in pairs]\n"
         "    if keys!=sorted(keys): bad.append(keys)\n"
         "    return dict(pairs)\n"
         "doc=json.loads(sys.stdin.buffer.read().decode('utf-8'), object_pairs_hook=hook)\n"
         "s=doc['songs'][0]\n"
         "print(json.dumps([bad, s['title'], s['bpm'], s['updatedAt'], s['altTitles'], 'dateCreated' in s, "
         "doc['exportedAt'], doc['royalties'][0]['amount']], ensure_ascii=False))"},
        json);
    ASSERT_TRUE(python.ok) << python.err.toStdString();
    // dateCreated was never set, so it is left out of the song rather than written as null.
    EXPECT_EQ(QString::fromUtf8(python.out).trimmed(),
              QStringLiteral("[[], \"Nuit Blanche — “Éte” 夜\", 92.5, \"2023-11-14T22:15:00Z\", [\"A\", \"B\"], "
                             "false, \"2025-03-14T10:00:00Z\", -3.5]"));

    // jq: the keys were already sorted, and every date is a whole-second UTC date-time.
    const auto sorted = exchangetest::runTool(QStringLiteral("jq"), {"-c", "-S", "."}, json);
    const auto asIs = exchangetest::runTool(QStringLiteral("jq"), {"-c", "."}, json);
    ASSERT_TRUE(sorted.ok && asIs.ok);
    // jq's -S sorting changes nothing, so the exporter already wrote every object's keys in order.
    EXPECT_EQ(sorted.out, asIs.out);
    // At least nine date strings must match, and every one must be a whole-second UTC time ending
    // in Z.
    const auto dates = exchangetest::runTool(
        QStringLiteral("jq"),
        {"[.. | strings | select(test(\"^[0-9]{4}-[0-9]{2}-[0-9]{2}T\"))] | "
         "(length > 8) and all(test(\"^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z$\"))"},
        json);
    EXPECT_EQ(dates.out.trimmed(), "true");
}

TEST(CatalogJSONExport, ANumberThatIsNotFiniteFailsNamingTheSong) {
    ListCatalog catalog = sampleCatalog();
    // NaN cannot be written as a JSON number, so the export must throw.
    catalog.songList[0].lufs = std::nan("");
    try {
        Exporter::catalogJSON(catalog);
        // FAIL() ends the test here when no error was thrown.
        FAIL() << "exported";
    } catch (const AppError& error) {
        EXPECT_TRUE(error.text().contains(QStringLiteral("Nuit Blanche"))) << error.text().toStdString();
        EXPECT_TRUE(error.text().contains(QStringLiteral("lufs"))) << error.text().toStdString();
    }
}

TEST(CatalogJSONImport, RecordsWithoutIdsStayApartAndWrongListsCountAsEmpty) {
    ordered_json doc = header();
    // A null id is treated like a missing one, so both songs get ids of their own.
    doc["songs"] = ordered_json::array({{{"title", "One"}}, {{"title", "Two"}, {"id", nullptr}}});
    doc["credits"] = ordered_json::object();
    doc["releases"] = "text";
    // A list given as an object or a string yields no records, and neither element of this tracks
    // array yields a track.
    doc["tracks"] = ordered_json::array({1, ordered_json::object()});
    // An unknown top-level member is ignored, whatever its name.
    doc["unknown \"); DROP TABLE songs; --"] = 1;
    const Importer::CatalogPlan plan = Importer::planCatalogJSON(document(doc), ListCatalog());
    EXPECT_EQ(plan.songCount, 2);
    ASSERT_EQ(plan.bundle.songs.size(), 2u);
    EXPECT_NE(plan.bundle.songs[0].id, plan.bundle.songs[1].id);
    EXPECT_EQ(plan.bundle.songs[1].title, "Two");
    // A song read without a version gets "Original Mix", and dateReleased stays unset.
    EXPECT_EQ(plan.bundle.songs[1].version, "Original Mix");
    EXPECT_FALSE(plan.bundle.songs[1].dateReleased);
    EXPECT_TRUE(plan.bundle.credits.empty() && plan.bundle.releases.empty() && plan.bundle.tracks.empty());
}

TEST(CatalogJSONImport, AnOlderDocumentKeepsNewerFieldsOfStoredRecords) {
    const ListCatalog catalog = sampleCatalog();
    // The stored song as an older version wrote it: no loudness or fingerprint members.
    ordered_json song = RecordJson::encode(catalog.songList[0], ISODate::coding());
    for (const char* newer : {"lufs", "truePeak", "loudnessRange", "samplePeak", "audioSHA", "audioCheckedAt"})
        song.erase(newer);
    song["title"] = "Retitled";
    ordered_json fresh = song;
    // With a new id this record matches no stored song, so it starts from defaults.
    fresh["id"] = "SONG-NEW";
    ordered_json doc = header();
    doc["songs"] = ordered_json::array({song, fresh});
    const Importer::CatalogPlan plan = Importer::planCatalogJSON(document(doc), catalog);
    ASSERT_EQ(plan.bundle.songs.size(), 2u);
    const Song& kept = plan.bundle.songs[0];
    EXPECT_EQ(kept.title, "Retitled");
    // The record matching SONG-1 keeps the stored values of the members the document left out.
    EXPECT_EQ(kept.lufs, -9.25);
    EXPECT_EQ(kept.audioSHA, "ab12");
    ASSERT_TRUE(kept.audioCheckedAt);
    EXPECT_EQ(kept.audioCheckedAt->secondsSince1970, 1'710'000'000);
    const Song& added = plan.bundle.songs[1];
    EXPECT_EQ(added.lufs, 0);
    EXPECT_EQ(added.audioSHA, "");
    EXPECT_FALSE(added.audioCheckedAt);
}

TEST(CatalogJSONImport, FormatAndVersionAreNotCompared) {
    ordered_json doc = header();
    doc["format"] = "Something else";
    doc["formatVersion"] = 7;
    // The header's format and version are not checked, and with no songs the plan counts 0.
    EXPECT_EQ(Importer::planCatalogJSON(document(doc), ListCatalog()).songCount, 0);
}

class CatalogJSONStore : public StoreTest {
protected:
    // The database's bytes and the backups, which a refused import must leave alone.
    QByteArray databaseState() const {
        // The hash covers the database file, its write-ahead log when present, and the backup file
        // names. A missing file adds nothing.
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const char* suffix : {"", "-wal"}) {
            QFile file(folder + QStringLiteral("/Cadenzo.sqlite") + QLatin1String(suffix));
            if (file.open(QIODevice::ReadOnly)) hash.addData(file.readAll());
        }
        // The backup names are joined with '|' so that any added or removed backup changes the
        // hash.
        hash.addData(QDir(folder + QStringLiteral("/Backups")).entryList(QDir::Files).join(u'|').toUtf8());
        return hash.result();
    }
};

TEST(CatalogJSONImport, ANumberOutOfRangeIsNamedByItsMember) {
    // A 1 followed by 400 zeros is larger than any double can hold.
    const QByteArray huge = "1" + QByteArray(400, '0');
    const std::pair<QByteArray, QString> cases[] = {
        {R"({"format": "Vorlix Cadenzo Catalog", "formatVersion": 1, "exportedAt": "2025-03-14T10:00:00Z",
            "songs": [{"title": "Fine"}, {"title": "Fast", "bpm": 1e999}]})",
         "songs[1].bpm"},
        {R"({"format": "Vorlix Cadenzo Catalog", "formatVersion": 1, "exportedAt": "2025-03-14T10:00:00Z",
            "credits": [], "songs": [{"altTitles": ["a", )" +
             huge + "]}]}",
         "songs[0].altTitles[1]"},
        {R"({"format": "x", "formatVersion": -)" + huge + "}", "formatVersion"},
    };
    for (const auto& [data, member] : cases) {
        try {
            Importer::planCatalogJSON(data, ListCatalog{});
            ADD_FAILURE() << member.toStdString() << ": read";
        } catch (const AppError& error) {
            EXPECT_EQ(error.text(),
                      "The catalog file can't be imported: the number at “" + member + "” is out of range.");
        }
    }
}

// Every number of a record is held to what its field can mean: a tempo of 1e300 or an amount
// of 1e308 refuses the document, naming the member and the range; the limits themselves and
// ordinary values pass. Integer fields still refuse fractions as unreadable.
TEST(CatalogJSONImport, NumbersBeyondWhatTheirFieldMeansAreRefused) {
    const struct {
        const char* list;
        const char* field;
        ordered_json value;
        const char* range;  // nullptr: imported
    } cases[] = {
        {"songs", "bpm", 1e300, "0 to 1000"},
        {"songs", "bpm", -5, "0 to 1000"},
        {"songs", "bpm", 1000, nullptr},
        {"songs", "bpm", 92.5, nullptr},
        {"songs", "duration", 1e300, "0 to 10000000"},
        {"songs", "duration", -1, "0 to 10000000"},
        {"songs", "duration", 215.25, nullptr},
        {"songs", "energy", 11, "0 to 10"},
        {"songs", "energy", 0, nullptr},
        {"songs", "rating", 6, "0 to 5"},
        {"songs", "rating", -1, "0 to 5"},
        {"songs", "rating", std::numeric_limits<std::uint64_t>::max(), "0 to 5"},
        {"songs", "rating", 5, nullptr},
        {"songs", "lufs", -1e300, "-1000 to 1000"},
        {"songs", "truePeak", 1e4, "-1000 to 1000"},
        {"songs", "lufs", -14.2, nullptr},
        {"songs", "samplePeak", -99, nullptr},
        {"credits", "split", 1e300, "-1000000 to 1000000"},
        {"credits", "split", 33.33, nullptr},
        {"samples", "fee", 1e13, "-1000000000000 to 1000000000000"},
        {"samples", "royaltyShare", -2e6, "-1000000 to 1000000"},
        {"syncDeals", "fee", 1e308, "-1000000000000 to 1000000000000"},
        {"syncDeals", "fee", 1e12, nullptr},
        {"royalties", "amount", 1e308, "-1000000000000 to 1000000000000"},
        {"royalties", "amount", -1e308, "-1000000000000 to 1000000000000"},
        {"royalties", "amount", 1000000000000.5, "-1000000000000 to 1000000000000"},
        {"royalties", "amount", 999999999999.99, nullptr},
        {"royalties", "units", -9'000'000'000'000'000'000LL, nullptr},
    };
    // The bad record is always the second element, so the expected member path has index [1].
    for (const auto& c : cases) {
        ordered_json doc = header();
        ordered_json bad = ordered_json::object();
        bad[c.field] = c.value;
        doc[c.list] = ordered_json::array({ordered_json::object(), bad});
        // The name is the list, the member and the value as JSON, for failure messages.
        const std::string name = std::string(c.list) + "." + c.field + " " + c.value.dump();
        try {
            const Importer::CatalogPlan plan = Importer::planCatalogJSON(document(doc), ListCatalog());
            // A null range means the value must import without error.
            EXPECT_FALSE(c.range) << name << ": imported";
        } catch (const AppError& error) {
            // An error for a value that should have imported stops the test with its text.
            ASSERT_TRUE(c.range) << name << ": " << error.text().toStdString();
            EXPECT_EQ(error.text(),
                      QStringLiteral("The catalog file can't be imported: the number at “%1[1].%2” is out "
                                     "of range (%3).")
                          .arg(QLatin1String(c.list), QLatin1String(c.field), QLatin1String(c.range)));
        }
    }
    // A fraction within the range where a whole number belongs is unreadable.
    for (const auto& [list, field, value] : {std::tuple{"songs", "energy", 2.5}, std::tuple{"songs", "rating", 4.5},
                                             std::tuple{"royalties", "units", 12.5}}) {
        ordered_json doc = header();
        // Each document holds one record, so the expected path has index [0].
        doc[list] = ordered_json::array({{{field, value}}});
        try {
            Importer::planCatalogJSON(document(doc), ListCatalog());
            ADD_FAILURE() << field << ": imported";
        } catch (const AppError& error) {
            EXPECT_EQ(error.text(), QStringLiteral("The catalog file can't be imported: the value of “%1[0].%2” can't "
                                                   "be read.")
                                        .arg(QLatin1String(list), QLatin1String(field)));
        }
    }
}

// What a stored record already holds is the catalogue's own: a document that leaves the member
// out replaces the record without being refused for it.
TEST(CatalogJSONImport, AStoredNumberTheDocumentLeavesOutIsKept) {
    ListCatalog catalog = sampleCatalog();
    // The stored tempo is far outside the 0 to 1000 range the importer enforces on documents.
    catalog.songList[0].bpm = 1e300;
    ordered_json doc = header();
    doc["songs"] = ordered_json::array({{{"id", "SONG-1"}, {"title", "Retitled"}}});
    const Importer::CatalogPlan plan = Importer::planCatalogJSON(document(doc), catalog);
    ASSERT_EQ(plan.bundle.songs.size(), 1u);
    EXPECT_EQ(plan.bundle.songs[0].title, "Retitled");
    // The document leaves out bpm, so the stored 1e300 is kept and not checked against the range.
    EXPECT_EQ(plan.bundle.songs[0].bpm, 1e300);
}

TEST_F(CatalogJSONStore, ExportThenImportGivesTheSameCatalogue) {
    const ListCatalog original = sampleCatalog();
    const QByteArray json = Exporter::catalogJSON(original);
    auto store = open();
    // Both imports return 1, and the catalogue has one song.
    EXPECT_EQ(Importer::catalogJSON(json, *store), 1);
    expectSameRecords(*store, original);
    ASSERT_EQ(store->backups().backupList().size(), 1);
    // The import first writes a backup named with the _before-import suffix.
    EXPECT_TRUE(store->backups().backupList().front().endsWith(QStringLiteral("_before-import.sqlite")));

    // Into the catalogue it came from: every record replaced by itself, nothing added.
    EXPECT_EQ(Importer::catalogJSON(Exporter::catalogJSON(*store), *store), 1);
    expectSameRecords(*store, original);
}

TEST_F(CatalogJSONStore, ABrokenDocumentChangesNothingAndSaysWhere) {
    auto store = open();
    Importer::catalogJSON(Exporter::catalogJSON(sampleCatalog()), *store);
    // Removing the backups lets a refused import be caught adding one.
    for (const QString& backup : store->backups().backupList()) QFile::remove(backup);
    const QByteArray before = databaseState();

    ordered_json wrongType = header();
    wrongType["songs"] = ordered_json::array({{{"title", "Fine"}}, {{"title", "Bad"}, {"bpm", "fast"}}});
    ordered_json badDate = header();
    badDate["credits"] = ordered_json::array({{{"id", "X"}}});
    badDate["royalties"] = ordered_json::array({{{"periodEnd", "last March"}}});
    ordered_json noTime = header();
    noTime.erase("exportedAt");
    ordered_json versionText = header();
    versionText["formatVersion"] = "1";
    ordered_json nullTitle = header();
    nullTitle["songs"] = ordered_json::array({{{"id", "SONG-1"}, {"title", nullptr}}});

    const struct {
        const char* name;
        QByteArray data;
        const char* says;
    } cases[] = {
        {"not JSON", "{\n  \"songs\": [\n    {\"title\": }\n", "line 3, column"},
        {"top level is a list", "[]", "not a catalog document"},
        {"wrong type", document(wrongType), "“songs[1].bpm”"},
        {"unreadable date", document(badDate), "“royalties[0].periodEnd”"},
        {"no export time", document(noTime), "“exportedAt”"},
        {"version as text", document(versionText), "“formatVersion”"},
        {"null title", document(nullTitle), "“songs[0].title”"},
    };
    for (const auto& c : cases) {
        try {
            Importer::catalogJSON(c.data, *store);
            ADD_FAILURE() << c.name << ": imported";
        } catch (const AppError& error) {
            EXPECT_TRUE(error.text().contains(QString::fromUtf8(c.says)))
                << c.name << ": " << error.text().toStdString();
        }
        // The state is compared after every case, so each refusal must leave no partial write and
        // no new backup.
        EXPECT_EQ(databaseState(), before) << c.name;
    }
    // The one song imported at the start is still the only song.
    EXPECT_EQ(store->songs().size(), 1u);
}

}  // namespace
