#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "audio/reader/core/file_metadata.h"
#include "audio/reader/flac/flac_block.h"

// Reads a FLAC file's metadata blocks: the stream information, the Vorbis comments and the
// pictures, and lists every block. Never fails: problems become warnings or a write block.
namespace FLACReader {

// The block walk over the file at `path`; nothing when the metadata can't be walked
// (no "fLaC" marker, an unreadable header, a block past the end of the file).
std::optional<FLACBlockWalk> blocks(const QString& path, uint64_t fileSize, QStringList& warnings);
// The same walk over a whole file already in memory.
std::optional<FLACBlockWalk> blocks(const QByteArray& file, QStringList& warnings);

// Fills `meta` from the file at meta.url (meta.tech.fileSize must be set).
void read(FileMetadata& meta);
// Fills `meta` from a whole file already in memory (sets meta.tech.fileSize).
void read(FileMetadata& meta, const QByteArray& file);

// "STREAMINFO", "PADDING", ..., "TYPE n" for types without a name.
QString blockName(uint8_t type);

}  // namespace FLACReader
