#pragma once

#include <QLatin1String>
#include <QString>
#include <cstdint>
#include <span>

#include "audio/reader/core/audio_container.h"

// What tells the two chunk-file dialects apart, in one constant description each: WAV (RIFF,
// little-endian) and AIFF (IFF, big-endian). The chunk walk, the chunk readers, the piece
// builder and the write check take a dialect instead of asking "is this AIFF?".
struct IFFDialect {
    AudioContainer container;
    bool bigEndian;                             // the byte order of every size field
    QLatin1String audioChunk;                   // the chunk whose body is the audio ("data", "SSND")
    QLatin1String formatChunk;                  // the chunk describing the audio, kept byte for byte ("fmt ", "COMM")
    QLatin1String newID3Chunk;                  // the id an ID3 chunk gets in a file that has none
    bool infoList;                              // text tags live in a "LIST" chunk of type INFO (WAV)
    std::span<const QLatin1String> textChunks;  // chunks that each hold one text tag (AIFF)
    std::span<const QLatin1String> strippedChunks;  // chunks dropped with every tag

    // A 32-bit size field in this dialect's byte order.
    uint32_t size32(const char* bytes) const;
    void appendSize32(QByteArray& out, uint32_t value) const;

    bool isTextChunk(const QString& id) const;
    bool isStripped(const QString& id) const;

    static const IFFDialect wav;
    static const IFFDialect aiff;
};

// Both dialects keep an ID3v2 tag in a chunk of either spelling.
bool isID3ChunkID(const QString& id);
