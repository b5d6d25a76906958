#pragma once

#include <QString>

#include "audio/reader/core/file_metadata.h"
#include "audio/writer/file_parts.h"
#include "audio/writer/tag_edit.h"

namespace TagWriter {

// The vendor text written when a FLAC file has none of its own.
inline const QString kFLACDefaultVendor = QStringLiteral("Vorlix Cadenzo");

// Whether a Vorbis comment name reads back as written: printable ASCII without "=".
bool isVorbisCommentName(const QString& name);

// The pieces of a rewritten FLAC file, from the block walk the reader kept in `meta`: a
// leading ID3v2 tag kept as it is, the rebuilt
// metadata (STREAMINFO, new comments, kept blocks, new front cover, 4096 bytes of
// padding), then the audio frames. Throws TagWriteError (blocked) when the metadata cannot
// be read, a block would exceed 16 MB, or a custom field's name cannot be a comment name.
FilePieces flacPieces(const FileMetadata& meta, const TagEdit& edit);

}  // namespace TagWriter
