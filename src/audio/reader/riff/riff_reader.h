#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include "audio/reader/core/file_metadata.h"
#include "audio/reader/riff/iff_chunk.h"

// Reads WAV (RIFF, RF64, BW64) and AIFF / AIFF-C files: the chunk walk, the chunk listing,
// the audio range, the contents of the chunks that carry format details and tags, and
// whether the file may be written. Never fails: problems become warnings or a write block.
namespace RIFFReader {

// The chunk walk over the file at `path`. Warnings are appended to `warnings`.
ChunkWalk chunks(const QString& path, bool bigEndian, uint64_t fileSize, QStringList& warnings);
// The same walk over a whole file already in memory.
ChunkWalk chunks(const QByteArray& file, bool bigEndian, QStringList& warnings);

// Fills `meta` from the file at meta.url (meta.tech.fileSize must be set).
void read(FileMetadata& meta, bool bigEndian);
// Fills `meta` from a whole file already in memory (sets meta.tech.fileSize).
void read(FileMetadata& meta, const QByteArray& file, bool bigEndian);

// The short label shown beside a chunk in the listing ("format", "INFO tags", ...).
QString note(const IFFChunk& chunk);

// The chunk interpreters, called by read() after the walk.
void readWAV(FileMetadata& meta, const QList<IFFChunk>& list, const QString& form, bool ds64);
// `formType` is the form type at offset 8 of the file ("AIFF" or "AIFC").
void readAIFF(FileMetadata& meta, const QList<IFFChunk>& list, const QString& formType);

// An IEEE 754 80-bit extended number stored big-endian (the AIFF sample rate); 0 for fewer
// than 10 bytes.
double extended80(const QByteArray& bytes);

// Labels of the RIFF INFO item ids.
const QHash<QString, QString>& infoNames();

}  // namespace RIFFReader
