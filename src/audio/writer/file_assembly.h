#pragma once

#include <QString>

#include "audio/writer/file_parts.h"

namespace TagWriter {

// Largest stretch of the old file held in memory while copying a range piece.
inline constexpr std::int64_t kCopyPieceBytes = 4 * 1024 * 1024;

// Writes a new file at `to` that is the concatenation of `pieces`, copying range pieces
// from the file at `from` in pieces of at most 4 MiB, and flushes it to stable storage
// (unless `flush` is false: then the caller flushes it with flushToDisk before using it).
// Throws TagWriteError (io) on any failure; a partial file may remain at `to`.
void assemble(const FilePieces& pieces, const QString& from, const QString& to, bool flush = true);

// Flushes a written file to stable storage. Throws TagWriteError (io) on failure.
void flushToDisk(const QString& path);

}  // namespace TagWriter
