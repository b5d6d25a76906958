/*
 * Maps a custom tag's name to a standard tag by trying each format's name table in turn. It then
 * takes from the song-tag rows the batch field that sets the tag and whether sync codes copies it.
 */
#include "batch/standard_tag.h"

#include "batch/batch_tokens.h"
#include "tagsync/song_tags.h"

namespace StandardTags {

namespace {

bool sameName(const std::optional<QString>& formatName, const QString& name) {
    return formatName && formatName->trimmed().compare(name, Qt::CaseInsensitive) == 0;
}

// Vorbis names are tried as given, and ID3 frame ids and the TXXX description upper-cased. RIFF
// INFO and AIFF ids are compared, trimmed, without regard to case.
std::optional<TagKey> keyNamed(const QString& name) {
    if (const auto key = TagKeys::fromVorbis(name)) return key;
    const QString upper = name.toUpper();
    if (const auto key = TagKeys::fromID3(upper)) return key;
    if (const auto key = TagKeys::fromID3(QStringLiteral("TXXX"), upper)) return key;
    for (TagKey key : TagKeys::allCases())
        if (sameName(TagKeys::riffInfo(key), name) || sameName(TagKeys::aiffChunk(key), name)) return key;
    return std::nullopt;
}

}  // namespace

std::optional<StandardTag> named(const QString& name) {
    const QString trimmed = BatchEngine::trimHorizontal(name);
    if (trimmed.isEmpty()) return std::nullopt;
    const std::optional<TagKey> key = keyNamed(trimmed);
    if (!key) return std::nullopt;
    StandardTag tag{*key};
    // When several rows name the key, the last one's values stand.
    for (const SongTags::Row& row : SongTags::rows()) {
        if (row.tag != key) continue;
        tag.batchField = row.batch;
        tag.syncCode = row.code != nullptr;
    }
    return tag;
}

}  // namespace StandardTags
