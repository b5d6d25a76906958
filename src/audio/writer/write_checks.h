#pragma once

#include "audio/reader/core/file_metadata.h"
#include "audio/reader/core/file_source.h"
#include "audio/writer/tag_edit.h"

namespace TagWriter {

// Whether `length` bytes of `a` from `aStart` equal those of `b` from `bStart`; false when
// either cannot be read whole. Large ranges are compared on several threads.
bool sameBytes(const FileSource& a, uint64_t aStart, const FileSource& b, uint64_t bStart, uint64_t length);

// The checks of a rebuilt file before it may replace the original, in this order: the audio
// has the same length and the same bytes, the container's own check (format chunk, stream
// information), every field the edit sets reads back (a cleared one reads empty), and every
// other common value reads as before.
// `original` is the file `before` was read from; `after` is the rebuilt file read back from
// `rebuilt`. Throws TagWriteError (verify).
void verifyRebuilt(const FileMetadata& before, const FileSource& original, const FileMetadata& after,
                   const FileSource& rebuilt, const TagEdit& edit);

}  // namespace TagWriter
