/*
 * Holds one table, kRows, with a row per master tag plus one for the audio's duration, each
 * pointing at the small functions that carry that value across in one direction. The public
 * functions at the end only walk the table in row order and call the column they serve, skipping
 * rows whose pointer is null. Outgoing values come from fill (song plus catalogue reader) or code
 * (song alone). Incoming values go through scan into AudioTags and then newSong, through copyIn
 * into a copied Song with a change line, through readIn only into empty fields, or through onLink.
 * Nothing but the constant table is shared between calls.
 */
#include "tagsync/song_tags.h"

#include <QLocale>
#include <cmath>

#include "audio/reader/core/id3_genres.h"
#include "model/code_check.h"
#include "model/fmt.h"
#include "model/music_key.h"
#include "model/music_key_tag.h"
#include "model/number_text.h"
#include "model/text.h"
#include "model/vocab.h"
#include "store/catalog_reader.h"

namespace SongTags {

namespace {

// Stands in for an empty old value, so a first value reads “—” → “New” instead of “” → “New”.
QString orDash(const QString& text) { return text.isEmpty() ? QStringLiteral("—") : text; }

// For example, row Title with before Old and after New gives "• Title: “Old” → “New”".
QString quotedLine(const Row& row, const QString& before, const QString& after) {
    return QStringLiteral("• ") + QString::fromUtf16(row.label) + QStringLiteral(": “") + before +
           QStringLiteral("” → “") + after + QStringLiteral("”");
}

// Same shape without quotes, used for tempo and duration, whose two sides are already formatted by
// Fmt.
QString plainLine(const Row& row, const QString& before, const QString& after) {
    return QStringLiteral("• ") + QString::fromUtf16(row.label) + QStringLiteral(": ") + before +
           QStringLiteral(" → ") + after;
}

// A tag's text as the catalogue stores every text from outside: composed (NFC), so that a
// title tagged with combining marks is found by a search and equals the one typed.
QString tagOf(const FileMetadata& master, const Row& row) { return Text::canonical(master.value(*row.tag)); }

// Compares one Song member through a member pointer, so one template serves every row with a field
// of its own; rows that leave same null make Row::twoWay() false.
template <auto Field>
bool same(const Song& a, const Song& b) {
    return a.*Field == b.*Field;
}

// ---- fill: the catalogue's value of the tag ----------------------------------------------

template <auto Field>
QString fillText(const Song& song, const CatalogReader&) {
    // Returns the field as stored; an empty field fills nothing, because fill() drops empty
    // values.
    return song.*Field;
}

// The title with its version in parentheses, unless that is the original mix.
QString titleWithVersion(const Song& song, const CatalogReader&) {
    // Which versions are shown is up to Song::hasShownVersion(); title Night Drive with shown
    // version Club Mix gives "Night Drive (Club Mix)".
    if (!song.hasShownVersion()) return song.title;
    return song.title + QStringLiteral(" (") + song.version + QStringLiteral(")");
}

QString artistLine(const Song& song, const CatalogReader&) { return song.artistLine(); }

// Each writer credit's name in the order writersFor() returns them, joined by ", "; with no
// credits the composer tag is not filled.
QString writers(const Song& song, const CatalogReader& catalog) {
    QStringList names;
    for (const Credit& credit : catalog.writersFor(song.id)) names << credit.name;
    return names.join(QStringLiteral(", "));
}

// Falls back to the label only when the publisher is empty; when both are empty nothing is filled.
QString publisherOrLabel(const Song& song, const CatalogReader&) {
    return song.publisher.isEmpty() ? song.label : song.publisher;
}

QString copyrightOrPhonogram(const Song& song, const CatalogReader&) {
    return song.copyrightLine.isEmpty() ? song.phonogramLine : song.copyrightLine;
}

// The release day, else the year of the creation date.
QString releaseDayOrYear(const Song& song, const CatalogReader&) {
    // With no release year nothing is filled, even if a release date is set; with a date the whole
    // day goes through Fmt::day, otherwise only the year number, e.g. "2019".
    const std::optional<int> year = song.releaseYear();
    if (!year) return {};
    return song.dateReleased ? Fmt::day(song.dateReleased) : QString::number(*year);
}

// A tempo of 0 or below counts as unknown and fills nothing.
QString tempo(const Song& song, const CatalogReader&) { return song.bpm > 0 ? Fmt::bpm(song.bpm) : QString(); }

QString keyTag(const Song& song, const CatalogReader&) {
    return song.musicalKey.isEmpty() ? QString() : MusicKey::tagValue(song.musicalKey);
}

// A valid ISRC in its twelve characters, upper-cased.
QString isrcCode(const Song& song, const CatalogReader&) {
    // An ISRC that fails CodeCheck::isrc fills nothing rather than being written as typed.
    return CodeCheck::isrc(song.isrc).isValid() ? CodeCheck::clean(song.isrc).toUpper() : QString();
}

// The first release holding the song: its title, and the song's track number on it.
QString albumTitle(const Song& song, const CatalogReader& catalog) {
    // Uses only the first release in the order releasesContaining() returns them.
    const QList<Release> releases = catalog.releasesContaining(song.id);
    return releases.isEmpty() ? QString() : releases.first().title;
}

// Looks at the same first release as albumTitle, so album and track tags agree; if that release
// lists no track for the song, nothing is filled.
QString trackNumber(const Song& song, const CatalogReader& catalog) {
    const QList<Release> releases = catalog.releasesContaining(song.id);
    if (releases.isEmpty()) return {};
    for (const ReleaseTrack& track : catalog.tracksFor(releases.first().id))
        if (track.songId == song.id) return QString::number(track.trackNumber);
    return {};
}

// ---- code: the song's codes as "sync codes" write them ---------------------------------------

template <auto Field>
std::optional<QString> codeText(const Song& song) {
    // An empty field gives none, so addSyncCodes leaves any entry the caller already has for that
    // tag untouched.
    if ((song.*Field).isEmpty()) return std::nullopt;
    return song.*Field;
}

std::optional<QString> codeTempo(const Song& song) {
    // Written as !(bpm > 0) so that NaN also gives none, which a bpm <= 0 test would let through.
    if (!(song.bpm > 0)) return std::nullopt;
    return Fmt::bpm(song.bpm);
}

std::optional<QString> codeKey(const Song& song) {
    if (song.musicalKey.isEmpty()) return std::nullopt;
    return MusicKey::tagValue(song.musicalKey);
}

// Any ISRC the song holds, formatted and without its hyphens.
std::optional<QString> isrcWithoutHyphens(const Song& song) {
    // This code path does not check validity: any non-empty ISRC is formatted and then loses every
    // hyphen.
    if (song.isrc.isEmpty()) return std::nullopt;
    return CodeCheck::formatISRC(song.isrc).remove(QLatin1Char('-'));
}

// ---- copyIn: the song's value from the master ----------------------------------------------

// A text that is not empty and differs from the song's.
template <auto Field>
std::optional<QString> copyText(Song& song, const FileMetadata& master, const Row& row) {
    // An empty tag never clears the field, and a tag that Text::equal finds equal to the field
    // gives no line. The line is built before the assignment so that it still quotes the old
    // value.
    const QString value = tagOf(master, row);
    if (value.isEmpty() || Text::equal(value, song.*Field)) return std::nullopt;
    const QString line = quotedLine(row, orDash(song.*Field), value);
    song.*Field = value;
    return line;
}

// A genre as named, also when the tag gives an ID3 genre number.
std::optional<QString> copyGenre(Song& song, const FileMetadata& master, const Row& row) {
    // The resolved name, not the raw tag, is compared with the song's genre, so a numeric tag
    // naming the genre the song already has gives no line.
    const QString genre = ID3Genres::resolve(tagOf(master, row));
    if (genre.isEmpty() || Text::equal(genre, song.genre)) return std::nullopt;
    const QString line = quotedLine(row, orDash(song.genre), genre);
    song.genre = genre;
    return line;
}

std::optional<QString> copyTempo(Song& song, const FileMetadata& master, const Row& row) {
    // Rejects unreadable, zero, negative and NaN tempos. The exact == test means song 118 with tag
    // "120" gives a line and a new bpm, while the same number again gives none.
    const std::optional<double> bpm = NumberText::decimal(tagOf(master, row));
    if (!bpm || !(*bpm > 0) || *bpm == song.bpm) return std::nullopt;
    const QString line = plainLine(row, Fmt::bpm(song.bpm), Fmt::bpm(*bpm));
    song.bpm = *bpm;
    return line;
}

// A key the program knows, in its own spelling.
std::optional<QString> copyKey(Song& song, const FileMetadata& master, const Row& row) {
    // A key MusicKey::normalize cannot read leaves the song's key alone. The old key goes in
    // without orDash, so an empty one shows as “”.
    const std::optional<QString> key = MusicKey::normalize(tagOf(master, row));
    if (!key || Text::equal(*key, song.musicalKey)) return std::nullopt;
    const QString line = quotedLine(row, song.musicalKey, *key);
    song.musicalKey = *key;
    return line;
}

// A valid ISRC, with its hyphens.
std::optional<QString> copyIsrc(Song& song, const FileMetadata& master, const Row& row) {
    // Validity is checked on the tag text as read, before formatting; the formatted value is what
    // is compared, stored and shown.
    const QString isrc = tagOf(master, row);
    if (!CodeCheck::isrc(isrc).isValid()) return std::nullopt;
    const QString formatted = CodeCheck::formatISRC(isrc);
    if (formatted.isEmpty() || Text::equal(formatted, song.isrc)) return std::nullopt;
    const QString line = quotedLine(row, orDash(song.isrc), formatted);
    song.isrc = formatted;
    return line;
}

// Lyrics go only into a song without any.
std::optional<QString> copyLyricsIntoEmpty(Song& song, const FileMetadata& master, const Row& row) {
    const QString lyrics = tagOf(master, row);
    // Existing lyrics are kept even when the master's differ, so this row never replaces lyrics,
    // it only fills them.
    if (!song.lyrics.isEmpty() || lyrics.isEmpty()) return std::nullopt;
    song.lyrics = lyrics;
    return quotedLine(row, QStringLiteral("—"), lyrics);
}

// The audio's duration when it is more than half a second off.
std::optional<QString> copyDuration(Song& song, const FileMetadata& master, const Row& row) {
    // The value comes from the audio's technical data, not from a tag; the row only lends its
    // label. For example, song 180.0 s against audio 180.4 s gives no change, while against 180.6
    // s it does. Non-finite and non-positive durations are ignored.
    const double duration = master.tech.duration;
    if (!std::isfinite(duration) || !(duration > 0) || !(std::fabs(duration - song.duration) > 0.5))
        return std::nullopt;
    const QString line = plainLine(row, Fmt::duration(song.duration), Fmt::duration(duration));
    song.duration = duration;
    return line;
}

// ---- onLink: what a linked master gives the song ------------------------------------------

void linkTempo(Song& song, const AudioTags& master) {
    // Only an unset tempo (0 or below) is filled; a tempo the song already has is kept.
    if (song.bpm <= 0 && master.bpm > 0) song.bpm = master.bpm;
}

void linkIsrc(Song& song, const AudioTags& master) {
    // An ISRC the song already holds is kept; the master's is formatted before it is stored.
    if (song.isrc.isEmpty() && !master.isrc.isEmpty()) song.isrc = CodeCheck::formatISRC(master.isrc);
}

void linkDuration(Song& song, const AudioTags& master) {
    // Unlike tempo and ISRC, any positive duration from the master replaces the song's.
    if (master.duration > 0) song.duration = master.duration;
}

// ---- newSong: what a new song of the folder scan takes from its master ---------------------

// The title, with a version named at its end taken apart ("Night Drive (Club Mix)").
void newTitle(Song& song, const AudioTags& master) {
    // For example, "Night Drive (Club Mix)" may become title "Night Drive" and version "Club Mix",
    // depending on splitVersion; without a recognised version, the version field keeps its
    // default.
    const auto [title, version] = splitVersion(master.title);
    song.title = title;
    if (version) song.version = *version;
}

// A text the master gives; an empty one leaves the song's own.
template <auto SongField, auto TagsField>
void newText(Song& song, const AudioTags& master) {
    // Pairs a Song member with an AudioTags member, so one template serves every plain text column
    // of newSong.
    if (!(master.*TagsField).isEmpty()) song.*SongField = master.*TagsField;
}

// Copied as is, including 0 when the master gave no tempo.
void newTempo(Song& song, const AudioTags& master) { song.bpm = master.bpm; }

void newKey(Song& song, const AudioTags& master) {
    // A key that cannot be normalised leaves the new song with an empty key.
    song.musicalKey = MusicKey::normalize(master.key).value_or(QString());
}

void newIsrc(Song& song, const AudioTags& master) {
    // An empty tag stays empty; anything else is formatted, without a validity check.
    song.isrc = master.isrc.isEmpty() ? QString() : CodeCheck::formatISRC(master.isrc);
}

// The creation date takes the master's year, which may be none.
void newYear(Song& song, const AudioTags& master) { song.dateCreated = master.year; }

void newAlbumNote(Song& song, const AudioTags& master) {
    // For example, album "Nightfall" sets the notes to "Imported from album tag: Nightfall"; an
    // empty album leaves the notes as they are.
    if (!master.album.isEmpty()) song.notes = QStringLiteral("Imported from album tag: ") + master.album;
}

void newDuration(Song& song, const AudioTags& master) { song.duration = master.duration; }

// ---- readIn: the master's value where the song has none ------------------------------------

// A tempo tag as a number above 0 (a plain decimal, spaces and tabs around it ignored).
void readTempo(Song& song, const FileMetadata& master, const Row& row) {
    if (song.bpm > 0) return;
    bool ok = false;
    const double value = QLocale::c().toDouble(Text::trimSpacesTabs(tagOf(master, row)), &ok);
    if (ok && std::isfinite(value) && value > 0) song.bpm = value;
}

void readKey(Song& song, const FileMetadata& master, const Row& row) {
    // Only an empty key is filled, and only with a key normalize() can read.
    if (!song.musicalKey.isEmpty()) return;
    if (const std::optional<QString> key = MusicKey::normalize(tagOf(master, row))) song.musicalKey = *key;
}

void readGenre(Song& song, const FileMetadata& master, const Row& row) {
    // Takes whatever resolve() returns, so an empty or unreadable tag may leave the genre empty.
    if (song.genre.isEmpty()) song.genre = ID3Genres::resolve(tagOf(master, row));
}

// ---- scan: what a new song reads from its master -----------------------------------------------

template <auto Field>
void scanText(AudioTags& tags, const FileMetadata& master, const Row& row) {
    tags.*Field = tagOf(master, row);
}

// The title tag, else a short Broadcast WAV description.
void scanTitle(AudioTags& tags, const FileMetadata& master, const Row& row) {
    // Length is counted in graphemes, not UTF-16 units, so accented or emoji text is measured as
    // the user sees it. The description is used only when the title tag is empty.
    tags.title = tagOf(master, row);
    if (tags.title.isEmpty() && master.bext && !master.bext->description.isEmpty() &&
        Text::graphemeCount(master.bext->description) < 80)
        tags.title = master.bext->description;
}

void scanGenre(AudioTags& tags, const FileMetadata& master, const Row& row) {
    tags.genre = ID3Genres::resolve(tagOf(master, row));
}

// The tempo tag, else the tempo of a WAV's ACID chunk.
void scanTempo(AudioTags& tags, const FileMetadata& master, const Row& row) {
    // MasterTagText::tempo gives 0 for unreadable text, which sends the code to the ACID fallback.
    // The first ACID tempo field wins, even if it too reads as 0.
    tags.bpm = MasterTagText::tempo(tagOf(master, row));
    if (tags.bpm != 0) return;
    for (const TagField& field : master.fields) {
        if (field.source == QLatin1String("ACID") && field.key == QLatin1String("tempo")) {
            tags.bpm = MasterTagText::tempo(field.value);
            return;
        }
    }
}

void scanYear(AudioTags& tags, const FileMetadata& master, const Row& row) {
    // A full "yyyy-MM-dd" date keeps its day; otherwise only the first four characters are tried.
    tags.year = MasterTagText::yearOf(tagOf(master, row));
}

// The row is unused; the duration comes from the audio's technical data.
void scanDuration(AudioTags& tags, const FileMetadata& master, const Row&) { tags.duration = master.tech.duration; }

// clang-format off
// The order of the rows is the order of the change lines of a copy into the catalogue.
const Row kRows[] = {
    // tag               label         same                       fill                         code                      copyIn                      onLink        scan                             newSong                          batch value           stands in              readIn
    {TagKey::title,     u"Title",     same<&Song::title>,         titleWithVersion,            codeText<&Song::title>,  copyText<&Song::title>,     nullptr,      scanTitle,                       newTitle},
    {TagKey::artist,    u"Artist",    same<&Song::artist>,        artistLine,                  nullptr,                 copyText<&Song::artist>,    nullptr,      scanText<&AudioTags::artist>,    newText<&Song::artist, &AudioTags::artist>, BatchField::artist},
    {TagKey::composer,  u"Writers",   nullptr,                    writers,                     nullptr,                 nullptr,                    nullptr,      scanText<&AudioTags::composer>,  nullptr,                         BatchField::composer},
    {TagKey::genre,     u"Genre",     same<&Song::genre>,         fillText<&Song::genre>,      nullptr,                 copyGenre,                  nullptr,      scanGenre,                       newText<&Song::genre, &AudioTags::genre>, BatchField::genre, std::nullopt,     readGenre},
    {TagKey::bpm,       u"BPM",       same<&Song::bpm>,           tempo,                       codeTempo,               copyTempo,                  linkTempo,    scanTempo,                       newTempo,                        std::nullopt,         std::nullopt,          readTempo},
    {TagKey::key,       u"Key",       same<&Song::musicalKey>,    keyTag,                      codeKey,                 copyKey,                    nullptr,      scanText<&AudioTags::key>,       newKey,                          std::nullopt,         std::nullopt,          readKey},
    {TagKey::isrc,      u"ISRC",      same<&Song::isrc>,          isrcCode,                    isrcWithoutHyphens,      copyIsrc,                   linkIsrc,     scanText<&AudioTags::isrc>,      newIsrc},
    {TagKey::copyright, u"Copyright", same<&Song::copyrightLine>, copyrightOrPhonogram,        nullptr,                 copyText<&Song::copyrightLine>, nullptr,  scanText<&AudioTags::copyright>, newText<&Song::copyrightLine, &AudioTags::copyright>, BatchField::copyright, BatchField::phonogram},
    {TagKey::publisher, u"Publisher", same<&Song::publisher>,     publisherOrLabel,            nullptr,                 copyText<&Song::publisher>, nullptr,      scanText<&AudioTags::publisher>, newText<&Song::publisher, &AudioTags::publisher>, BatchField::publisher, BatchField::label},
    {TagKey::barcode,   u"UPC",       same<&Song::upc>,           fillText<&Song::upc>,        codeText<&Song::upc>,    copyText<&Song::upc>,       nullptr,      nullptr},
    {TagKey::lyrics,    u"Lyrics",    same<&Song::lyrics>,        fillText<&Song::lyrics>,     nullptr,                 copyLyricsIntoEmpty,        nullptr,      scanText<&AudioTags::lyrics>,    newText<&Song::lyrics, &AudioTags::lyrics>},
    {TagKey::year,      u"Year",      nullptr,                    releaseDayOrYear,            nullptr,                 nullptr,                    nullptr,      scanYear,                        newYear,                         BatchField::year},
    {TagKey::language,  u"Language",  same<&Song::language>,      fillText<&Song::language>,   nullptr,                 nullptr,                    nullptr,      nullptr,                         nullptr,                         BatchField::language},
    {TagKey::album,     u"Album",     nullptr,                    albumTitle,                  nullptr,                 nullptr,                    nullptr,      scanText<&AudioTags::album>,     newAlbumNote,                    BatchField::album},
    {TagKey::track,     u"Track",     nullptr,                    trackNumber,                 nullptr,                 nullptr,                    nullptr,      nullptr},
    {TagKey::comment,   u"Comment",   nullptr,                    nullptr,                     nullptr,                 nullptr,                    nullptr,      nullptr,                         nullptr,                         BatchField::comment},
    {std::nullopt,      u"Duration",  same<&Song::duration>,      nullptr,                     nullptr,                 copyDuration,               linkDuration, scanDuration,                    newDuration},
};
// clang-format on

}  // namespace

// Exposes the constant table without copying it.
std::span<const Row> rows() { return kRows; }

// Dereferencing row.tag is sound here because the only row without a tag, the duration, has no
// fill function.
TagValues fill(const Song& song, const CatalogReader& catalog) {
    TagValues out;
    for (const Row& row : kRows) {
        if (!row.fill) continue;
        if (QString value = row.fill(song, catalog); !value.isEmpty()) out.emplace_back(*row.tag, std::move(value));
    }
    return out;
}

// Overwrites entries for tags the song has a code for and leaves every other entry in the map as
// the caller gave it.
void addSyncCodes(const Song& song, std::map<TagKey, QString>& tags) {
    for (const Row& row : kRows) {
        if (!row.code) continue;
        if (std::optional<QString> value = row.code(song)) tags[*row.tag] = std::move(*value);
    }
}

CatalogPatch copyIntoCatalog(const Song& before, const FileMetadata& master) {
    CatalogPatch patch{before, {}};
    for (const Row& row : kRows)
        if (row.copyIn)
            if (std::optional<QString> line = row.copyIn(patch.after, master, row)) patch.lines << *line;
    return patch;
}

// Rows without a scan function (UPC, language, track, comment) leave their AudioTags defaults.
AudioTags scan(const FileMetadata& master) {
    AudioTags tags;
    for (const Row& row : kRows)
        if (row.scan) row.scan(tags, master, row);
    return tags;
}

// Starts from a default Song, so any field with no newSong column, or skipped by newText because
// the tag is empty, keeps its default.
Song newSong(const AudioTags& master) {
    Song song;
    for (const Row& row : kRows)
        if (row.newSong) row.newSong(song, master);
    return song;
}

std::pair<QString, std::optional<QString>> splitVersion(const QString& title) {
    // lastIndexOf means only the final parenthesis counts, as in "A (Live) (Radio)". A title must
    // also end with ')', so "Song (Remix) x" is left whole.
    const qsizetype open = title.lastIndexOf(u'(');
    if (open < 0 || !title.endsWith(u')')) return {title, std::nullopt};
    // Drops the '(' and the closing ')'. For "Go (Radio)" (size 10, open 3) this gives mid(4, 5) =
    // "Radio".
    const QString inner = title.mid(open + 1, title.size() - open - 2);
    std::optional<QString> version;
    // An exact name from Vocab::versions(), compared case-insensitively, takes the vocabulary's
    // own spelling.
    for (const QString& name : Vocab::versions()) {
        if (inner.compare(name, Qt::CaseInsensitive) == 0) {
            version = name;
            break;
        }
    }
    if (!version) {
        // With no exact match, the first contained word in this order decides. "Go (Radio)" gives
        // "Radio Edit", and "Instrumental Remix" gives "Remix", because remix is checked first.
        static const std::pair<const char*, const char*> contained[] = {
            {"remix", "Remix"},       {"extended", "Extended Mix"},
            {"radio", "Radio Edit"},  {"instrumental", "Instrumental"},
            {"acapella", "Acapella"}, {"a cappella", "Acapella"},
        };
        const QString lower = inner.toLower();
        for (const auto& [text, name] : contained) {
            if (lower.contains(QLatin1String(text))) {
                version = QString::fromLatin1(name);
                break;
            }
        }
    }
    // Not a version: the title keeps its parentheses untouched.
    if (!version) return {title, std::nullopt};
    // The text before '(' is trimmed of spaces and tabs, so "Go (Radio)" yields title "Go"; a
    // title that is only "(Remix)" yields an empty title.
    return {Text::trimSpacesTabs(title.left(open)), version};
}

// Only the genre, BPM and key rows have a readIn, so only those fields can change, and only when
// they are empty.
void readIntoEmpty(Song& song, const FileMetadata& master) {
    for (const Row& row : kRows)
        if (row.readIn) row.readIn(song, master, row);
}

// Only the BPM, ISRC and duration rows have an onLink function.
void takeOnLinking(Song& song, const AudioTags& master) {
    for (const Row& row : kRows)
        if (row.onLink) row.onLink(song, master);
}

}  // namespace SongTags
