#pragma once

#include <QString>
#include <array>
#include <optional>

// The 21 tag fields treated alike in every container, in display order.
enum class TagKey {
    title,
    artist,
    album,
    albumArtist,
    composer,
    lyricist,
    publisher,
    copyright,
    year,
    genre,
    track,
    disc,
    bpm,
    key,
    isrc,
    barcode,
    comment,
    lyrics,
    grouping,
    encodedBy,
    language,
};

// Each key's name in every tag format, and the lookups from a format's names to keys.
namespace TagKeys {

constexpr int count = 21;
const std::array<TagKey, count>& allCases();

// The case name ("title", "albumArtist"); also the key's identity in lists.
QString rawValue(TagKey key);
QString id(TagKey key);
// Exactly the 21 raw values, case-sensitive.
std::optional<TagKey> fromRawValue(const QString& text);

QString label(TagKey key);
// The ID3v2 frame id; the barcode is the custom-text frame written "TXXX:BARCODE".
QString id3(TagKey key);
std::optional<QString> riffInfo(TagKey key);
std::optional<QString> aiffChunk(TagKey key);
QString vorbis(TagKey key);
// Comment and lyrics are edited in a multi-line field.
bool multiline(TagKey key);

// The key of a Vorbis comment name (any case, with the usual aliases).
std::optional<TagKey> fromVorbis(const QString& name);
// The key of an ID3v2 frame id (exact case); `desc` is the description of a TXXX frame.
std::optional<TagKey> fromID3(const QString& frameId, const std::optional<QString>& desc = std::nullopt);

}  // namespace TagKeys
