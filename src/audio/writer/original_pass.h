#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "audio/reader/core/file_source.h"
#include "audio/writer/file_parts.h"

namespace TagWriter {

// The checksums of the file a write replaces, taken on one pass over it.
struct OriginalDigests {
    QString fileSHA;   // SHA-256 of the whole file
    QString audioSHA;  // SHA-256 of its audio bytes
};

// The SHA-256 of the whole of `original` and of its `audio` range, read in pieces into buffers
// each thread keeps for its next pass. Absent when a read fails or the range lies outside the
// file.
std::optional<OriginalDigests> digestOriginal(const FileSource& original, ByteRange audio);

// The same, writing the new file on the way: the concatenation of `pieces` goes to the
// descriptor `out` (from offset 0). A file below 8 MiB is read once, in order, on the calling
// thread: each piece of the original is hashed for both checksums and written (the range
// pieces' parts of it) while it is at hand. A larger one goes three ways at once, each on its
// own reading so that none waits for another: the whole file hashed, the audio hashed, the new
// file copied in the kernel and started on its way to the disk as it grows. Does not flush.
// Throws TagWriteError (io): "the original file ended early." when a range piece reaches past
// the end of `original` or a read comes back short, "the file could not be read." when `audio`
// lies outside it, else the failing write's own text.
OriginalDigests assembleDigesting(const FilePieces& pieces, const FileSource& original, ByteRange audio, int out);

// Whether `length` bytes of `a` from `aStart` equal those of `b` from `bStart`; false when
// either cannot be read whole. Reads into the calling thread's kept buffers; a long stretch is
// compared in parts on several threads.
bool sameBytes(const FileSource& a, std::uint64_t aStart, const FileSource& b, std::uint64_t bStart,
               std::uint64_t length);

}  // namespace TagWriter
