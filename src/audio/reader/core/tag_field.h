#pragma once

#include <QString>
#include <optional>

#include "audio/reader/core/tag_key.h"

// One displayed tag value of one tag block.
struct TagField {
    // The block the value comes from: "ID3v2.3", "ID3v1", "Vorbis", "RIFF INFO", "BWF bext", ...
    QString source;
    // The value's identifier within its block (frame id, comment name as stored, INFO id, ...).
    QString key;
    // Tells apart entries of one key by a description (ID3 custom text, comments).
    std::optional<QString> descriptor;
    QString value;
    QString label;
    // The common field this value stands for; absent when it has no common meaning.
    std::optional<TagKey> tagKey;
    // Position among the entries of its block where the reader numbers them; 0 otherwise.
    int index = 0;
    // False for values shown for information only.
    bool editable = true;

    // source|key|descriptor|index
    QString id() const;

    // Tag values compare exactly: a write is verified against what was asked, byte for byte.
    bool operator==(const TagField&) const = default;
};
