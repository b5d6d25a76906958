// Presets in the settings, preview rows and batch records in their JSON form.
#include <gtest/gtest.h>

#include <QSettings>
#include <QVariant>
#include <algorithm>
#include <nlohmann/json.hpp>

#include "batch/batch_preset.h"
#include "batch/batch_record.h"
#include "batch/batch_row.h"

namespace {

class BatchPresetsTest : public ::testing::Test {
protected:
    // Clearing the default QSettings before every test makes "nothing stored" the starting state,
    // so seeds and blobs planted by one test never reach the next.
    void SetUp() override { QSettings().clear(); }
    // Writes a raw value under the presets key without going through BatchPresets::save, so tests
    // can plant malformed blobs or values of the wrong type.
    static void store(const QVariant& value) { QSettings().setValue(BatchPresets::key(), value); }
    // Checks the two seed presets: index 0 uses 2025 and index 1 uses 2026 in its name, year, ©
    // and ℗ lines; both write to catalogue and files, neither adds writers nor syncs codes, and no
    // custom tags are set.
    static void expectSeeds(const QList<BatchPreset>& presets) {
        ASSERT_EQ(presets.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const QString year = QString::number(2025 + i);
            const BatchPreset& p = presets[i];
            EXPECT_EQ(p.name, "My " + year + " songs");
            EXPECT_TRUE(p.toCatalog && p.toFiles);
            EXPECT_FALSE(p.addWriterIfMissing || p.syncCodes);
            EXPECT_TRUE(p.custom.empty());
            // Exactly six values are set, so asking for album, which is not among them, must give
            // an empty string.
            EXPECT_EQ(p.values.size(), 6u);
            EXPECT_EQ(p.value(BatchField::artist), BatchFields::exampleArtist());
            EXPECT_EQ(p.value(BatchField::composer), "Ardenholt");
            EXPECT_EQ(p.value(BatchField::label), "Tamsel Records");
            EXPECT_EQ(p.value(BatchField::copyright), "© " + year + " Ardenholt");
            EXPECT_EQ(p.value(BatchField::phonogram), "℗ " + year + " Tamsel Records");
            EXPECT_EQ(p.value(BatchField::year), year);
            EXPECT_EQ(p.value(BatchField::album), "");
        }
    }
};

// Seeds are built anew on every load, with ids that differ within one list and between loads.
TEST_F(BatchPresetsTest, NothingStoredGivesFreshSeedsEachTime) {
    const auto first = BatchPresets::load();
    expectSeeds(first);
    const auto second = BatchPresets::load();
    EXPECT_NE(first[0].id, second[0].id);
    EXPECT_NE(first[0].id, first[1].id);
    // Falling back to the seeds writes nothing, so the key stays absent until save is called.
    EXPECT_FALSE(QSettings().contains(BatchPresets::key()));  // nothing written back
}

TEST_F(BatchPresetsTest, SavedListsComeBackInOrderEvenWhenEmpty) {
    // Members in aggregate order: id, name, values, custom, then toCatalog, toFiles,
    // addWriterIfMissing and syncCodes, the same order the encoding test below expects.
    BatchPreset custom{"ID-1", "Mine", {{"album", "{release}"}}, {{"MOOD", "calm"}}, false, true, true, true};
    BatchPresets::save({custom, BatchPresets::seeds()[1]});
    const auto loaded = BatchPresets::load();
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_EQ(loaded[0], custom);
    EXPECT_EQ(loaded[1].name, "My 2026 songs");

    // A saved empty list loads as empty and not as seeds: only a missing or unreadable value falls
    // back to them.
    BatchPresets::save({});
    EXPECT_TRUE(BatchPresets::load().isEmpty());
}

// isSeed compares every member except the id, so a seed with a new id still counts while any
// changed value, name or switch does not.
TEST_F(BatchPresetsTest, SeedsAreKnownUntilChanged) {
    for (BatchPreset seed : BatchPresets::seeds()) {
        EXPECT_TRUE(BatchPresets::isSeed(seed)) << seed.name.toStdString();
        seed.id = "ANOTHER-ID";
        EXPECT_TRUE(BatchPresets::isSeed(seed)) << "any id";
        seed.values["genre"] = "Ambient";
        EXPECT_FALSE(BatchPresets::isSeed(seed)) << "a value changed";
    }
    BatchPreset renamed = BatchPresets::seeds()[0];
    renamed.name = "Mine";
    EXPECT_FALSE(BatchPresets::isSeed(renamed));
    BatchPreset switched = BatchPresets::seeds()[1];
    switched.toFiles = false;
    EXPECT_FALSE(BatchPresets::isSeed(switched));
}

// The blob has no whitespace, keeps members in declaration order and writes values and custom as
// objects even when they are empty.
TEST_F(BatchPresetsTest, BlobIsCompactWithMembersInOrder) {
    BatchPreset p{"X", "N", {}, {}, true, false, false, true};
    EXPECT_EQ(BatchPresets::encode({p}),
              R"([{"id":"X","name":"N","values":{},"custom":{},"toCatalog":true,"toFiles":false,)"
              R"("addWriterIfMissing":false,"syncCodes":true}])");
}

// Each blob fails as a whole: a member missing from one preset, a value of the wrong type, an
// object instead of an array, text that is not JSON or empty input all give the seeds and never a
// partial list.
TEST_F(BatchPresetsTest, UnreadableBlobsGiveTheSeeds) {
    const char* blobs[] = {
        // one preset lacks syncCodes: the whole list is unreadable
        R"([{"id":"A","name":"a","values":{},"custom":{},"toCatalog":true,"toFiles":true,"addWriterIfMissing":false,"syncCodes":false},
            {"id":"B","name":"b","values":{},"custom":{},"toCatalog":true,"toFiles":true,"addWriterIfMissing":false}])",
        R"([{"id":"A","name":"a","values":{"artist":1},"custom":{},"toCatalog":true,"toFiles":true,"addWriterIfMissing":false,"syncCodes":false}])",
        R"([{"id":"A","name":"a","values":{},"custom":{},"toCatalog":1,"toFiles":true,"addWriterIfMissing":false,"syncCodes":false}])",
        R"({"id":"A"})",
        "not json at all",
        "",
    };
    for (const char* blob : blobs) {
        store(QByteArray(blob));
        expectSeeds(BatchPresets::load());
    }
    // A QVariant holding a string list is not a byte blob and also falls back to the seeds.
    store(QStringList{"a", "b"});  // not a blob
    expectSeeds(BatchPresets::load());
}

