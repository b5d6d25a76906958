#pragma once

#include <QByteArray>
#include <QString>
#include <map>
#include <optional>

#include "audio/reader/core/file_metadata.h"
#include "audio/reader/riff/iff_dialect.h"
#include "audio/writer/file_parts.h"
#include "audio/writer/tag_edit.h"

namespace TagWriter {

// A serialised chunk: id, 32-bit payload length in the file's byte order, payload, and a
// zero pad byte after an odd payload (not counted in the length).
QByteArray chunk(const QString& id, const QByteArray& payload, bool bigEndian);

// The complete new "LIST" INFO chunk for a WAV file; absent when no item remains.
std::optional<QByteArray> infoList(const FileMetadata& meta, const TagEdit& edit);

// A bext body with the patchable text fields overwritten (Latin-1, cut and zero-padded to
// each field's width). Other keys are ignored; the body's length never changes.
QByteArray patchedBext(const QByteArray& body, const std::map<QString, QString>& fields);

// The pieces of a rewritten WAV or AIFF file, from the chunk walk the reader kept in `meta`:
// every chunk kept in its order, the audio copied unchanged, the tag chunks rebuilt, a chunk
// the file ends inside left out. Throws TagWriteError (blocked) for a file read without its
// walk, a chunk too large to carry over or a result beyond 4 GB.
FilePieces iffPieces(const FileMetadata& meta, const TagEdit& edit, const IFFDialect& dialect);

}  // namespace TagWriter
