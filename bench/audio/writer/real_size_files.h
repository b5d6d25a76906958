#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Files of the sizes users keep, for the writer's benchmarks: MP3s of 4 to 8 MB behind an
// ID3v2.3 tag with a cover of about 230 KB, and FLACs of a few minutes with the same picture.
// The encodings and their tags are made once per run by ffmpeg, lame and flac; the MP3s are
// then cut to their sizes.
namespace realsize {

struct Sources {
    QByteArray mp3Tag;      // an ID3v2.3 tag of common frames, the cover and 2 KB of padding, by lame
    QByteArray mp3Frames;   // 128 kbit/s frames at 48 kHz (384 bytes each), a little over 8 MB
    QByteArray mp3Trailer;  // the ID3v1 tag lame writes with it
    QByteArray flacFile;    // a whole FLAC by flac: comments, the cover, 4 KB of padding, the audio
    bool ok = false;
};

// Encodes a cover of about 230 KB, the MP3 frames and tags, and `flacSeconds` of stereo
// 44.1 kHz FLAC, in `folder`. Not ok when ffmpeg, lame or flac is missing or fails.
Sources makeSources(const QString& folder, int flacSeconds);

// `count` MP3s in `folder` (created), each between 4 and 8 MB: the tag, the frames, the ID3v1
// tag. Returns their paths; empty when a file cannot be written.
QStringList writeMP3s(const QString& folder, const Sources& sources, int count);

// `count` copies of the FLAC in `folder` (created). Returns their paths; empty when a file
// cannot be written.
QStringList writeFLACs(const QString& folder, const Sources& sources, int count);

// The sum of the sizes of `files`.
qint64 totalBytes(const QStringList& files);

}  // namespace realsize
