#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

#include "audio/reader/core/file_layout.h"
#include "audio/reader/core/file_metadata.h"
#include "audio/reader/core/file_source.h"
#include "audio/reader/riff/iff_dialect.h"

// Reads WAV (RIFF, RF64, BW64) and AIFF / AIFF-C files: the chunk walk, the chunk listing,
// the audio range, the contents of the chunks that carry format details and tags, and
// whether the file may be written. Never fails: problems become warnings or a write block.
namespace RIFFReader {

// The chunk walk over `file` in the given dialect. Warnings are appended to `warnings`.
ChunkWalk chunks(const FileSource& file, const IFFDialect& dialect, QStringList& warnings);

// Fills `meta` from `file` (meta.tech.fileSize must be set) and keeps the walk as its layout.
void read(FileMetadata& meta, const FileSource& file, const IFFDialect& dialect);

// Why a walk that ended this way makes the file unsafe to rewrite; absent when it does not.
std::optional<QString> writeBlock(WalkEnd end);

// The short label shown beside a chunk in the listing ("format", "INFO tags", ...).
QString note(const IFFChunk& chunk);

// The chunk interpreters, called by read() after the walk.
void readWAV(FileMetadata& meta, const ChunkWalk& walk);
void readAIFF(FileMetadata& meta, const ChunkWalk& walk);

// An IEEE 754 80-bit extended number stored big-endian (the AIFF sample rate); 0 for fewer
// than 10 bytes.
double extended80(const QByteArray& bytes);

// The common field an INFO item stands for: the key whose INFO id it is; IWRI ("written by")
// has no key of its own but names the songwriter, so it reads as the composer.
std::optional<TagKey> infoTagKey(const QString& id);

// Labels of the RIFF INFO item ids.
const QHash<QString, QString>& infoNames();

}  // namespace RIFFReader
