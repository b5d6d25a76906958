#pragma once

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <optional>

#include "audio/reader/core/id3_records.h"

// The blocks an MP3 file may carry behind its audio, peeled off from the end: an ID3v1 tag
// (the last 128 bytes), a Lyrics3v2 block before it and an APEv2 tag before that.
struct Mp3Trailer {
    int64_t audioEnd = 0;  // file offset where the trailer begins (E)
    std::optional<ID3v1Tag> id3v1;
    int64_t lyrics3Length = 0;  // 0 when there is none
    bool hasAPE = false;
    int64_t apeLength = 0;
};

// The trailer search looks at no more than the last 512 KiB behind the ID3v2 tag.
inline constexpr int64_t kTrailerSearchBytes = 524288;

// Gives `length` bytes at position `at` of the tail (fewer or none where it cannot).
using TailBytes = std::function<QByteArray(int64_t at, int64_t length)>;

// Finds the trailer in a tail of `tailLength` bytes (the last bytes of a file of `fileSize`
// bytes whose audio begins at `audioStart`), fetching only the footers it looks at.
Mp3Trailer findTrailer(const TailBytes& bytes, int64_t tailLength, int64_t fileSize, int64_t audioStart);
// The same on a tail already loaded whole. An empty tail finds nothing.
Mp3Trailer findTrailer(const QByteArray& tail, int64_t fileSize, int64_t audioStart);
