// The table of which song field meets which tag: each crossing's rule, and the round trip of
// every two-way row through a written master of each format.
#include "tagsync/song_tags.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <functional>
#include <memory>

#include "audio/reader/core/id3_genres.h"
#include "audio/reader/tag_reader.h"
#include "audio/writer/tag_backup_store.h"
#include "audio/writer/writer_fixtures.h"
#include "store/catalog_store.h"
#include "store/store_edit.h"
#include "support/temp_env.h"
#include "tagsync/master_files.h"

namespace {

// An ID3v2.3 field for `key`, with the frame key and label that TagKeys gives it, as a read master
// carries it.
TagField tag(TagKey key, const QString& value) {
    TagField f;
    f.source = QStringLiteral("ID3v2.3");
    f.key = TagKeys::id3(key);
    f.value = value;
    f.label = TagKeys::label(key);
    f.tagKey = key;
    return f;
}

// Metadata for one mp3 holding just these tags; the duration is 0 unless given.
FileMetadata fileWith(const std::map<TagKey, QString>& tags, double duration = 0) {
    FileMetadata meta(QStringLiteral("/music/Rain master.mp3"), AudioContainer::mp3);
    for (const auto& [key, value] : tags) meta.fields << tag(key, value);
    meta.tech.duration = duration;
    return meta;
}

// The value fill gave for `key`, or none when that key was left out; the first match wins.
std::optional<QString> valueOf(const SongTags::TagValues& values, TagKey key) {
    for (const auto& [k, v] : values)
        if (k == key) return v;
    return std::nullopt;
}

// Local midnight of the given day, as a Date.
Date localDay(int year, int month, int day) { return Date::fromQDateTime(QDate(year, month, day).startOfDay()); }

// Each test gets a fresh folder and catalogue store, so songs added by one test never appear in
// another.
class SongTagsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = testsupport::makeTempDir(QStringLiteral("songtags"));
        store_ = std::make_unique<CatalogStore>(folder_, QStringLiteral("Cadenzo.sqlite"), CatalogStore::HealthRules{});
    }

    CatalogStore& store() { return *store_; }
    const QString& folder() const { return folder_; }

    // Saves a song titled "Rain", altered by `change`, and returns the song as the store saved it,
    // so its id is set.
    Song add(const std::function<void(Song&)>& change) {
        Song song;
        song.title = QStringLiteral("Rain");
        change(song);
        store().edit([&](StoreEdit& edit) { song = edit.save(song); });
        return song;
    }
    // Stores a writer credit for the song; sortIndex sets where the name falls in the composer
    // tag.
    void addWriter(const QString& songId, const QString& name, int position) {
        Credit credit;
        credit.songId = songId;
        credit.name = name;
        credit.sortIndex = position;
        store().save(credit);
    }

private:
    QString folder_;
    std::unique_ptr<CatalogStore> store_;
};

}  // namespace

