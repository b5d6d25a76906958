#pragma once

#include <QList>

#include "audio/reader/core/file_metadata.h"
#include "audio/writer/tag_edit.h"

namespace TagWriter {

// The lines a tag edit would change in a file, in a fixed order: what stripping drops,
// tag fields, custom fields, bext fields, artwork, ID3 version, ID3v1. Reads nothing from
// disk and never fails; it describes the request, not what a container can hold.
QList<FieldChange> preview(const FileMetadata& meta, const TagEdit& edit);

}  // namespace TagWriter
