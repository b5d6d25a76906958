#pragma once

#include "audio/reader/core/file_metadata.h"
#include "audio/writer/file_parts.h"
#include "audio/writer/tag_edit.h"

// What the writer does per container, in one table: build the pieces of the new file, and
// check the rebuilt file beyond what every container is checked for (audio and values).
struct ContainerWriter {
    AudioContainer container;
    // The pieces of the file `meta` describes with `edit` applied; throws TagWriteError (blocked).
    FilePieces (*pieces)(const FileMetadata& meta, const TagEdit& edit);
    // Throws TagWriteError (verify) when `after`, the rebuilt file read back, lost what must stay
    // byte for byte; null when nothing beyond the common checks is needed.
    void (*verify)(const FileMetadata& before, const FileMetadata& after);
};

namespace TagWriter {

// The writer of a container; null for the containers whose tags are never written.
const ContainerWriter* containerWriter(AudioContainer container);

}  // namespace TagWriter