TEST_F(SongTagsTest, FillTakesTheCatalogueValueOfEachTag) {
    struct TitleCase {
        const char* version;
        const char* title;
    };
    // The version goes into the title tag in brackets, except when it is empty or "Original Mix":
    // "Radio Edit" gives "Rain (Radio Edit)".
    for (const TitleCase& c :
         {TitleCase{"Original Mix", "Rain"}, TitleCase{"Radio Edit", "Rain (Radio Edit)"}, TitleCase{"", "Rain"}}) {
        const Song song = add([&](Song& s) { s.version = QString::fromUtf8(c.version); });
        EXPECT_EQ(valueOf(SongTags::fill(song, store()), TagKey::title), QString::fromUtf8(c.title));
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
    // The other song's track goes on first, so this song is track 2 on the release.
    store().addTrack(add([](Song&) {}).id, release.id);  // a track of another song comes first
    store().addTrack(song.id, release.id);

    const SongTags::TagValues values = SongTags::fill(song, store());
    // The featuring name follows the artist after " feat. ", and the writers are joined with ", "
    // in credit order.
    EXPECT_EQ(valueOf(values, TagKey::artist), QStringLiteral("Ann feat. Bo"));
    EXPECT_EQ(valueOf(values, TagKey::composer), QStringLiteral("Ann, Bo"));
    EXPECT_EQ(valueOf(values, TagKey::publisher), QStringLiteral("Vorlix"));         // the label stands in
    EXPECT_EQ(valueOf(values, TagKey::copyright), QStringLiteral("℗ 2025 Vorlix"));  // the ℗ line stands in
    // A release date gives the full day; the plain song below, with only a creation date, shows
    // that it gives just the year.
    EXPECT_EQ(valueOf(values, TagKey::year), QStringLiteral("2025-06-01"));
    // A tempo keeps its fraction only when it has one: 120.5 stays "120.5", and 120 becomes "120".
    EXPECT_EQ(valueOf(values, TagKey::bpm), QStringLiteral("120.5"));
    // The key goes out in short form: "A minor" becomes "Am".
    EXPECT_EQ(valueOf(values, TagKey::key), QStringLiteral("Am"));
    // The ISRC goes out upper-cased and without hyphens: "us-abc-25-00001" becomes "USABC2500001".
    EXPECT_EQ(valueOf(values, TagKey::isrc), QStringLiteral("USABC2500001"));
    EXPECT_EQ(valueOf(values, TagKey::barcode), QStringLiteral("123"));
    EXPECT_EQ(valueOf(values, TagKey::album), QStringLiteral("Weather EP"));
    EXPECT_EQ(valueOf(values, TagKey::track), QStringLiteral("2"));
    EXPECT_FALSE(valueOf(values, TagKey::language));  // empty texts are left out
    // These tags are never filled from the catalogue, whatever the song holds.
    for (TagKey never :
         {TagKey::albumArtist, TagKey::lyricist, TagKey::disc, TagKey::comment, TagKey::grouping, TagKey::encodedBy})
        EXPECT_FALSE(valueOf(values, never));

    const Song plain = add([](Song& s) {
        s.dateCreated = localDay(2024, 3, 9);
        s.bpm = 120;
        s.isrc = QStringLiteral("US-ABC");
    });
    const SongTags::TagValues other = SongTags::fill(plain, store());
    EXPECT_EQ(valueOf(other, TagKey::year), QStringLiteral("2024"));
    EXPECT_EQ(valueOf(other, TagKey::bpm), QStringLiteral("120"));
    EXPECT_FALSE(valueOf(other, TagKey::isrc));      // not a valid code
    EXPECT_FALSE(valueOf(other, TagKey::composer));  // no writers
    EXPECT_FALSE(valueOf(other, TagKey::album));
    // A song with neither a release nor a creation date gets no year tag.
    EXPECT_FALSE(valueOf(SongTags::fill(add([](Song&) {}), store()), TagKey::year));
}

// copyIntoCatalog compares each tag with the song and returns the changed song as `after`, with
// one line per field that changes.
TEST_F(SongTagsTest, CopyIntoCatalogTakesEachTagUnderItsRule) {
    const Song song = add([](Song& s) {
        s.title = QStringLiteral("Old");
        s.duration = 180.2;
    });
    // Nothing differs, and the duration is within half a second.
    EXPECT_TRUE(
        SongTags::copyIntoCatalog(song, fileWith({{TagKey::title, QStringLiteral("Old")}}, 180.6)).lines.isEmpty());

    // The numbered ID3 genre form "(13)" comes in as the genre name ID3Genres gives for 13, and
    // the empty stored genre shows as a dash.
    SongTags::CatalogPatch two = SongTags::copyIntoCatalog(
        song, fileWith({{TagKey::title, QStringLiteral("New")}, {TagKey::genre, QStringLiteral("(13)")}}, 180.6));
    EXPECT_EQ(two.lines, (QStringList{QStringLiteral("• Title: “Old” → “New”"),
                                      QStringLiteral("• Genre: “—” → “") + ID3Genres::name(13) + QStringLiteral("”")}));
    EXPECT_EQ(two.after.genre, ID3Genres::name(13));

    struct KeyCase {
        const char* stored;
        std::optional<QString> line;
    };
    // The key tag "Am" is compared in long form: a stored "A minor" gives no line, while an empty
    // or short "Am" stored key is replaced by "A minor".
    for (const KeyCase& c : {KeyCase{"A minor", std::nullopt}, KeyCase{"", QStringLiteral("• Key: “” → “A minor”")},
                             KeyCase{"Am", QStringLiteral("• Key: “Am” → “A minor”")}}) {
        Song keyed = song;
        keyed.musicalKey = QString::fromUtf8(c.stored);
        const QStringList lines =
            SongTags::copyIntoCatalog(keyed, fileWith({{TagKey::key, QStringLiteral("Am")}})).lines;
        EXPECT_EQ(lines.isEmpty() ? std::nullopt : std::optional<QString>(lines.first()), c.line) << c.stored;
    }

    Song coded = song;
    coded.isrc = QStringLiteral("USABC2500001");
    coded.lyrics = QStringLiteral("Our words");
    SongTags::CatalogPatch codes =
        SongTags::copyIntoCatalog(coded, fileWith({{TagKey::isrc, QStringLiteral("USABC2500001")},
                                                   {TagKey::lyrics, QStringLiteral("Other words")},
                                                   {TagKey::barcode, QStringLiteral("not a UPC")},
                                                   {TagKey::bpm, QStringLiteral("128")}},
                                                  181.0));
    // An ISRC that matches but for its form is rewritten hyphenated, and a barcode that is not a
    // valid UPC is still taken as it stands. 181.0 against 180.2 is beyond the half-second
    // tolerance, so the duration changes, shown in whole seconds as 3:00 → 3:01. The tempo line
    // has no quotation marks.
    EXPECT_EQ(
        codes.lines,
        (QStringList{QStringLiteral("• BPM: — → 128"), QStringLiteral("• ISRC: “USABC2500001” → “US-ABC-25-00001”"),
                     QStringLiteral("• UPC: “—” → “not a UPC”"), QStringLiteral("• Duration: 3:00 → 3:01")}));
    EXPECT_EQ(codes.after.isrc, QStringLiteral("US-ABC-25-00001"));
    EXPECT_EQ(codes.after.lyrics, QStringLiteral("Our words"));  // filled lyrics are never replaced
    EXPECT_EQ(codes.after.bpm, 128);

    // Zero, empty, non-numeric, infinite, NaN and negative tempos are all ignored; with the title
    // the same, nothing changes.
    for (const char* bpm : {"0", "", "fast", "inf", "nan", "-5"})
        EXPECT_TRUE(SongTags::copyIntoCatalog(
                        song, fileWith({{TagKey::bpm, QString::fromUtf8(bpm)}, {TagKey::title, QStringLiteral("Old")}}))
                        .lines.isEmpty())
            << bpm;
    Song empty = song;
    empty.lyrics.clear();
    // Empty lyrics are filled from the tag, keeping its line breaks.
    EXPECT_EQ(SongTags::copyIntoCatalog(empty, fileWith({{TagKey::lyrics, QStringLiteral("la\nla")}})).lines,
              QStringList{QStringLiteral("• Lyrics: “—” → “la\nla”")});
}

// Tags written with combining marks come into the catalogue composed: one spelling for one
// name, so a tag equal to the stored title but for its form changes nothing.
TEST_F(SongTagsTest, TagTextsComeInComposed) {
    // The stored title is precomposed; the tag spells the same name with a combining diaeresis.
    const Song song = add([](Song& s) { s.title = QStringLiteral("\u00DCnal"); });
    EXPECT_TRUE(
        SongTags::copyIntoCatalog(song, fileWith({{TagKey::title, QStringLiteral("U\u0308nal")}})).lines.isEmpty());
    const SongTags::CatalogPatch patch = SongTags::copyIntoCatalog(
        song, fileWith({{TagKey::title, QStringLiteral("Zu\u0308rich")}, {TagKey::artist, QStringLiteral("O\u0308")}}));
    EXPECT_EQ(patch.after.title, QStringLiteral("Z\u00FCrich"));
    EXPECT_EQ(patch.after.artist, QStringLiteral("\u00D6"));
    // scan composes its texts the same way.
    const AudioTags scanned = SongTags::scan(fileWith({{TagKey::title, QStringLiteral("Cafe\u0301")}}));
    EXPECT_EQ(scanned.title, QStringLiteral("Caf\u00E9"));
}

// readIntoEmpty takes only tempo, key and genre, and only where the song has none yet.
TEST_F(SongTagsTest, ReadTagsFillsOnlyEmptyTempoKeyAndGenre) {
    const FileMetadata master = fileWith({{TagKey::bpm, QStringLiteral(" 98.5\t")},
                                          {TagKey::key, QStringLiteral("Am")},
                                          {TagKey::genre, QStringLiteral("(13)")},
                                          {TagKey::title, QStringLiteral("Not taken")},
                                          {TagKey::isrc, QStringLiteral("USABC2500001")}});
    Song blank;
    blank.title = QStringLiteral("Rain");
    Song read = blank;
    SongTags::readIntoEmpty(read, master);
    // Whitespace around the tempo text is trimmed before it is parsed.
    EXPECT_EQ(read.bpm, 98.5);
    EXPECT_EQ(read.musicalKey, QStringLiteral("A minor"));
    EXPECT_EQ(read.genre, ID3Genres::name(13));
    // Title and ISRC are not taken from the master, even where the song has none.
    EXPECT_EQ(read.title, QStringLiteral("Rain"));
    EXPECT_TRUE(read.isrc.isEmpty());

    Song filled = blank;
    filled.bpm = 120;
    filled.musicalKey = QStringLiteral("C major");
    filled.genre = QStringLiteral("Jazz");
    Song kept = filled;
    SongTags::readIntoEmpty(kept, master);
    EXPECT_EQ(kept.bpm, 120);
    EXPECT_EQ(kept.musicalKey, QStringLiteral("C major"));
    EXPECT_EQ(kept.genre, QStringLiteral("Jazz"));

    // The same invalid tempos leave an empty song's bpm at 0.
    for (const char* bpm : {"0", "", "fast", "inf", "nan", "-5"}) {
        Song unread = blank;
        SongTags::readIntoEmpty(unread, fileWith({{TagKey::bpm, QString::fromUtf8(bpm)}}));
        EXPECT_EQ(unread.bpm, 0) << bpm;
    }
}

TEST_F(SongTagsTest, ANewSongOfTheFolderScanTakesWhatItsMasterGave) {
    AudioTags master;
    master.title = QStringLiteral("Night Drive (Club Mix)");
    master.isrc = QStringLiteral("USABC2500001");
    master.key = QStringLiteral("Am");
    master.bpm = 124;
    master.album = QStringLiteral("Nights");
    master.composer = QStringLiteral("Ada, Bo");
    master.duration = 200.5;
    const Song song = SongTags::newSong(master);
    // A bracketed "(Club Mix)" is split off the title into the version.
    EXPECT_EQ(song.title, QStringLiteral("Night Drive"));
    EXPECT_EQ(song.version, QStringLiteral("Club Mix"));
    // The ISRC is stored hyphenated, and the key in long form.
    EXPECT_EQ(song.isrc, QStringLiteral("US-ABC-25-00001"));
    EXPECT_EQ(song.musicalKey, QStringLiteral("A minor"));
    EXPECT_EQ(song.bpm, 124);
    // The album has no field of its own in the song, so it goes into the notes.
    EXPECT_EQ(song.notes, QStringLiteral("Imported from album tag: Nights"));
    EXPECT_EQ(song.duration, 200.5);
    EXPECT_TRUE(song.artist.isEmpty());  // the scan's default stands in
    EXPECT_EQ(song.copyrightLine, Song().copyrightLine);

    // "(Live at Home)" is not split off; it stays in the title, and the version keeps the default
    // of a new Song.
    master.title = QStringLiteral("Plain (Live at Home)");
    EXPECT_EQ(SongTags::newSong(master).title, QStringLiteral("Plain (Live at Home)"));
    EXPECT_EQ(SongTags::newSong(master).version, Song().version);
}

// A song's values written into a master through the table's fill rules, read back, and copied
// into a blank song through its copy rules: every row that goes both ways gives the song's own
// value back, in every container the program writes.
TEST_F(SongTagsTest, EveryTwoWayRowSurvivesAWrittenMaster) {
    // The song sets a value for each row that goes both ways, so each row has something to carry
    // through the master.
    const Song song = add([](Song& s) {
        s.title = QStringLiteral("Night Drive");
        s.artist = QStringLiteral("Ann Lee");
        s.genre = QStringLiteral("House");
        s.bpm = 124.5;
        s.musicalKey = QStringLiteral("A minor");
        s.isrc = QStringLiteral("US-ABC-25-00001");
        s.copyrightLine = QStringLiteral("© 2025 Ann Lee");
        s.publisher = QStringLiteral("Vorlix Music");
        s.upc = QStringLiteral("012345678905");
        s.lyrics = QStringLiteral("Night drive,\nall the lights");
    });
    TagEdit edit;
    // All of fill's values become one edit, written unchanged into each format.
    for (const auto& [key, value] : SongTags::fill(song, store())) edit.set[key] = value;

    const TagBackupStore backups(QDir(folder()).filePath(QStringLiteral("Tag Backups")));
    const struct {
        const char* name;
        std::function<writertest::Fixture()> make;
    } formats[] = {
        {"mp3", [&] { return writertest::makeMp3(folder(), QStringLiteral("master.mp3"), {}); }},
        {"wav", [&] { return writertest::makeWav(folder(), QStringLiteral("master.wav"), {}); }},
        {"aiff", [&] { return writertest::makeAiff(folder(), QStringLiteral("master.aiff"), false, true, true); }},
        {"flac", [&] { return writertest::makeFlac(folder(), QStringLiteral("master.flac"), {}); }},
    };
    int twoWay = 0;
    for (const auto& format : formats) {
        const writertest::Fixture file = format.make();
        // A format whose fixture cannot be made skips the whole test, formats not yet checked
        // included.
        if (!file.skipReason.isEmpty()) GTEST_SKIP() << file.skipReason.toStdString();
        MasterFiles::write(file.path, edit, QStringLiteral("test"), std::nullopt, backups);
        // Copying into a blank Song takes each tag under its rule, so `back` holds only what the
        // master gave back.
        const Song back = SongTags::copyIntoCatalog(Song{}, TagReader::read(file.path)).after;
        // Reset for each format, so the final count is one format's two-way rows, not a sum.
        twoWay = 0;
        for (const SongTags::Row& row : SongTags::rows()) {
            if (!row.twoWay()) continue;
            ++twoWay;
            EXPECT_TRUE(row.same(song, back)) << format.name << " " << QString::fromUtf16(row.label).toStdString();
        }
    }
    // The count also pins the table at exactly ten two-way rows, so a new or dropped row needs
    // this test updated.
    EXPECT_EQ(twoWay, 10);  // title, artist, genre, tempo, key, ISRC, ©, publisher, UPC, lyrics
}
