// The copies between a song's catalogue record and a file's tags: the catalogue's tag
// values, "Fill from Catalog", "Copy into Catalog…" and the preset seeded for other songs.
#include "ui/filetags/catalog_copy.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include "audio/reader/core/id3_genres.h"
#include "batch/batch_record.h"
#include "store/catalog_store.h"
#include "store/store_edit.h"
#include "support/app_fixture.h"

namespace {

TagField tag(TagKey key, const QString& value) {
    TagField f;
    f.source = QStringLiteral("ID3v2.3");
    f.key = TagKeys::id3(key);
    f.value = value;
    f.label = TagKeys::label(key);
    f.tagKey = key;
    return f;
}

FileMetadata fileWith(const std::map<TagKey, QString>& tags, double duration = 0) {
    FileMetadata meta(QStringLiteral("/music/Rain master.mp3"), AudioContainer::mp3);
    for (const auto& [key, value] : tags) meta.fields << tag(key, value);
    meta.tech.duration = duration;
    return meta;
}

std::optional<QString> valueOf(const CatalogCopy::TagValues& values, TagKey key) {
    for (const auto& [k, v] : values)
        if (k == key) return v;
    return std::nullopt;
}

Date localDay(int year, int month, int day) { return Date::fromQDateTime(QDate(year, month, day).startOfDay()); }

class CatalogCopyTest : public AppTest {
protected:
    Song add(const std::function<void(Song&)>& change) {
        Song song;
        song.title = QStringLiteral("Rain");
        change(song);
        store().edit([&](StoreEdit& edit) { song = edit.save(song); });
        return song;
    }
    void addWriter(const QString& songId, const QString& name, int position) {
        Credit credit;
        credit.songId = songId;
        credit.name = name;
        credit.sortIndex = position;
        store().save(credit);
    }
};

}  // namespace

TEST_F(CatalogCopyTest, CatalogValuesOfASong) {
    struct TitleCase {
        const char* version;
        const char* title;
    };
    for (const TitleCase& c :
         {TitleCase{"Original Mix", "Rain"}, TitleCase{"Radio Edit", "Rain (Radio Edit)"}, TitleCase{"", "Rain"}}) {
        const Song song = add([&](Song& s) { s.version = QString::fromUtf8(c.version); });
        EXPECT_EQ(valueOf(CatalogCopy::catalogValues(song, store()), TagKey::title), QString::fromUtf8(c.title));
    }

    const Song song = add([](Song& s) {
        s.artist = QStringLiteral("Ann");
        s.featuring = QStringLiteral("Bo");
        s.label = QStringLiteral("Vorlix");
        s.phonogramLine = QStringLiteral("℗ 2025 Vorlix");
        s.dateReleased = localDay(2025, 6, 1);
        s.bpm = 120.5;
        s.musicalKey = QStringLiteral("A minor");
        s.isrc = QStringLiteral("us-abc-25-00001");
        s.upc = QStringLiteral("123");
        s.language = QString();
    });
    addWriter(song.id, QStringLiteral("Ann"), 0);
    addWriter(song.id, QStringLiteral("Bo"), 1);
    Release release;
    release.title = QStringLiteral("Weather EP");
    store().save(release);
    store().addTrack(add([](Song&) {}).id, release.id);  // a track of another song comes first
    store().addTrack(song.id, release.id);

    const CatalogCopy::TagValues values = CatalogCopy::catalogValues(song, store());
    EXPECT_EQ(valueOf(values, TagKey::artist), QStringLiteral("Ann feat. Bo"));
    EXPECT_EQ(valueOf(values, TagKey::composer), QStringLiteral("Ann, Bo"));
    EXPECT_EQ(valueOf(values, TagKey::publisher), QStringLiteral("Vorlix"));         // the label stands in
    EXPECT_EQ(valueOf(values, TagKey::copyright), QStringLiteral("℗ 2025 Vorlix"));  // the ℗ line stands in
    EXPECT_EQ(valueOf(values, TagKey::year), QStringLiteral("2025-06-01"));
    EXPECT_EQ(valueOf(values, TagKey::bpm), QStringLiteral("120.5"));
    EXPECT_EQ(valueOf(values, TagKey::key), QStringLiteral("Am"));
    EXPECT_EQ(valueOf(values, TagKey::isrc), QStringLiteral("USABC2500001"));
    EXPECT_EQ(valueOf(values, TagKey::barcode), QStringLiteral("123"));
    EXPECT_EQ(valueOf(values, TagKey::album), QStringLiteral("Weather EP"));
    EXPECT_EQ(valueOf(values, TagKey::track), QStringLiteral("2"));
    EXPECT_FALSE(valueOf(values, TagKey::language));  // empty texts are left out
    for (TagKey never :
         {TagKey::albumArtist, TagKey::lyricist, TagKey::disc, TagKey::comment, TagKey::grouping, TagKey::encodedBy})
        EXPECT_FALSE(valueOf(values, never));

    const Song plain = add([](Song& s) {
        s.dateCreated = localDay(2024, 3, 9);
        s.bpm = 120;
        s.isrc = QStringLiteral("US-ABC");
    });
    const CatalogCopy::TagValues other = CatalogCopy::catalogValues(plain, store());
    EXPECT_EQ(valueOf(other, TagKey::year), QStringLiteral("2024"));
    EXPECT_EQ(valueOf(other, TagKey::bpm), QStringLiteral("120"));
    EXPECT_FALSE(valueOf(other, TagKey::isrc));      // not a valid code
    EXPECT_FALSE(valueOf(other, TagKey::composer));  // no writers
    EXPECT_FALSE(valueOf(other, TagKey::album));
    EXPECT_FALSE(valueOf(CatalogCopy::catalogValues(add([](Song&) {}), store()), TagKey::year));
}

