#pragma once

#include <cstdint>
#include <optional>

class FileSource;

namespace MP4Atoms {

// The tempo (beats per minute) of an MP4 file's "tmpo" item, found by a small walk of the
// atoms moov/udta/meta/ilst/tmpo/data: every size checked against its parent, at most a few
// thousand atoms looked at per level, only atom headers and the value read. The media
// framework does not pass this item on. Absent when the file has none or it is damaged.
std::optional<uint64_t> tempo(const FileSource& file);

}  // namespace MP4Atoms
