#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "audio/reader/core/file_source.h"

namespace TagWriter {

// What one pass over the file a write replaces finds.
struct OriginalDigests {
    QString fileSHA;        // SHA-256 of the whole file
    QString audioSHA;       // SHA-256 of its audio bytes
    bool audioSame = true;  // whether the new file holds those audio bytes (when one was given)
};

// Reads `original` once, in pieces, for the SHA-256 of the whole file and of its `audio`
// range, and with `rebuilt` compares that range with the rebuilt file's audio from
// `rebuiltAudioStart` (of the same length) on the way. The pieces go into buffers each thread
// keeps for the next pass; a large file is hashed on two threads while the next pieces are
// read. Absent when a read fails or a range lies outside its file.
std::optional<OriginalDigests> digestOriginal(const FileSource& original, ByteRange audio,
                                              const FileSource* rebuilt = nullptr, std::uint64_t rebuiltAudioStart = 0);

// Whether `length` bytes of `a` from `aStart` equal those of `b` from `bStart`; false when
// either cannot be read whole. Reads into the calling thread's kept buffers.
bool sameBytes(const FileSource& a, std::uint64_t aStart, const FileSource& b, std::uint64_t bStart,
               std::uint64_t length);

}  // namespace TagWriter
