#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

// One chunk of a RIFF (WAV) or IFF (AIFF) file as the chunk walk finds it; the tag writer
// rebuilds the file from the same list.
struct IFFChunk {
    QString id;                 // the four header bytes as text ("fmt ", "LIST", "SSND")
    uint64_t headerOffset = 0;  // file offset of the 8-byte chunk header
    // The size field as stored; for a WAV "data" chunk sized 0xFFFFFFFF, the ds64 data size.
    uint64_t size = 0;
    // The body; absent for the audio chunk and for chunks larger than `maxPayload`.
    std::optional<QByteArray> payload;

    // Bodies up to this size are loaded; larger ones are only listed.
    static constexpr uint64_t maxPayload = 16 * 1024 * 1024;

    uint64_t payloadOffset() const { return headerOffset + 8; }
    uint64_t paddedEnd() const { return headerOffset + 8 + size + (size % 2); }

    bool operator==(const IFFChunk&) const = default;
};

// The 64-bit sizes an RF64/BW64 file keeps in its ds64 chunk.
struct DS64Sizes {
    uint64_t riffSize = 0;
    uint64_t dataSize = 0;
    bool operator==(const DS64Sizes&) const = default;
};

// What the chunk walk finds: the outer id, the form type and the chunks in file order.
struct ChunkWalk {
    QString form;      // bytes 0-3: "RIFF", "RF64", "BW64" or "FORM"
    QString formType;  // bytes 8-11: "WAVE", "AIFF", "AIFC" (not checked by the walk)
    QList<IFFChunk> list;
    std::optional<DS64Sizes> ds64;  // present when a usable ds64 chunk was found
    bool tooManyChunks = false;     // the walk stopped at its chunk limit
};
