/*
 * Draws random songs and edits of them from the caller's seeded std::mt19937, reads the songs of a
 * catalogue file back, and lists how two sets of songs differ. drawn fills each field group
 * through draw, edited redraws a few groups of a copy, and every value comes from the one
 * generator, so the same seed and the same order of calls give the same songs. readFile records
 * separately whether the file read and whether the full check passed. differences matches songs by
 * id and names the differing fields through their JSON encodings.
 */
#include "support/drawn_songs.h"

#include <QStringList>
#include <array>
#include <nlohmann/json.hpp>

#include "model/record_json.h"
#include "store/catalog_file.h"
#include "store/sqlite_db.h"

namespace drawn_songs {

namespace {

// One of `choices`, drawn.
template <std::size_t N>
QString oneOf(const std::array<const char*, N>& choices, std::mt19937& random) {
    // Takes one draw per call: with N of 6, a draw of 13 picks index 1.
    return QString::fromUtf8(choices[random() % N]);
}

// Each list mixes one-byte and multi-byte UTF-8 texts, so the stored strings are not all ASCII.
const std::array<const char*, 6> kArtists{"Mira Okafor", "The Lantern Set", "Søren Vik", "山田 花子", "DJ Ø",
                                          "Ana María Rocha"};
const std::array<const char*, 5> kGenres{"Ambient", "Power Pop", "Drum & Bass", "Fado", "Synthwave"};
const std::array<const char*, 4> kLanguages{"English", "Portuguese", "Japanese", "Instrumental"};
const std::array<const char*, 5> kKeys{"A minor", "C major", "F# minor", "Bb major", "E minor"};
const std::array<const char*, 4> kVersions{"Original Mix", "Radio Edit", "Acoustic", "Extended Mix"};
const std::array<const char*, 4> kStatuses{"Idea", "Demo", "Mixing", "Released"};
const std::array<const char*, 4> kMoods{"calm", "bright", "nocturnal", "driving"};
// Words of the lyrics, in the scripts a catalogue meets: one byte a character and two.
const std::array<const char*, 12> kWords{"night",  "river", "lanterns", "saudade", "夜明け", "городе",
                                         "dancing", "à",    "l'aube",   "光",     "tide",   "echo"};

// Lyrics of about `length` characters, lines of words.
QString lyricsOf(int length, std::mt19937& random) {
    QString text;
    // Stops at the first word that reaches `length` in UTF-16 units, so the text can run past it
    // by one word and a separator; a length of 0 gives an empty text.
    while (text.size() < length) {
        text += oneOf(kWords, random);
        // One separator in seven, on average, is a line break.
        text += random() % 7 == 0 ? QLatin1Char('\n') : QLatin1Char(' ');
    }
    return text;
}

// Lyrics from none to several pages' worth (a page holds 4 KB): long ones spread over
// overflow pages, the last pages of the file.
QString drawnLyrics(std::mt19937& random) {
    static constexpr std::array<int, 6> kLengths{0, 80, 900, 3000, 9000, 20000};
    // The base is one of six lengths, plus 0 to 499: a base of 3000 and an added 120 ask for 3120
    // characters; only a base of 0 with an added 0 gives empty lyrics.
    return lyricsOf(kLengths[random() % kLengths.size()] + int(random() % 500), random);
}

// A day in the 2020s, at a whole second.
Date drawnDay(std::mt19937& random) { return Date::fromSeconds(1'577'836'800.0 + double(random() % 3650) * 86400); }

// Draws the field `which` (0 to kDrawnFields - 1) of `song`.
constexpr int kDrawnFields = 16;
// The cases 0 to 14 each set one group of related fields, and the default takes 15 and anything
// larger. An optional member takes a further draw only when its own test picks a value, because
// the conditional operator evaluates only the branch it chooses.
void draw(Song& song, int which, std::mt19937& random) {
    switch (which) {
        case 0:
            song.artist = oneOf(kArtists, random);
            song.featuring = random() % 3 == 0 ? oneOf(kArtists, random) : QString();
            return;
        case 1:
            song.genre = oneOf(kGenres, random);
            song.subgenre = random() % 2 == 0 ? QStringLiteral("Late %1").arg(oneOf(kGenres, random)) : QString();
            return;
        case 2:
            song.lyrics = drawnLyrics(random);
            return;
        case 3:
            song.language = oneOf(kLanguages, random);
            return;
        case 4:
            // Both numbers are padded with zeros: draws of 7 and 1234 give "QZ070001234".
            song.isrc = QStringLiteral("QZ%1%2").arg(random() % 100, 2, 10, QLatin1Char('0')).arg(random() % 10'000'000, 7, 10,
                                                                                                  QLatin1Char('0'));
            song.iswc = random() % 2 == 0 ? QStringLiteral("T-%1-1").arg(random() % 1'000'000'000) : QString();
            return;
        case 5:
            song.dateCreated = drawnDay(random);
            song.dateReleased = random() % 2 == 0 ? OptionalDate(drawnDay(random)) : OptionalDate();
            song.dateRecorded = random() % 3 == 0 ? OptionalDate(drawnDay(random)) : OptionalDate();
            return;
        case 6:
            // It ranges from 60 to 209.875; duration ranges from 0.25 to 599.25.
            song.bpm = 60 + double(random() % 1200) / 8;  // eighths of a beat: exact in a double
            song.duration = double(random() % 600) + 0.25;
            return;
        case 7:
            song.musicalKey = oneOf(kKeys, random);
            return;
        case 8:
            // Two moods are drawn, and then the first one or both are kept, so both may be the
            // same mood.
            song.moodTags = QStringList{oneOf(kMoods, random), oneOf(kMoods, random)}.mid(0, 1 + int(random() % 2));
            return;
        case 9:
            // Energy is 1 to 10 and rating is 0 to 5.
            song.energy = 1 + std::int64_t(random() % 10);
            song.rating = std::int64_t(random() % 6);
            return;
        case 10:
            song.favorite = random() % 2 == 0;
            return;
        case 11:
            song.notes = random() % 2 == 0 ? lyricsOf(int(random() % 300), random) : QString();
            return;
        case 12:
            song.version = oneOf(kVersions, random);
            song.status = oneOf(kStatuses, random);
            return;
        case 13:
            song.altTitles = random() % 2 == 0 ? QStringList{QStringLiteral("Working title %1").arg(random() % 100)}
                                               : QStringList{};
            return;
        case 14:
            song.label = QStringLiteral("Label %1").arg(random() % 9);
            song.copyrightLine = QStringLiteral("© %1 %2").arg(2020 + random() % 10).arg(oneOf(kArtists, random));
            // 100'000'000'000 plus less than 900'000'000 always has twelve digits.
            song.upc = QString::number(100'000'000'000ULL + random() % 900'000'000ULL);
            return;
        default:
            // LUFS runs from -5 down to -34.9 and true peak from 0 down to -3.9, in tenths.
            song.lufs = -double(random() % 300) / 10 - 5;
            song.truePeak = -double(random() % 40) / 10;
            song.srDate = random() % 4 == 0 ? OptionalDate(drawnDay(random)) : OptionalDate();
            return;
    }
}

QString shown(const Song& song) { return QStringLiteral("“%1”").arg(song.title.toQString()); }

// The names of the fields whose values differ.
QStringList differingFields(const Song& a, const Song& b) {
    // A field missing from either encoding compares as null there, and the names come in the order
    // of Song::fields().
    const nlohmann::ordered_json x = RecordJson::encode(a);
    const nlohmann::ordered_json y = RecordJson::encode(b);
    QStringList names;
    for (const Field<Song>& field : Song::fields())
        if (x.value(field.name, nlohmann::ordered_json()) != y.value(field.name, nlohmann::ordered_json()))
            names << QString::fromLatin1(field.name);
    return names;
}

}  // namespace

Song drawn(int number, std::mt19937& random) {
    Song song;
    // Padded to five digits: 42 gives "Song 00042", so distinct numbers give distinct titles.
    song.title = QStringLiteral("Song %1").arg(number, 5, 10, QLatin1Char('0'));
    for (int which = 0; which < kDrawnFields; ++which)
        if (which == 2 || random() % 3 != 0) draw(song, which, random);
    return song;
}

Song edited(const Song& song, std::mt19937& random) {
    Song changed = song;
    // One to four redraws. A group can be picked twice, and a redraw can land on the same values,
    // so the copy may equal `song`.
    const int fields = 1 + int(random() % 4);
    for (int i = 0; i < fields; ++i) draw(changed, int(random() % kDrawnFields), random);
    return changed;
}

Songs songsOf(const RecordList<Song>& list) {
    Songs songs;
    // Keyed by id, so a later song with the same id replaces an earlier one.
    for (const Song& song : list) songs[song.id.toQString()] = song;
    return songs;
}

Read readFile(const QString& database) {
    Read read;
    try {
        SQLiteDB db(database, SQLiteDB::Use::inspect);
        // `readable` is set only after every song has been read and `checked` only after that. A
        // throw while reading leaves both false, with `songs` holding whatever was read before it;
        // a throw in the check leaves `readable` true.
        for (Song& song : db.all<Song>()) read.songs[song.id.toQString()] = std::move(song);
        read.readable = true;
        read.checked = CatalogFile::passesCheck(db, CatalogFile::Check::full);
    } catch (const std::exception&) {
        // Unreadable, or the check stopped at damage: as `read` says.
    }
    return read;
}

QString differences(const Songs& expected, const Songs& found) {
    QStringList lines;
    // Songs in both maps are compared whole first and split into fields only when they differ.
    // Lines come in id order, with missing and differing songs before those never saved.
    for (const auto& [id, song] : expected) {
        const auto there = found.find(id);
        if (there == found.end())
            lines << shown(song) + QStringLiteral(" missing");
        else if (!(there->second == song))
            lines << shown(song) + QStringLiteral(" differs in ") +
                         differingFields(song, there->second).join(QStringLiteral(", "));
    }
    for (const auto& [id, song] : found)
        if (!expected.contains(id)) lines << shown(song) + QStringLiteral(" never saved");
    // Empty when no line was added.
    return lines.join(QLatin1Char('\n'));
}

}  // namespace drawn_songs
