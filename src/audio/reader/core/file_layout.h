#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>
#include <variant>

// How a file is laid out, as its reader walked it: the chunks of a WAV or AIFF file, the
// metadata blocks of a FLAC file. The reader keeps the walk in the file's metadata, and the
// writer's piece builders rebuild the file from it instead of walking the file again.

// One chunk of a RIFF (WAV) or IFF (AIFF) file as the chunk walk finds it.
struct IFFChunk {
    QString id;                 // the four header bytes as text ("fmt ", "LIST", "SSND")
    uint64_t headerOffset = 0;  // file offset of the 8-byte chunk header
    // The size field as stored; for a WAV "data" chunk sized 0xFFFFFFFF, the ds64 data size.
    uint64_t size = 0;
    // The body (fewer bytes than `size` when the file ends inside it); absent for the audio
    // chunk, for chunks larger than `maxPayload`, and for the large ID3 chunks a size-and-kind
    // read leaves unloaded.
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

// Why a chunk walk stopped.
enum class WalkEnd {
    end,            // the file ended where a chunk ended (or fewer than 8 bytes were left)
    badHeader,      // bytes that are no chunk header: unreadable data after the last chunk
    truncated,      // the last chunk says it is longer than the rest of the file
    tooManyChunks,  // the walk reached its chunk limit
};

// What the chunk walk finds: the outer id, the form type and the chunks in file order.
struct ChunkWalk {
    QString form;      // bytes 0-3: "RIFF", "RF64", "BW64" or "FORM"
    QString formType;  // bytes 8-11: "WAVE", "AIFF", "AIFC" (not checked by the walk)
    QList<IFFChunk> list;
    std::optional<DS64Sizes> ds64;  // present when a usable ds64 chunk was found
    WalkEnd end = WalkEnd::end;

    bool operator==(const ChunkWalk&) const = default;
};

// One FLAC metadata block as the block walk finds it.
struct FLACBlock {
    uint8_t type = 0;     // the header's first byte without the last-block flag: 0 to 127
    uint64_t offset = 0;  // file offset of the 4-byte block header
    QByteArray data;      // the block body
    // Bytes at the end of the body that were not read: a picture's image left out by a
    // size-and-kind read (PictureRead), whose `data` holds only the block's first bytes.
    uint64_t unreadBytes = 0;

    uint64_t size() const { return uint64_t(data.size()) + unreadBytes; }

    bool operator==(const FLACBlock&) const = default;
};

// What the FLAC block walk finds.
struct FLACBlockWalk {
    uint64_t prefix = 0;  // bytes before the "fLaC" marker (a leading ID3v2 tag), else 0
    QList<FLACBlock> blocks;
    uint64_t audioStart = 0;  // just after the last metadata block walked

    bool operator==(const FLACBlockWalk&) const = default;
};

// Nothing (MP3, whose layout the technical details hold; M4A and other files, which are not
// rewritten; a FLAC file whose metadata could not be walked), a chunk walk or a block walk.
using FileLayout = std::variant<std::monostate, ChunkWalk, FLACBlockWalk>;
