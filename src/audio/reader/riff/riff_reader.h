#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

#include "audio/reader/core/file_layout.h"
#include "audio/reader/core/file_metadata.h"
#include "audio/reader/core/file_source.h"
#include "audio/reader/riff/iff_dialect.h"

// Reads WAV (RIFF, RF64, BW64) and AIFF / AIFF-C files: the chunk walk, the chunk listing,
// the audio range, the contents of the chunks that carry format details and tags, and
// whether the file may be written. Never fails: problems become warnings or a write block.
namespace RIFFReader {

// The chunk walk over `file` in the given dialect. Warnings are appended to `warnings`. A
// size-and-kind read leaves the bodies of large ID3 chunks unloaded: their tags are read
// frame by frame from the file, passing over the pictures' images.
ChunkWalk chunks(const FileSource& file, const IFFDialect& dialect, QStringList& warnings,
                 PictureRead pictures = PictureRead::withBytes);

// Fills `meta` from `file` (meta.tech.fileSize must be set) and keeps the walk as its layout.
void read(FileMetadata& meta, const FileSource& file, const IFFDialect& dialect,
          PictureRead pictures = PictureRead::withBytes);

// Whether this is an ID3 chunk whose body a size-and-kind walk left unloaded (its tag is read
// from the file instead).
bool leftUnloaded(const IFFChunk& chunk);

// Why a walk that ended this way makes the file unsafe to rewrite; absent when it does not.
std::optional<QString> writeBlock(WalkEnd end);

// The short label shown beside a chunk in the listing ("format", "INFO tags", ...).
QString note(const IFFChunk& chunk);

// Reads the tag of one ID3 chunk into the record, from its body or from the file.
using ID3ChunkRead = std::function<void(FileMetadata& meta, const IFFChunk& chunk)>;

// The chunk interpreters, called by read() after the walk; `id3` takes each ID3 chunk.
void readWAV(FileMetadata& meta, const ChunkWalk& walk, const ID3ChunkRead& id3);
void readAIFF(FileMetadata& meta, const ChunkWalk& walk, const ID3ChunkRead& id3);

// An IEEE 754 80-bit extended number stored big-endian (the AIFF sample rate); 0 for fewer
// than 10 bytes.
double extended80(const QByteArray& bytes);

// The common field an INFO item stands for: the key whose INFO id it is; IWRI ("written by")
// has no key of its own but names the songwriter, so it reads as the composer.
std::optional<TagKey> infoTagKey(const QString& id);

// Labels of the RIFF INFO item ids.
const QHash<QString, QString>& infoNames();

// One item of a LIST INFO body, as the item walk finds it.
struct InfoItem {
    QString id;          // the four id bytes, each byte one character (ids need not be printable)
    int64_t offset = 0;  // where the item's 8-byte header starts in the body
    int64_t size = 0;    // the size its header gives, without the pad byte after an odd size

    int64_t end() const { return offset + 8 + size + (size % 2); }
};

// The items of a LIST INFO body (starting with "INFO"), in order, up to the first that runs
// past the body. The reader and the writer both walk the list with this, so they agree on
// where each item starts and ends.
QList<InfoItem> infoItems(const QByteArray& body);

}  // namespace RIFFReader