// Reading is lenient the other way: members it does not know, such as "extra", are ignored, and
// members may come in any order.
TEST_F(BatchPresetsTest, OtherMembersAndAnyOrderAreRead) {
    store(QByteArray(R"([ {"syncCodes":false, "extra":[1], "custom":{"K":"v"}, "values":{"genre":"House"},
        "name":"x", "id":"I", "toFiles":false, "toCatalog":true, "addWriterIfMissing":true} ])"));
    const auto presets = BatchPresets::load();
    ASSERT_EQ(presets.size(), 1);
    EXPECT_EQ(presets[0].value(BatchField::genre), "House");
    EXPECT_EQ(presets[0].custom.at("K"), "v");
    EXPECT_TRUE(presets[0].addWriterIfMissing);
}

// A file note alone is information only and is no change, while a writer credit or a single tag
// line is one.
TEST(BatchRows, WhatCountsAsAChange) {
    BatchRow note;
    note.fileNote = "No master audio linked";
    EXPECT_FALSE(note.hasChanges());
    BatchRow writer;
    writer.addWriter = "Ardenholt";
    EXPECT_TRUE(writer.hasChanges());
    BatchRow tags;
    tags.tags.append({"Artist", "a", "b"});
    EXPECT_TRUE(tags.hasChanges());
}