TEST_F(CatalogCopyTest, FillFromCatalogComparesWithTheShownFile) {
    const Song song = add([](Song& s) {
        s.genre = QStringLiteral("House");
        s.proWorkID = QStringLiteral("W-1");
        s.catalogNumber = QStringLiteral("VRX-9");
    });
    const FileMetadata file =
        fileWith({{TagKey::title, QStringLiteral("Rain")}, {TagKey::genre, QStringLiteral("Techno")}});
    PendingEdits edits;
    edits.fields[TagKey::title] = QStringLiteral("Typed title");  // the catalogue equals the file here
    edits.fields[TagKey::genre] = QStringLiteral("Typed genre");
    edits.fields[TagKey::comment] = QStringLiteral("Typed comment");
    edits.custom[QStringLiteral("PRO WORK ID")] = QStringLiteral("old");
    CatalogCopy::fillFromCatalog(edits, song, store(), file);
    EXPECT_EQ(edits.fields.at(TagKey::title), QStringLiteral("Typed title"));
    EXPECT_EQ(edits.fields.at(TagKey::genre), QStringLiteral("House"));
    EXPECT_EQ(edits.fields.at(TagKey::comment), QStringLiteral("Typed comment"));
    EXPECT_EQ(edits.custom.at(QStringLiteral("PRO WORK ID")), QStringLiteral("W-1"));
    EXPECT_EQ(edits.custom.at(QStringLiteral("CATALOGNUMBER")), QStringLiteral("VRX-9"));

    // The codes are set even when the file holds them already.
    FileMetadata same = file;
    TagField work = tag(TagKey::title, QStringLiteral("W-1"));
    work.tagKey.reset();
    work.key = QStringLiteral("TXXX");
    work.descriptor = QStringLiteral("PRO WORK ID");
    same.fields << work;
    PendingEdits again;
    CatalogCopy::fillFromCatalog(again, song, store(), same);
    EXPECT_EQ(again.custom.at(QStringLiteral("PRO WORK ID")), QStringLiteral("W-1"));
}

