#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The files the reader benchmark reads, made once per run in a temporary folder: one short
// encoding per container from ffmpeg, lame and flac, then copies that each carry their
// own tags, laid out byte by byte here.
namespace benchfiles {

struct Sources {
    QByteArray mp3Audio;  // MPEG frames of a lame encoding, without tags
    QByteArray flacFile;  // a whole FLAC file without padding
    QByteArray pcm;       // 16-bit stereo 44.1 kHz samples
    bool ok = false;
};

// Encodes one second of a sine with ffmpeg, lame and flac into `folder`.
Sources makeSources(const QString& folder);

// One MP3: an ID3v2.3 tag of common frames, the audio and an ID3v1 tag.
QByteArray taggedMP3(const Sources& sources, int number);
// One FLAC: STREAMINFO, a Vorbis comment block and padding before the audio frames.
QByteArray taggedFLAC(const Sources& sources, int number);
// One WAV: fmt, LIST INFO, bext and data.
QByteArray taggedWAV(const QByteArray& pcm, int number);

// Writes `count` files of each kind and returns their paths in a fixed interleaved order.
QStringList writeLibrary(const QString& folder, const Sources& sources, int mp3s, int flacs, int wavs);

// A WAV header followed by `audioBytes` bytes of samples, written in pieces.
bool writeLargeWAV(const QString& path, qint64 audioBytes);

}  // namespace benchfiles
