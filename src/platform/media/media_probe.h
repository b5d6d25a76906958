#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// What the media framework tells about a file without decoding it: container, duration,
// the first audio stream and the metadata items with any attached pictures.
struct MediaMetadataItem {
    // The item's key. For MP4 files the atom name ("©nam", "aART", "trkn", "covr"),
    // for freeform MP4 items and other containers the container's own key text.
    QString key;
    // "mp4:" + key for MP4 atoms, else the container family + ":" + key ("ogg:TITLE").
    QString identifier;
    bool isArtwork = false;
    std::optional<QString> stringValue;
    std::optional<QByteArray> dataValue;  // picture bytes of artwork items
    QString mimeType;                     // of artwork: "image/png", "image/jpeg", ... (from the bytes)

    friend bool operator==(const MediaMetadataItem&, const MediaMetadataItem&) = default;
};

struct MediaAudioTrack {
    double estimatedDataRate = 0;  // bits per second; 0 when unknown
    double sampleRate = 0;
    int channels = 0;
    int bitsPerChannel = 0;  // bits of PCM and lossless samples; 0 for lossy codecs
    // Four-character format id: ".mp3", "aac ", "alac", "flac", "lpcm", else FFmpeg's
    // codec name (e.g. "vorbis", "opus").
    QString formatId;
    QString codecName;  // FFmpeg's descriptive codec name, e.g. "AAC (Advanced Audio Coding)"

    friend bool operator==(const MediaAudioTrack&, const MediaAudioTrack&) = default;
};

struct MediaProbe {
    bool opened = false;                        // false: the file could not be opened; everything else is empty
    QString containerName;                      // FFmpeg's demuxer name, e.g. "mov,mp4,m4a,3gp,3g2,mj2", "ogg"
    QString containerLongName;                  // e.g. "QuickTime / MOV"
    bool isMP4Family = false;                   // MP4 / M4A / MOV
    std::optional<double> durationSeconds;      // none when the container gives no duration
    double bitRate = 0;                         // overall bits per second; 0 when unknown
    std::optional<MediaAudioTrack> audioTrack;  // the first audio stream
    QList<MediaMetadataItem> items;             // text items in container order, then artwork items

    // Convenience view of the artwork items.
    QList<MediaMetadataItem> pictures() const;
};

namespace MediaProbing {

// Opens a local file and reads its header. Never throws: a file that cannot be opened
// gives opened == false.
MediaProbe probe(const QString& path);

// "image/png", "image/jpeg", "image/gif", "image/bmp", "image/webp" by the leading bytes;
// "image/jpeg" when none matches (the container said it is a picture).
QString pictureMimeType(const QByteArray& data);

}  // namespace MediaProbing
