#include "audio/reader/core/file_metadata.h"

#include <array>

namespace {

// Where a file carries a common field in several blocks, the value comes from the first of
// these. bext, iXML, ACID and FLAC picture fields are never consulted.
constexpr std::array<const char16_t*, 8> sourceRanking = {u"ID3v2.4", u"ID3v2.3",   u"ID3v2.2", u"Vorbis",
                                                          u"MP4",     u"RIFF INFO", u"AIFF",    u"ID3v1"};

}  // namespace

QString FileMetadata::value(TagKey key) const {
    for (const char16_t* source : sourceRanking) {
        const QStringView wanted(source);
        for (const TagField& field : fields)
            if (field.tagKey == key && field.source == wanted && !field.value.isEmpty()) return field.value;
    }
    return {};
}

QList<TagField> FileMetadata::customFields() const {
    QList<TagField> out;
    for (const TagField& field : fields) {
        if (field.tagKey) continue;
        if (field.key == u"TXXX" || (field.source == u"Vorbis" && field.key != u"METADATA_BLOCK_PICTURE"))
            out.append(field);
    }
    return out;
}

QList<TagKey> FileMetadata::filled() const {
    QList<TagKey> out;
    for (TagKey key : TagKeys::allCases())
        if (!value(key).isEmpty()) out.append(key);
    return out;
}

QList<TagKey> FileMetadata::availableEmpty() const {
    QList<TagKey> out;
    if (!AudioContainers::canWrite(container)) return out;
    for (TagKey key : TagKeys::allCases())
        if (value(key).isEmpty()) out.append(key);
    return out;
}
