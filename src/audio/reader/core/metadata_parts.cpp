/*
 * Small derived texts for the metadata records: picture-type names, list identities for chunks and
 * tag fields, and a channel count in words. Each is computed on demand from the record's own
 * fields and keeps no state.
 */
#include "audio/reader/core/metadata_parts.h"

#include <array>

#include "audio/reader/core/tag_field.h"
#include "audio/reader/core/tech_info.h"

// A fixed table holds the names for codes 0 to 20; code 42, for example, gives "Type 42".
QString Picture::typeName(uint8_t type) {
    // clang-format off
    static constexpr std::array<const char*, 21> names = {
        "Other",      "File icon", "Other file icon",  "Front cover",        "Back cover",
        "Leaflet",    "Media",     "Lead artist",      "Artist",             "Conductor",
        "Band",       "Composer",  "Lyricist",         "Recording location", "During recording",
        "During performance",      "Video capture",    "A bright coloured fish",
        "Illustration", "Band logo", "Publisher logo"};
    // clang-format on
    if (type < names.size()) return QString::fromLatin1(names[type]);
    return QStringLiteral("Type ") + QString::number(type);
}

QString Picture::typeName() const { return typeName(type); }

QString ChunkInfo::id() const { return QString::number(offset) + QLatin1Char('-') + fourCC; }

// An absent descriptor gives an empty part: frame TIT2 at index 0 of "ID3v2.3" yields
// "ID3v2.3|TIT2||0".
QString TagField::id() const {
    return source + QLatin1Char('|') + key + QLatin1Char('|') + descriptor.value_or(QString()) + QLatin1Char('|') +
           QString::number(index);
}

QString TechInfo::channelText() const {
    switch (channels) {
        case 0:
            return QStringLiteral("\u2014");
        case 1:
            return QStringLiteral("Mono");
        case 2:
            return QStringLiteral("Stereo");
        default:
            return QString::number(channels) + QStringLiteral(" channels");
    }
}
