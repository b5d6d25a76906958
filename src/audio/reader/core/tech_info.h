#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// The technical details of an audio file. `audioStart` and `audioLength` delimit the bytes
// every tag write keeps unchanged and the audio checksum covers.
struct TechInfo {
    QString format;
    QString codec;
    double bitrateKbps = 0;
    bool vbr = false;
    double sampleRate = 0;
    int bitDepth = 0;
    int channels = 0;
    double duration = 0;  // seconds
    uint64_t fileSize = 0;
    uint64_t audioStart = 0;
    uint64_t audioLength = 0;
    QStringList notes;

    // "—" for none, "Mono", "Stereo", else "N channels".
    QString channelText() const;

    bool operator==(const TechInfo&) const = default;
};
