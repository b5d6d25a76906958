/*
 * Builds two lookup tables from fixed pairs: frame ids to display names, and ID3v2.2
 * three-character ids to their v2.3/2.4 ids. Each accessor builds its hash once, in a
 * function-local static, and then returns the same reference; C++ makes that first build run only
 * once even with several threads. The frame-fields code uses the names as default labels, and the
 * ID3v2 walk uses the id map to rename v2.2 frames. The strings go into the hashes through
 * `staticText`.
 */
#include <array>
#include <utility>

#include "audio/reader/core/static_text.h"
#include "audio/reader/id3/id3_parser.h"

namespace ID3Parser {

namespace {

using Pair = std::pair<const char*, const char*>;

// clang-format off
constexpr std::array<Pair, 78> frameNamePairs = {{
    {"TIT1", "Grouping"},          {"TIT2", "Title"},
    {"TIT3", "Subtitle"},          {"TPE1", "Artist"},
    {"TPE2", "Album artist"},      {"TPE3", "Conductor"},
    {"TPE4", "Remixed by"},        {"TALB", "Album"},
    {"TCOM", "Composer"},          {"TEXT", "Lyricist"},
    {"TPUB", "Publisher"},         {"TCOP", "Copyright"},
    {"TPRO", "Produced notice"},   {"TYER", "Year"},
    {"TDAT", "Date (DDMM)"},       {"TIME", "Time"},
    {"TDRC", "Recording date"},    {"TDRL", "Release date"},
    {"TDOR", "Original release date"}, {"TORY", "Original year"},
    {"TCON", "Genre"},             {"TRCK", "Track number"},
    {"TPOS", "Disc number"},       {"TBPM", "BPM"},
    {"TKEY", "Initial key"},       {"TSRC", "ISRC"},
    {"TENC", "Encoded by"},        {"TSSE", "Encoder settings"},
    {"TLAN", "Language"},          {"TLEN", "Length (ms)"},
    {"TMED", "Media type"},        {"TMOO", "Mood"},
    {"TOAL", "Original album"},    {"TOPE", "Original artist"},
    {"TOLY", "Original lyricist"}, {"TOWN", "File owner"},
    {"TRSN", "Radio station"},     {"TFLT", "File type"},
    {"TSOA", "Album sort"},        {"TSOP", "Artist sort"},
    {"TSOT", "Title sort"},        {"TSO2", "Album artist sort"},
    {"TSOC", "Composer sort"},     {"TCMP", "Compilation"},
    {"TSST", "Set subtitle"},      {"TIPL", "Involved people"},
    {"TMCL", "Musician credits"},  {"IPLS", "Involved people"},
    {"TXXX", "Custom text"},       {"COMM", "Comment"},
    {"USLT", "Lyrics"},            {"SYLT", "Synced lyrics"},
    {"APIC", "Picture"},           {"WXXX", "Custom URL"},
    {"WCOP", "Copyright URL"},     {"WOAF", "File URL"},
    {"WOAR", "Artist URL"},        {"WOAS", "Source URL"},
    {"WPUB", "Publisher URL"},     {"WCOM", "Commercial URL"},
    {"WORS", "Radio URL"},         {"WPAY", "Payment URL"},
    {"UFID", "Unique file ID"},    {"PRIV", "Private data"},
    {"GEOB", "Embedded object"},   {"POPM", "Popularimeter (rating)"},
    {"PCNT", "Play counter"},      {"MCDI", "Music CD ID"},
    {"CHAP", "Chapter"},           {"CTOC", "Table of contents"},
    {"RVA2", "Relative volume"},   {"EQU2", "Equalisation"},
    {"OWNE", "Ownership"},         {"USER", "Terms of use"},
    {"LINK", "Linked info"},       {"SEEK", "Seek"},
    {"SIGN", "Signature"},         {"ETCO", "Event timing codes"},
}};

// A v2.2 frame whose id has no entry here is dropped by the frame walk. A frame's label therefore
// depends on both tables: a v2.2 id is first mapped here, then named through `frameNamePairs`.
constexpr std::array<Pair, 52> v22Pairs = {{
    {"TT1", "TIT1"}, {"TT2", "TIT2"}, {"TT3", "TIT3"}, {"TP1", "TPE1"}, {"TP2", "TPE2"}, {"TP3", "TPE3"},
    {"TP4", "TPE4"}, {"TAL", "TALB"}, {"TCM", "TCOM"}, {"TXT", "TEXT"}, {"TPB", "TPUB"}, {"TCR", "TCOP"},
    {"TYE", "TYER"}, {"TDA", "TDAT"}, {"TIM", "TIME"}, {"TCO", "TCON"}, {"TRK", "TRCK"}, {"TPA", "TPOS"},
    {"TBP", "TBPM"}, {"TKE", "TKEY"}, {"TRC", "TSRC"}, {"TEN", "TENC"}, {"TSS", "TSSE"}, {"TLA", "TLAN"},
    {"TLE", "TLEN"}, {"TMT", "TMED"}, {"TOT", "TOAL"}, {"TOA", "TOPE"}, {"TOL", "TOLY"}, {"TOR", "TORY"},
    {"TXX", "TXXX"}, {"COM", "COMM"}, {"ULT", "USLT"}, {"PIC", "APIC"}, {"WXX", "WXXX"}, {"WCP", "WCOP"},
    {"WAF", "WOAF"}, {"WAR", "WOAR"}, {"WAS", "WOAS"}, {"WPB", "WPUB"}, {"UFI", "UFID"}, {"POP", "POPM"},
    {"CNT", "PCNT"}, {"GEO", "GEOB"}, {"MCI", "MCDI"}, {"TCP", "TCMP"}, {"TS2", "TSO2"}, {"TSA", "TSOA"},
    {"TSP", "TSOP"}, {"TST", "TSOT"}, {"TSC", "TSOC"}, {"IPL", "IPLS"},
}};

// clang-format on

template <size_t N>
QHash<QString, QString> toHash(const std::array<Pair, N>& pairs) {
    // The array size must match the number of entries. Extra entries fail to compile, but missing
    // ones are zero-filled, so null pointers would reach `staticText`.
    QHash<QString, QString> out;
    out.reserve(static_cast<qsizetype>(N));
    // `QHash::insert` replaces an existing key, so if a key is repeated, its last pair wins.
    for (const Pair& pair : pairs) out.insert(staticText(pair.first), staticText(pair.second));
    return out;
}

}  // namespace

// Ids not listed here are shown by their id, through the fallback in `fields`.
const QHash<QString, QString>& frameNames() {
    static const QHash<QString, QString> table = toHash(frameNamePairs);
    return table;
}

const QHash<QString, QString>& v22Map() {
    static const QHash<QString, QString> table = toHash(v22Pairs);
    return table;
}

}  // namespace ID3Parser
