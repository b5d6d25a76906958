#pragma once

#include "audio/reader/core/file_metadata.h"
#include "audio/reader/core/file_source.h"
#include "audio/writer/tag_edit.h"

namespace TagWriter {

// The checks of a rebuilt file before it may replace the original, in this order: the audio
// has the same length and the same bytes, the container's own check (format chunk, stream
// information), every field the edit sets reads back (a cleared one reads empty), and every
// other common value reads as before.
// `original` is the file `before` was read from; `after` is the rebuilt file read back from
// `rebuilt`. Throws TagWriteError (verify).
void verifyRebuilt(const FileMetadata& before, const FileSource& original, const FileMetadata& after,
                   const FileSource& rebuilt, const TagEdit& edit);

// The same checks one by one, in that order, for a write that compares the audio bytes on its
// pass over the original (digestOriginal): the audio length; the audio bytes, given whether
// they are the same; the container's own check and the values.
void verifyAudioLength(const FileMetadata& before, const FileMetadata& after);
void verifyAudioBytes(bool same);
void verifyTags(const FileMetadata& before, const FileMetadata& after, const TagEdit& edit);

}  // namespace TagWriter
