#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

// One embedded picture (ID3 APIC frame, FLAC PICTURE block, MP4 cover art).
struct Picture {
    QString mime;
    uint8_t type = 3;  // the ID3 / FLAC picture-type code; 3 is the front cover
    QString description;
    QByteArray data;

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
