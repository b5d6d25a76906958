/*
 * Maps each TagKey to its names in the display and in each tag format through one compile-time
 * table whose row i belongs to key i, so a lookup by key is an array index. Lookups the other way
 * walk the table and return the first row whose format name matches, after a few aliases handled
 * by hand. An empty name in the table means the format has no place for the key and becomes an
 * absent result.
 */
#include "audio/reader/core/tag_key.h"

#include <string_view>

namespace TagKeys {

namespace {

// One key's names; each string_view points at a literal, so the table is built at compile time.
struct Names {
    TagKey key;
    std::string_view raw;
    std::string_view label;
    std::string_view id3;
    std::string_view riffInfo;   // empty: RIFF INFO has no item for the key
    std::string_view aiffChunk;  // empty: no AIFF text chunk holds it
    std::string_view vorbis;
};

// One row per key in declaration order; the AIFF copyright chunk id ends in a blank.
constexpr std::array<Names, count> table = {{
    {TagKey::title, "title", "Title", "TIT2", "INAM", "NAME", "TITLE"},
    {TagKey::artist, "artist", "Artist", "TPE1", "IART", "AUTH", "ARTIST"},
    {TagKey::album, "album", "Album", "TALB", "IPRD", "", "ALBUM"},
    {TagKey::albumArtist, "albumArtist", "Album artist", "TPE2", "", "", "ALBUMARTIST"},
    {TagKey::composer, "composer", "Composer / songwriter", "TCOM", "IMUS", "", "COMPOSER"},
    {TagKey::lyricist, "lyricist", "Lyricist", "TEXT", "", "", "LYRICIST"},
    {TagKey::publisher, "publisher", "Publisher / label", "TPUB", "", "", "LABEL"},
    {TagKey::copyright, "copyright", "Copyright", "TCOP", "ICOP", "(c) ", "COPYRIGHT"},
    {TagKey::year, "year", "Year / date", "TDRC", "ICRD", "", "DATE"},
    {TagKey::genre, "genre", "Genre", "TCON", "IGNR", "", "GENRE"},
    {TagKey::track, "track", "Track number", "TRCK", "ITRK", "", "TRACKNUMBER"},
    {TagKey::disc, "disc", "Disc number", "TPOS", "", "", "DISCNUMBER"},
    {TagKey::bpm, "bpm", "BPM", "TBPM", "", "", "BPM"},
    {TagKey::key, "key", "Musical key", "TKEY", "", "", "INITIALKEY"},
    {TagKey::isrc, "isrc", "ISRC", "TSRC", "", "", "ISRC"},
    {TagKey::barcode, "barcode", "UPC / barcode", "TXXX:BARCODE", "", "", "BARCODE"},
    {TagKey::comment, "comment", "Comment", "COMM", "ICMT", "ANNO", "COMMENT"},
    {TagKey::lyrics, "lyrics", "Lyrics", "USLT", "", "", "LYRICS"},
    {TagKey::grouping, "grouping", "Grouping", "TIT1", "", "", "GROUPING"},
    {TagKey::encodedBy, "encodedBy", "Encoded by", "TENC", "ITCH", "", "ENCODEDBY"},
    {TagKey::language, "language", "Language", "TLAN", "ILNG", "", "LANGUAGE"},
}};

// Every row's key must equal its position, and the last enumerator must be count - 1, because
// names() indexes the table by the key's integer value.
constexpr bool tableFollowsDeclarationOrder() {
    for (int i = 0; i < count; ++i)
        if (static_cast<int>(table[static_cast<size_t>(i)].key) != i) return false;
    return static_cast<int>(TagKey::language) == count - 1;
}
static_assert(tableFollowsDeclarationOrder(), "the name table must cover every key in declaration order");

// Relies on the static_assert above: the key's integer value is its row.
const Names& names(TagKey key) { return table[static_cast<size_t>(key)]; }

// The table holds only ASCII, so Latin-1 decoding gives the same text.
QString text(std::string_view s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

std::optional<QString> optionalText(std::string_view s) {
    if (s.empty()) return std::nullopt;
    return text(s);
}

}  // namespace

// Built once on the first call from the table rows; a function-local static is initialised exactly
// once even with concurrent callers.
const std::array<TagKey, count>& allCases() {
    static const std::array<TagKey, count> cases = [] {
        std::array<TagKey, count> out{};
        for (int i = 0; i < count; ++i) out[static_cast<size_t>(i)] = table[static_cast<size_t>(i)].key;
        return out;
    }();
    return cases;
}

QString rawValue(TagKey key) { return text(names(key).raw); }
QString id(TagKey key) { return rawValue(key); }

// Case-sensitive: "title" finds TagKey::title, "Title" finds nothing.
std::optional<TagKey> fromRawValue(const QString& value) {
    for (const Names& row : table)
        if (value == QLatin1String(row.raw.data(), static_cast<qsizetype>(row.raw.size()))) return row.key;
    return std::nullopt;
}

QString label(TagKey key) { return text(names(key).label); }
QString id3(TagKey key) { return text(names(key).id3); }
std::optional<QString> riffInfo(TagKey key) { return optionalText(names(key).riffInfo); }
std::optional<QString> aiffChunk(TagKey key) { return optionalText(names(key).aiffChunk); }
QString vorbis(TagKey key) { return text(names(key).vorbis); }
bool multiline(TagKey key) { return key == TagKey::comment || key == TagKey::lyrics; }

// Upper-casing first makes "Artist" and "ARTIST" match alike; the aliases are checked before the
// table, so several names map to one key, such as "ORGANIZATION" to publisher.
std::optional<TagKey> fromVorbis(const QString& name) {
    const QString upper = name.toUpper();
    // Names other programs use for the same fields.
    if (upper == u"PUBLISHER" || upper == u"ORGANIZATION") return TagKey::publisher;
    if (upper == u"YEAR") return TagKey::year;
    if (upper == u"KEY") return TagKey::key;
    if (upper == u"UPC" || upper == u"EAN") return TagKey::barcode;
    if (upper == u"UNSYNCEDLYRICS") return TagKey::lyrics;
    if (upper == u"DESCRIPTION") return TagKey::comment;
    for (const Names& row : table)
        if (upper == QLatin1String(row.vorbis.data(), static_cast<qsizetype>(row.vorbis.size()))) return row.key;
    return std::nullopt;
}

// The barcode row's id "TXXX:BARCODE" never equals a plain frame id, so barcodes are found only by
// the TXXX branch through their description.
std::optional<TagKey> fromID3(const QString& frameId, const std::optional<QString>& desc) {
    // The v2.3 year and date frames and the v2.4 recording time all stand for the one year.
    if (frameId == u"TYER" || frameId == u"TDRC" || frameId == u"TDAT") return TagKey::year;
    if (frameId == u"TXXX") {
        const QString upper = desc.value_or(QString()).toUpper();
        // The description compares without case; any other TXXX description has no common key.
        if (upper == u"BARCODE" || upper == u"UPC" || upper == u"EAN") return TagKey::barcode;
        return std::nullopt;
    }
    for (const Names& row : table)
        if (frameId == QLatin1String(row.id3.data(), static_cast<qsizetype>(row.id3.size()))) return row.key;
    return std::nullopt;
}

}  // namespace TagKeys
