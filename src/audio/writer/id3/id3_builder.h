#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>

#include "audio/reader/core/file_metadata.h"
#include "audio/writer/file_parts.h"
#include "audio/writer/tag_edit.h"

namespace TagWriter {

// Applies an edit to a file's ID3v2 tag (absent when the file has none): the new frames
// in the version to write (3 or 4; 2.2 is written as 2.3). Absent when no frame is left.
std::optional<ID3Tag> buildID3(const std::optional<ID3Tag>& existing, const TagEdit& edit, std::uint8_t defaultMajor);

// The tag's bytes: header, frames, then `padding` zero bytes. Frames whose id is not four
// characters are left out.
QByteArray serialize(const ID3Tag& tag, int padding);

// serialize, refusing (blocked) a tag too large for the 28-bit sizes of its header.
QByteArray serializeChecked(const ID3Tag& tag, int padding);

// The 128-byte ID3v1.1 tag holding the file's values as the edit leaves them.
QByteArray id3v1(const FileMetadata& meta, const TagEdit& edit);

// The pieces of a rewritten MP3: new ID3v2 tag, the audio, kept trailing tags, ID3v1.
// Throws TagWriteError (blocked) only for a tag beyond the format's size limit.
FilePieces mp3Pieces(const FileMetadata& meta, const TagEdit& edit);

}  // namespace TagWriter
