#pragma once

#include <QString>
#include <optional>

#include "audio/reader/core/tag_key.h"
#include "tagsync/batch_field.h"

// A custom file tag must not be named like one of the standard tags: written as a custom
// field it would stand beside the standard tag in an MP3 or WAV file (a second "TITLE"
// beside the title) and be refused in a FLAC file, whose comment of that name is the
// standard tag itself. The names are the tag-name tables' (TagKeys), in every format.
struct StandardTag {
    TagKey key;
    // The batch value that sets the tag, when one does.
    std::optional<BatchField> batchField;
    // Whether "sync codes" copies the tag from the catalogue.
    bool syncCode = false;
};

namespace StandardTags {

// The standard tag a custom tag's name stands for, when it does: a Vorbis comment name
// (with its usual aliases), an ID3v2 frame id or the description of the barcode's TXXX
// frame, a RIFF INFO id or an AIFF text chunk id; any case, spaces and tabs at the ends
// ignored. None for a free name.
std::optional<StandardTag> named(const QString& name);

}  // namespace StandardTags
