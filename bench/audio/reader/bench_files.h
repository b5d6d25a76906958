#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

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

// Runs a tool to its end (two minutes at most); true when it ended well.
bool runTool(const QString& program, const QStringList& arguments);
// The whole file; empty when it can't be read.
QByteArray readFile(const QString& path);

// Encodes one second of a sine with ffmpeg, lame and flac into `folder`.
Sources makeSources(const QString& folder);

// One MP3: an ID3v2.3 tag of common frames, the audio and an ID3v1 tag. Every fourth file
// carries a 4 KB stand-in picture.
QByteArray taggedMP3(const Sources& sources, int number);
// The same over the given MPEG frames, with `cover` as the front cover (none when empty).
QByteArray taggedMP3(const QByteArray& mp3Audio, int number, const QByteArray& cover);
// One FLAC: STREAMINFO, a Vorbis comment block and padding before the audio frames.
QByteArray taggedFLAC(const Sources& sources, int number);
// The same from the given FLAC file, with a PICTURE block of `cover` before the padding
// (none when empty).
QByteArray taggedFLAC(const QByteArray& flacFile, int number, const QByteArray& cover);
// One WAV: fmt, LIST INFO, bext and data.
QByteArray taggedWAV(const QByteArray& pcm, int number);

// The files by kind with the range of their sizes: "2000 MP3 of 17–21 KB, 500 FLAC of ...".
QString describe(const QStringList& files);

// Writes `count` files of each kind and returns their paths in a fixed interleaved order.
QStringList writeLibrary(const QString& folder, const Sources& sources, int mp3s, int flacs, int wavs);

enum class Kind { mp3, flac, wav };
// The bytes of the file of a kind with the given number (counted per kind from 0).
using MakeFile = std::function<QByteArray(Kind kind, int number)>;
// Writes `mp3s`, `flacs` and `wavs` files made by `make` into `folder`, interleaved the way a
// music folder mixes them (four MP3s, a FLAC, a WAV), and returns their paths in that order;
// nothing when a file can't be written.
QStringList writeMix(const QString& folder, int mp3s, int flacs, int wavs, const MakeFile& make);

// A WAV header followed by `audioBytes` bytes of samples, written in pieces.
bool writeLargeWAV(const QString& path, qint64 audioBytes);

}  // namespace benchfiles
