/*
 * Splits a WAV LIST/INFO body into items and turns each into a text field. infoItems finds each
 * item's offset and size, infoNames gives display labels, and infoTagKey maps an id to a tag key.
 * readInfoList decodes the values and numbers them with a counter shared by all INFO lists in the
 * file.
 */
#include <utility>

#include "audio/reader/core/byte_reader.h"
#include "audio/reader/core/static_text.h"
#include "audio/reader/core/tag_key.h"
#include "audio/reader/riff/chunk_parsers.h"
#include "audio/reader/riff/chunk_text.h"
#include "audio/reader/riff/riff_reader.h"

namespace RIFFReader {

// The first key whose RIFF INFO id matches wins. IWRI falls back to the composer key only when no
// key claims it through that mapping.
std::optional<TagKey> infoTagKey(const QString& id) {
    for (TagKey key : TagKeys::allCases()) {
        if (TagKeys::riffInfo(key) == id) return key;
    }
    if (id == QLatin1String("IWRI")) return TagKey::composer;
    return std::nullopt;
}

// The labels are for display; readInfoList falls back to the bare id for any id missing here.
const QHash<QString, QString>& infoNames() {
    // Built once; a function-local static is initialised safely when several threads come at once.
    static const QHash<QString, QString> names = [] {
        static constexpr std::pair<const char*, const char*> pairs[] = {
            {"INAM", "Title"},
            {"IART", "Artist"},
            {"IPRD", "Album / product"},
            {"ICOP", "Copyright"},
            {"ICRD", "Creation date"},
            {"IGNR", "Genre"},
            {"ICMT", "Comment"},
            {"ISFT", "Software"},
            {"IENG", "Engineer"},
            {"ITCH", "Technician / encoded by"},
            {"ISBJ", "Subject"},
            {"IKEY", "Keywords"},
            {"ISRC", "Source"},
            {"ISRF", "Source form"},
            {"ITRK", "Track number"},
            {"IMUS", "Composer"},
            {"ILNG", "Language"},
            {"IMED", "Medium"},
            {"ICMS", "Commissioned by"},
            {"IARL", "Archival location"},
            {"ICRP", "Cropped"},
            {"IDIM", "Dimensions"},
            {"IDPI", "Dots per inch"},
            {"ILGT", "Lightness"},
            {"IPLT", "Palette"},
            {"ISHP", "Sharpness"},
            {"IPRT", "Part"},
            {"IWRI", "Written by"},
            {"IEDT", "Edited by"},
            {"ISTR", "Starring"},
            {"IRTD", "Rating"},
        };
        QHash<QString, QString> out;
        for (const auto& [id, name] : pairs) out.insert(staticText(id), staticText(name));
        return out;
    }();
    return names;
}

// Each item is an 8-byte header (four-byte id, then a little-endian size) followed by its body.
// Walking stops at the first item whose body runs past the list, which drops that item and every
// one after it.
QList<InfoItem> infoItems(const QByteArray& body) {
    const ByteReader r(body);
    QList<InfoItem> items;
    int64_t offset = 4;  // after the list type "INFO"
    while (r.contains(offset, 8)) {
        InfoItem item;
        // Byte for character, so that an id that is no text still names its four bytes.
        item.id = QString::fromLatin1(body.constData() + offset, 4);
        item.offset = offset;
        item.size = r.le32(offset + 4);
        if (!r.contains(offset + 8, item.size)) break;  // the item runs past its list
        offset = item.end();
        items.append(std::move(item));
    }
    return items;
}

}  // namespace RIFFReader

namespace RIFFChunks {

void readInfoList(FileMetadata& meta, const QByteArray& body, int& index) {
    const auto& names = RIFFReader::infoNames();
    for (const RIFFReader::InfoItem& item : RIFFReader::infoItems(body)) {
        // The value is the item's body cut at its first zero byte, because INFO strings are
        // zero-terminated, then decoded as UTF-8 or else Latin-1.
        const QString value = ChunkText::utf8OrLatin1(ChunkText::cutAtZero(body.mid(item.offset + 8, item.size)));
        meta.riffInfo.append({item.id, value});
        // `index` is taken by reference, so a second INFO list in the same file continues the
        // numbering instead of restarting at 0.
        meta.fields.append(TagField{QStringLiteral("RIFF INFO"), item.id, std::nullopt, value,
                                    names.value(item.id, item.id), RIFFReader::infoTagKey(item.id), index++, true});
    }
}

}  // namespace RIFFChunks