// The title holds curly quotes and a newline to test escaping; every date is a whole second, so
// the record survives an encode and decode unchanged.
BatchRecord sampleRecord() {
    Song song;
    song.title = "Song “1”\n";
    song.addedAt = Date{1'700'000'000};
    song.updatedAt = Date{1'700'000'100};
    song.dateReleased = Date{1'600'000'000};
    // Positional order: id, name, date, songsBefore, createdCreditIDs, filesWritten, log,
    // undoneAt.
    return {"batch-1700000000-0A1B2C", "My “batch”",           Date{1'772'373'909}, {song}, {"C1"},
            {"/m/a.mp3", "/m/b.flac"}, {"line 1", "✓ line 2"}, std::nullopt};
}

TEST(BatchRecords, PrettyJsonInFieldOrderAndBack) {
    const BatchRecord record = sampleRecord();
    const QByteArray json = BatchRecords::encode(record);
    // Exactly the library's own pretty form, members in field order.
    const auto parsed = nlohmann::ordered_json::parse(json.toStdString());
    // Dumping the parsed text again with two-space indent must give back the same bytes, which
    // ties encode to nlohmann's pretty form.
    EXPECT_EQ(parsed.dump(2), json.toStdString());
    std::vector<std::string> keys;
    for (const auto& [key, value] : parsed.items()) keys.push_back(key);
    // With undoneAt unset and songsAfter, tagsWritten and undoLeft empty, none of those members is
    // written.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "date", "songsBefore", "createdCreditIDs", "filesWritten",
                                              "log"}));
    // Dates are written as UTC text to the whole second with a Z suffix.
    EXPECT_EQ(parsed["date"], "2026-03-01T14:05:09Z");
    EXPECT_EQ(parsed["songsBefore"][0]["dateReleased"], "2020-09-13T12:26:40Z");
    EXPECT_EQ(BatchRecords::decode(json), record);

    BatchRecord undone = record;
    undone.undoneAt = Date{1'772'373'999};
    // A record with an undo time and no songs still decodes to an equal record, so undoneAt is
    // kept in the text.
    undone.songsBefore.clear();
    const QByteArray undoneJson = BatchRecords::encode(undone);
    EXPECT_EQ(nlohmann::ordered_json::parse(undoneJson.toStdString()).dump(2), undoneJson.toStdString());
    EXPECT_EQ(BatchRecords::decode(undoneJson), undone);

    // What the batch wrote, and what an undo left, follow the log when there are any.
    BatchRecord left = record;
    // songsAfter holds as many songs as songsBefore; the uneven case further down is refused.
    left.songsAfter = left.songsBefore;
    left.songsAfter[0].artist = "After";
    left.tagsWritten = {{"20260301-140509-000-0A1B2C3D", "ab12"}, {"20260301-140510-000-0A1B2C3D", "cd34"}};
    left.undoLeft = BatchUndoLeft{{"S1"}, {}, {"20260301-140510-000-0A1B2C3D"}};
    const QByteArray leftJson = BatchRecords::encode(left);
    const auto leftParsed = nlohmann::ordered_json::parse(leftJson.toStdString());
    EXPECT_EQ(leftParsed.dump(2), leftJson.toStdString());
    EXPECT_EQ(leftParsed["songsAfter"][0]["artist"], "After");
    EXPECT_EQ(BatchRecords::decode(leftJson), left);
    auto unevenAfter = leftParsed;
    // Appending a second song to songsAfter while songsBefore holds one makes the lengths differ,
    // and decode then returns nothing.
    unevenAfter["songsAfter"].push_back(unevenAfter["songsAfter"][0]);
    EXPECT_FALSE(BatchRecords::decode(QByteArray::fromStdString(unevenAfter.dump())));

    // The files an undo left are written only when there are any, as earlier versions read them.
    EXPECT_FALSE(leftParsed["undoLeft"].contains("files"));
    // With a file listed, undoLeft gains a "files" array that decodes back to the same paths.
    left.undoLeft->files = {"/music/a.mp3"};
    const QByteArray filesJson = BatchRecords::encode(left);
    const auto filesParsed = nlohmann::ordered_json::parse(filesJson.toStdString());
    EXPECT_EQ(filesParsed.dump(2), filesJson.toStdString());
    EXPECT_EQ(filesParsed["undoLeft"]["files"][0], "/music/a.mp3");
    EXPECT_EQ(BatchRecords::decode(filesJson), left);
    auto filesNotTexts = filesParsed;
    // A number where the list of paths belongs fails decoding instead of reading as an empty list.
    filesNotTexts["undoLeft"]["files"] = 3;
    EXPECT_FALSE(BatchRecords::decode(QByteArray::fromStdString(filesNotTexts.dump())));
}

// An undo puts the texts of the songs read back into the catalogue, where they outlive the
// record: a text repeated song after song is one block, whichever list it is read from.
TEST(BatchRecords, SongsReadShareTheirRepeatedTexts) {
    // Three songs go into each list with equal genre and key texts; only the genre differs between
    // the two lists.
    BatchRecord record = sampleRecord();
    record.songsBefore.clear();
    for (const char* title : {"One", "Two", "Three"}) {
        Song song;
        song.title = title;
        song.addedAt = song.updatedAt = Date{1'700'000'000};  // whole seconds, as the record keeps them
        song.genre = "Tech House";
        song.musicalKey = "A minor";
        record.songsBefore.push_back(song);
        song.genre = "Memory Genre";
        record.songsAfter.push_back(song);
    }
    // decode must give each repeated genre and key one shared block per list, checked below
    // through sharesWith.
    const std::optional<BatchRecord> read = BatchRecords::decode(BatchRecords::encode(record));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, record);
    for (const std::vector<Song>* songs : {&read->songsBefore, &read->songsAfter}) {
        const Song& first = songs->front();
        for (const Song& song : *songs) {
            EXPECT_TRUE(song.genre.sharesWith(first.genre)) << song.title.toStdString();
            EXPECT_TRUE(song.musicalKey.sharesWith(first.musicalKey)) << song.title.toStdString();
        }
    }
    // Titles differ from song to song, so they must not share: sharing follows equal text, not
    // position.
    EXPECT_FALSE(read->songsBefore[1].title.sharesWith(read->songsBefore[0].title));
}

// decode accepts only the shape encode writes; each variant below breaks a single rule and must
// fail, except the explicit null.
TEST(BatchRecords, StrictReading) {
    auto json = nlohmann::ordered_json::parse(BatchRecords::encode(sampleRecord()).toStdString());
    const auto decodes = [](const nlohmann::ordered_json& j) {
        return BatchRecords::decode(QByteArray::fromStdString(j.dump())).has_value();
    };
    EXPECT_TRUE(decodes(json));
    auto nullUndone = json;
    // undoneAt may be an explicit null as well as absent.
    nullUndone["undoneAt"] = nullptr;
    EXPECT_TRUE(decodes(nullUndone));

    auto noCredits = json;
    noCredits.erase("createdCreditIDs");
    EXPECT_FALSE(decodes(noCredits));
    auto fraction = json;
    // Fractional seconds are refused, not rounded.
    fraction["date"] = "2026-03-01T14:05:09.5Z";
    EXPECT_FALSE(decodes(fraction));
    auto offset = json;
    // An offset other than Z is refused, not converted.
    offset["date"] = "2026-03-01T14:05:09+01:00";
    EXPECT_FALSE(decodes(offset));
    auto songDate = json;
    // Song dates must be text too; a number of seconds is refused.
    songDate["songsBefore"][0]["addedAt"] = 1700000000;
    EXPECT_FALSE(decodes(songDate));
    auto badLog = json;
    badLog["log"] = nlohmann::ordered_json::array({1});
    EXPECT_FALSE(decodes(badLog));
    // The top level must be an object; an array fails at once.
    EXPECT_FALSE(BatchRecords::decode("[]").has_value());

    // The lists of songs are read as the text is read: only arrays of songs are songs.
    auto noSongs = json;
    noSongs.erase("songsBefore");
    EXPECT_FALSE(decodes(noSongs));
    auto songsInAnObject = json;
    // An object keyed by name is not a list, even when its values are songs.
    songsInAnObject["songsBefore"] = {{"first", json["songsBefore"][0]}};
    EXPECT_FALSE(decodes(songsInAnObject));
    auto notASong = json;
    notASong["songsBefore"].push_back(3);
    EXPECT_FALSE(decodes(notASong));
    auto listInAList = json;
    // A song list nested inside the list is not taken as one more song.
    listInAList["songsBefore"].push_back(nlohmann::ordered_json::array({json["songsBefore"][0]}));
    EXPECT_FALSE(decodes(listInAList));
    auto afterInAnObject = json;
    afterInAnObject["songsAfter"] = {{"first", json["songsBefore"][0]}};
    EXPECT_FALSE(decodes(afterInAnObject));
    // A member of that name elsewhere is no list of the record's.
    auto nested = json;
    // Here name becomes an object holding a songsBefore array, which must neither decode as a name
    // nor be read as the record's list.
    nested["name"] = {{"songsBefore", nlohmann::ordered_json::array({json["songsBefore"][0]})}};
    EXPECT_FALSE(decodes(nested));
}

// Reading a record tells how far it got, from the start to the end of its text.
TEST(BatchRecords, ReadingReportsItsShare) {
    BatchRecord record = sampleRecord();
    const Song song = record.songsBefore.front();
    record.songsBefore.clear();
    // Five hundred songs in each list make the text long enough for many progress reports.
    for (int i = 0; i < 500; ++i) {
        Song copy = song;
        copy.title = QString("Song %1").arg(i);
        record.songsBefore.push_back(copy);
        record.songsAfter.push_back(copy);
    }
    std::vector<double> shares;
    const auto read =
        BatchRecords::decode(BatchRecords::encode(record), [&](double share) { shares.push_back(share); });
    ASSERT_TRUE(read);
    EXPECT_EQ(read->songsBefore, record.songsBefore);
    EXPECT_EQ(read->songsAfter, record.songsAfter);
    // Between 100 and 300 reports for 1000 songs: progress is neither sent song by song nor only
    // once at the end.
    ASSERT_GE(shares.size(), 100u);
    EXPECT_LE(shares.size(), 300u);
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    // The first report comes early, above 0 and below 5%, the shares never go down, and the last
    // one is exactly 1.0.
    EXPECT_GT(shares.front(), 0.0);
    EXPECT_LT(shares.front(), 0.05);
    EXPECT_EQ(shares.back(), 1.0);
}

TEST(BatchRecords, IdForms) {
    // makeBatchID uses the whole seconds of the date, so the .9 fraction is dropped before the
    // suffix is added.
    const auto id = BatchRecords::makeBatchID(Date{1'700'000'000.9});
    EXPECT_TRUE(id.startsWith("batch-1700000000-")) << id.toStdString();
    EXPECT_TRUE(BatchRecords::isValidID(id));
    for (const char* good : {"batch-0-ABCDEF", "fix-1700000000", "import-12"})
        EXPECT_TRUE(BatchRecords::isValidID(good));
    // A batch id needs six uppercase characters after its seconds, and fix and import ids need
    // digits only; other prefixes, path parts and a .json ending are refused, so a valid id can be
    // used as a file name.
    for (const char* bad : {"", "batch-1-abcdef", "batch-1-ABCDE", "batch--ABCDEF", "../batch-1-ABCDEF",
                            "batch-1-ABCDEF/x", "fix-", "fix-1a", "other-1", "batch-1-ABCDEF.json"})
        EXPECT_FALSE(BatchRecords::isValidID(bad)) << bad;
}

}  // namespace
