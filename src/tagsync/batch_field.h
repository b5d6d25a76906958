#pragma once

#include <QString>
#include <array>
#include <optional>

// The values a batch can set on many songs at once, in the order the batch screen shows
// their input boxes. The catalogue field each sets is batch/batch_targets.h's, the file tag
// the song-and-tag table's (song_tags.cpp, its batch column); where() describes both to the
// user.
enum class BatchField {
    artist,
    composer,
    publisher,
    label,
    copyright,
    phonogram,
    year,
    genre,
    album,
    comment,
    language
};

inline constexpr std::array<BatchField, 11> kAllBatchFields = {
    BatchField::artist,    BatchField::composer,  BatchField::publisher, BatchField::label,
    BatchField::copyright, BatchField::phonogram, BatchField::year,      BatchField::genre,
    BatchField::album,     BatchField::comment,   BatchField::language};

namespace BatchFields {

// The case name ("phonogram"): the field's identity and its key in a preset's values.
QString rawValue(BatchField field);
// Exactly the eleven case names, case-sensitive; none for anything else.
std::optional<BatchField> fromRawValue(const QString& text);

QString label(BatchField field);        // "Copyright (©)"
QString placeholder(BatchField field);  // shown in an empty input box, never applied
QString where(BatchField field);        // where the value goes ("Catalog © line + file Copyright tag")

// The example artist of the artist placeholder and of the seeded presets.
QString exampleArtist();

}  // namespace BatchFields
