#include "audio/reader/core/byte_reader.h"
#include "audio/reader/core/tag_key.h"
#include "audio/reader/riff/chunk_parsers.h"
#include "audio/reader/riff/chunk_text.h"
#include "audio/reader/riff/riff_reader.h"

namespace RIFFReader {

std::optional<TagKey> infoTagKey(const QString& id) {
    for (TagKey key : TagKeys::allCases()) {
        if (TagKeys::riffInfo(key) == id) return key;
    }
    if (id == QLatin1String("IWRI")) return TagKey::composer;
    return std::nullopt;
}

const QHash<QString, QString>& infoNames() {
    // Built once; a function-local static is initialised safely when several threads come at once.
    static const QHash<QString, QString> names = {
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
    return names;
}

}  // namespace RIFFReader

namespace RIFFChunks {

void readInfoList(FileMetadata& meta, const QByteArray& body, int& index) {
    const ByteReader r(body);
    const auto& names = RIFFReader::infoNames();
    int64_t offset = 4;  // after the list type "INFO"
    while (r.contains(offset, 8)) {
        const QString id = r.ascii(offset, 4);
        const int64_t itemSize = r.le32(offset + 4);
        if (!r.contains(offset + 8, itemSize)) break;  // the item runs past its list
        const QString value = ChunkText::utf8OrLatin1(ChunkText::cutAtZero(r.slice(offset + 8, itemSize)));
        meta.riffInfo.append({id, value});
        meta.fields.append(TagField{QStringLiteral("RIFF INFO"), id, std::nullopt, value, names.value(id, id),
                                    RIFFReader::infoTagKey(id), index++, true});
        offset += 8 + itemSize + (itemSize % 2);
    }
}

}  // namespace RIFFChunks
