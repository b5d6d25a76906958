#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Files of the sizes users keep, for the writer's benchmarks: MP3s of 4 to 8 MB behind an
// ID3v2.3 tag with a cover of about 230 KB, FLACs of a few minutes with the same picture, and
// a 200 MB WAV. The encodings are made once per run with ffmpeg, lame and flac; the files are
// then laid out byte by byte, each with its own tags.
namespace realsize {

struct Sources {
    QByteArray cover;       // a JPEG of about 230 KB
    QByteArray mp3Frames;   // 128 kbit/s frames at 48 kHz (384 bytes each), a little over 8 MB
    QByteArray streamInfo;  // the FLAC encoding's STREAMINFO body
    QByteArray flacFrames;  // its audio frames
    bool ok = false;
};

// Encodes the cover, the MP3 frames and `flacSeconds` of stereo 44.1 kHz FLAC into `folder`.
// Not ok when ffmpeg, lame or flac is missing or fails.
Sources makeSources(const QString& folder, int flacSeconds);

// `count` MP3s in `folder` (created), each between 4 and 8 MB: the tag with the cover, the
// frames, an ID3v1 tag. Returns their paths; empty when a file cannot be written.
QStringList writeMP3s(const QString& folder, const Sources& sources, int count);

// `count` FLACs in `folder` (created): STREAMINFO, a Vorbis comment, the picture and padding
// before the frames. Returns their paths; empty when a file cannot be written.
QStringList writeFLACs(const QString& folder, const Sources& sources, int count);

// The sum of the sizes of `files`.
qint64 totalBytes(const QStringList& files);

}  // namespace realsize
