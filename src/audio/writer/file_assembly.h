#pragma once

#include <QString>

#include "audio/reader/core/file_source.h"
#include "audio/writer/file_parts.h"
#include "audio/writer/tag_write_error.h"

namespace TagWriter {

// Largest stretch of the old file held in memory while copying a range piece.
inline constexpr std::int64_t kCopyPieceBytes = 4 * 1024 * 1024;

// The error of a copy from a file that holds fewer bytes than its pieces ask for (it shrank
// since it was read, say): "the original file ended early.".
TagWriteError originalEndedEarly();

// When the bytes written to a new file start on their way to the disk.
enum class Writeback {
    Later,      // left to the flush, or to the system
    AsWritten,  // every few megabytes, as soon as they are written (without waiting for them)
};

// Writes the concatenation of `pieces` to the descriptor `out` (from its current position),
// copying range pieces from `from` (in the kernel where the file system allows, else through
// memory in pieces of at most 4 MiB). Does not flush. Throws TagWriteError (io): "the original
// file ended early." when a range reaches past the end of `from`, else the failure's own text.
void assemble(const FilePieces& pieces, const FileSource& from, int out, Writeback writeback = Writeback::Later);

// Creates the file `to` (replacing one of that name), writes the pieces into it from the file
// at `from` and flushes it to stable storage. Throws TagWriteError (io), "could not create the
// temporary file." when either file cannot be opened; a partial file may remain at `to`.
void assemble(const FilePieces& pieces, const QString& from, const QString& to);

}  // namespace TagWriter