TEST_F(CatalogCopyTest, ImportTakesEachTagUnderItsRule) {
    const Song song = add([](Song& s) {
        s.title = QStringLiteral("Old");
        s.duration = 180.2;
    });
    // Nothing differs, and the duration is within half a second.
    EXPECT_TRUE(
        CatalogCopy::importPlan(song, fileWith({{TagKey::title, QStringLiteral("Old")}}, 180.6)).lines.isEmpty());

    CatalogCopy::Import two = CatalogCopy::importPlan(
        song, fileWith({{TagKey::title, QStringLiteral("New")}, {TagKey::genre, QStringLiteral("(13)")}}, 180.6));
    EXPECT_EQ(two.lines, (QStringList{QStringLiteral("• Title: “Old” → “New”"),
                                      QStringLiteral("• Genre: “—” → “") + ID3Genres::name(13) + QStringLiteral("”")}));
    EXPECT_EQ(two.after.genre, ID3Genres::name(13));
    EXPECT_EQ(CatalogCopy::valueCount(int(two.lines.size())), QStringLiteral("2 values"));
    EXPECT_EQ(CatalogCopy::valueCount(1), QStringLiteral("1 value"));

    struct KeyCase {
        const char* stored;
        std::optional<QString> line;
    };
    for (const KeyCase& c : {KeyCase{"A minor", std::nullopt}, KeyCase{"", QStringLiteral("• Key: “” → “A minor”")},
                             KeyCase{"Am", QStringLiteral("• Key: “Am” → “A minor”")}}) {
        Song keyed = song;
        keyed.musicalKey = QString::fromUtf8(c.stored);
        const QStringList lines = CatalogCopy::importPlan(keyed, fileWith({{TagKey::key, QStringLiteral("Am")}})).lines;
        EXPECT_EQ(lines.isEmpty() ? std::nullopt : std::optional<QString>(lines.first()), c.line) << c.stored;
    }

    Song coded = song;
    coded.isrc = QStringLiteral("USABC2500001");
    coded.lyrics = QStringLiteral("Our words");
    CatalogCopy::Import codes =
        CatalogCopy::importPlan(coded, fileWith({{TagKey::isrc, QStringLiteral("USABC2500001")},
                                                 {TagKey::lyrics, QStringLiteral("Other words")},
                                                 {TagKey::barcode, QStringLiteral("not a UPC")},
                                                 {TagKey::bpm, QStringLiteral("128")}},
                                                181.0));
    EXPECT_EQ(
        codes.lines,
        (QStringList{QStringLiteral("• BPM: — → 128"), QStringLiteral("• ISRC: “USABC2500001” → “US-ABC-25-00001”"),
                     QStringLiteral("• UPC: “—” → “not a UPC”"), QStringLiteral("• Duration: 3:00 → 3:01")}));
    EXPECT_EQ(codes.after.isrc, QStringLiteral("US-ABC-25-00001"));
    EXPECT_EQ(codes.after.lyrics, QStringLiteral("Our words"));  // filled lyrics are never replaced
    EXPECT_EQ(codes.after.bpm, 128);

    for (const char* bpm : {"0", "", "fast", "inf", "nan", "-5"})
        EXPECT_TRUE(CatalogCopy::importPlan(
                        song, fileWith({{TagKey::bpm, QString::fromUtf8(bpm)}, {TagKey::title, QStringLiteral("Old")}}))
                        .lines.isEmpty())
            << bpm;
    Song empty = song;
    empty.lyrics.clear();
    EXPECT_EQ(CatalogCopy::importPlan(empty, fileWith({{TagKey::lyrics, QStringLiteral("la\nla")}})).lines,
              QStringList{QStringLiteral("• Lyrics: “—” → “la\nla”")});
}

TEST_F(CatalogCopyTest, ImportRecordsNeverShareAnId) {
    const Song song = add([](Song& s) { s.title.clear(); });
    const Date now{1'780'000'000.25};
    const BatchRecord first = CatalogCopy::importRecord(song, {QStringLiteral("• a")}, now);
    const BatchRecord second = CatalogCopy::importRecord(song, {QStringLiteral("• a")}, now);
    EXPECT_NE(first.id, second.id);
    EXPECT_TRUE(first.id.startsWith(QStringLiteral("import-1780000000250-"))) << first.id.toStdString();
    EXPECT_TRUE(BatchRecords::isValidID(first.id));
    EXPECT_TRUE(BatchRecords::isValidID(QStringLiteral("import-1780000000")));  // older records still load
    EXPECT_EQ(first.name, QStringLiteral("Copy tags into catalog: Untitled"));
    ASSERT_EQ(first.songsBefore.size(), 1u);
    EXPECT_EQ(first.songsBefore.front(), song);
    EXPECT_EQ(first.log, QStringList{QStringLiteral("• a")});
    EXPECT_TRUE(first.createdCreditIDs.isEmpty() && first.filesWritten.isEmpty() && !first.undoneAt);
}

TEST(CatalogCopySeed, APresetOfTheFilesTagsForOtherSongs) {
    FileMetadata file = fileWith({{TagKey::title, QStringLiteral("Rain")},
                                  {TagKey::artist, QStringLiteral("Ann")},
                                  {TagKey::bpm, QStringLiteral("120")}});
    BatchPreset preset = CatalogCopy::seedPreset(file);
    EXPECT_EQ(preset.name, QStringLiteral("Copied from Rain master.mp3"));
    EXPECT_EQ(preset.values, (std::map<QString, QString>{{QStringLiteral("artist"), QStringLiteral("Ann")}}));
    EXPECT_FALSE(preset.toCatalog);
    EXPECT_TRUE(preset.toFiles);
    EXPECT_FALSE(preset.addWriterIfMissing || preset.syncCodes);

    TagField mood = tag(TagKey::title, QString());
    mood.tagKey.reset();
    mood.key = QStringLiteral("TXXX");
    mood.descriptor = QStringLiteral("MOOD");
    file.fields << mood;
    preset = CatalogCopy::seedPreset(file);
    EXPECT_EQ(preset.custom, (std::map<QString, QString>{{QStringLiteral("MOOD"), QString()}}));
}
