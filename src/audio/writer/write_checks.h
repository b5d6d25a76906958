#pragma once

#include <functional>

#include "audio/reader/core/file_metadata.h"
#include "audio/reader/core/file_source.h"
#include "audio/writer/tag_edit.h"

namespace TagWriter {

// The checks of a rebuilt file before it may replace the original, in this order: the audio
// has the same length and the same bytes, the container's own check (format chunk, stream
// information), every field the edit sets reads back (a cleared one reads empty), and every
// other common value reads as before.
// `original` is the file `before` was read from; `after` is the rebuilt file read back from
// `rebuilt`. The audio is compared byte for byte (what the audio checksum stands for, without
// hashing it a second time). Throws TagWriteError (verify).
void verifyRebuilt(const FileMetadata& before, const FileSource& original, const FileMetadata& after,
                   const FileSource& rebuilt, const TagEdit& edit);
// The same with the audio bytes compared by `sameAudio`, called once the lengths agree.
void verifyRebuilt(const FileMetadata& before, const FileMetadata& after, const TagEdit& edit,
                   const std::function<bool()>& sameAudio);

}  // namespace TagWriter
