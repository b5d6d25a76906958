/*
 * Maps ID3 genre text to names and back through the fixed table of 148 genres. names() builds the
 * list once, name() looks an entry up by number, and index() looks a number up by name. resolve()
 * reads a tag's genre text, which may be a bare number, a parenthesised number or code, or a
 * reference followed by its own text, and returns the name to show.
 */
#include "audio/reader/core/id3_genres.h"

#include <optional>

#include "audio/reader/core/id3_text.h"
#include "audio/reader/core/static_text.h"

namespace ID3Genres {

namespace {

// The ID3v1 list (0-79) and the Winamp extension (80-147), in their published order and spelling.
// clang-format off
constexpr const char* table[] = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal",
    "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial",
    "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop", "Vocal",
    "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental", "Acid", "House", "Game", "Sound Clip", "Gospel",
    "Noise", "AlternRock", "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop", "Instrumental Rock",
    "Ethnic", "Gothic", "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk", "Eurodance", "Dream",
    "Southern Rock", "Comedy", "Cult", "Gangsta", "Top 40", "Christian Rap", "Pop/Funk", "Jungle",
    "Native American", "Cabaret", "New Wave", "Psychedelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal",
    "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock",
    // Winamp extension
    "Folk", "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebop", "Latin", "Revival", "Celtic",
    "Bluegrass", "Avantgarde", "Gothic Rock", "Progressive Rock", "Psychedelic Rock", "Symphonic Rock",
    "Slow Rock", "Big Band", "Chorus", "Easy Listening", "Acoustic", "Humour", "Speech", "Chanson", "Opera",
    "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus", "Porn Groove", "Satire", "Slow Jam", "Club",
    "Tango", "Samba", "Folklore", "Ballad", "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet", "Punk Rock",
    "Drum Solo", "A Cappella", "Euro-House", "Dance Hall", "Goa", "Drum & Bass", "Club-House", "Hardcore Techno",
    "Terror", "Indie", "BritPop", "Negerpunk", "Polsk Punk", "Beat", "Christian Gangsta Rap", "Heavy Metal",
    "Black Metal", "Crossover", "Contemporary Christian", "Christian Rock", "Merengue", "Salsa", "Thrash Metal",
    "Anime", "Jpop", "Synthpop"};
// clang-format on
static_assert(std::size(table) == 148, "the genre list has 148 entries");

// A genre number 0-147 written as plain decimal digits, optionally after "+", or "-" before zeros.
std::optional<int> genreNumber(QStringView s) {
    // A leading sign is accepted: "+12" reads as 12, "-0" as 0, and "-5" is rejected below.
    bool negative = false;
    if (!s.isEmpty() && (s[0] == u'+' || s[0] == u'-')) {
        negative = s[0] == u'-';
        s = s.mid(1);
    }
    if (s.isEmpty()) return std::nullopt;
    int value = 0;
    for (QChar ch : s) {
        // Any character that is not a digit rejects the whole text, so "12a" or " 12" gives no
        // number.
        if (ch < u'0' || ch > u'9') return std::nullopt;
        value = value * 10 + (ch.unicode() - u'0');
        if (value > 147) return std::nullopt;  // also keeps long digit runs from overflowing
    }
    // A minus sign is accepted only in front of a value of zero.
    if (negative && value != 0) return std::nullopt;
    return value;
}

}  // namespace

const QStringList& names() {
    // The lambda runs once, on first use; later calls return the same list.
    static const QStringList list = [] {
        QStringList out;
        for (const char* name : table) out.append(staticText(name));
        return out;
    }();
    return list;
}

// Numbers past the end of the table, 148 to 255, give an empty name.
QString name(uint8_t n) { return n < names().size() ? names()[n] : QString(); }

uint8_t index(const QString& genre) {
    const QStringList& list = names();
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].compare(genre, Qt::CaseInsensitive) == 0) return static_cast<uint8_t>(i);
    // 255 stands for a genre that is not in the table.
    return 255;
}

QString resolve(const QString& text) {
    const QString s = ID3Text::trimBlanks(text);
    // A bare number such as "17" becomes the table entry at that index.
    if (const auto number = genreNumber(s)) return name(static_cast<uint8_t>(*number));
    const qsizetype close = s.indexOf(u')');
    // Text that does not start with "(", or has no ")", is returned as trimmed.
    if (!s.startsWith(u'(') || close < 0) return s;
    // The text between the opening parenthesis and the first ")" is taken as the inner reference.
    const QStringView inner = QStringView(s).mid(1, close - 1);
    const QString rest = s.mid(close + 1);
    // For example, "(17)Rock and Roll" gives "Rock and Roll".
    if (!rest.isEmpty()) return rest;  // a refinement after the reference wins
    // "(17)" with nothing after it gives the table entry at index 17.
    if (const auto number = genreNumber(inner)) return name(static_cast<uint8_t>(*number));
    if (inner == u"RX") return QStringLiteral("Remix");
    if (inner == u"CR") return QStringLiteral("Cover");
    // An inner part that is neither a number nor a known code, as in "(abc)", leaves the trimmed
    // text as it was.
    return s;
}

}  // namespace ID3Genres
