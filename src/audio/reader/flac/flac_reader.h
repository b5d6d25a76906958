#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "audio/reader/core/file_layout.h"
#include "audio/reader/core/file_metadata.h"
#include "audio/reader/core/file_source.h"

// Reads a FLAC file's metadata blocks: the stream information, the Vorbis comments and the
// pictures, and lists every block. Never fails: problems become warnings or a write block.
namespace FLACReader {

// The block walk over `file`; nothing when the metadata can't be walked (no "fLaC" marker,
// an unreadable header, a block past the end of the file).
std::optional<FLACBlockWalk> blocks(const FileSource& file, QStringList& warnings);

// Fills `meta` from `file` (meta.tech.fileSize must be set) and keeps the walk as its layout.
// A size-and-kind read (PictureRead) passes over the pictures' images.
void read(FileMetadata& meta, const FileSource& file, PictureRead pictures = PictureRead::withBytes);

// "STREAMINFO", "PADDING", ..., "TYPE n" for types without a name.
QString blockName(uint8_t type);

}  // namespace FLACReader
