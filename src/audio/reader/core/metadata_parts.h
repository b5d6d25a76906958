#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <cstdint>
#include <optional>

// What a read does with the images of embedded pictures (ID3 APIC frames, FLAC PICTURE
// blocks): keep their bytes in the record, or learn only each picture's size and kind
// (type, MIME type, description, and the dimensions a FLAC block states) without reading
// its image at all. A record read for size and kind can't be written back.
enum class PictureRead { withBytes, sizeAndKind };

// One embedded picture (ID3 APIC frame, FLAC PICTURE block, MP4 cover art).
struct Picture {
    QString mime;
    uint8_t type = 3;  // the ID3 / FLAC picture-type code; 3 is the front cover
    QString description;
    QByteArray data;
    // The image's size in bytes when a size-and-kind read left it unread (`data` is empty then).
    std::optional<int64_t> unreadSize;
    // Width and height in pixels as a FLAC picture block states them; absent where the block
    // states none (0) or the format keeps none beside the image (ID3, MP4).
    std::optional<QSize> dimensions;

    // The image's size in bytes, read or not.
    int64_t size() const { return unreadSize.value_or(data.size()); }

    // "Front cover", ...; "Type N" above 20.
    QString typeName() const;
    static QString typeName(uint8_t type);

    bool operator==(const Picture&) const = default;
};

// One chunk, metadata block or tag of a file as listed for the user.
struct ChunkInfo {
    QString fourCC;
    uint64_t offset = 0;  // where its header begins
    uint64_t size = 0;    // as the reader reports it (the header's size field for RIFF/AIFF)
    QString note;

    // offset-fourCC
    QString id() const;

    bool operator==(const ChunkInfo&) const = default;
};

// The Broadcast WAV description chunk (EBU Tech 3285).
struct BextInfo {
    QString description;
    QString originator;
    QString originatorReference;
    QString originationDate;
    QString originationTime;
    uint64_t timeReference = 0;  // samples since midnight
    uint16_t version = 0;
    // The first 32 bytes of the 64-byte UMID as upper-case hex; empty when all 64 are zero.
    QString umid;
    std::optional<double> loudnessValue;  // LUFS
    std::optional<double> loudnessRange;  // LU
    std::optional<double> maxTruePeak;    // dBTP
    QString codingHistory;

    bool operator==(const BextInfo&) const = default;
};
