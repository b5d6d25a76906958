#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

#include "audio/reader/core/id3_records.h"

// The self-test's audio files, generated in memory byte for byte: the same call always gives
// the same bytes, so checksums taken before and after a tag write prove what changed. The
// builders never touch the disk and never fail; the arguments the self-test uses are the
// only ones they are made for (no negative counts, sample sizes of 1 to 4 bytes).
namespace TagSelfTest {

// A chunk id with its body, written unchanged into a WAV file.
using ExtraChunk = std::pair<QString, QByteArray>;

// Interleaved little-endian PCM of a sine: every channel of a frame carries the same sample,
// sin(2π·freq·i / rate) · amplitude · full scale, truncated toward zero.
QByteArray pcm(std::int64_t frames, int channels, int bytes, double amplitude = 0.5, double freq = 440.0,
               double rate = 44100.0);

struct WavOptions {
    int channels = 2;
    int rate = 44100;
    int bits = 16;
    double seconds = 1.0;
    std::vector<ExtraChunk> extraChunks;  // between "fmt " and "data", in this order
    double freq = 440.0;
    double amplitude = 0.5;
};
// A complete RIFF/WAVE file: "fmt ", the extra chunks, then "data" with the sine.
QByteArray wav(const WavOptions& options = {});

// A 631-byte Broadcast WAV "bext" body: the description (its first 256 UTF-8 bytes, cut even
// inside a character), originator "Cadenzo Test", version 1, a fixed coding history.
QByteArray bext(const QString& description);

// A complete AIFF file of 16-bit stereo at 44,100 Hz with a "NAME" chunk "Old AIFF Name".
QByteArray aiff(double seconds = 0.5);

// MPEG-1 Layer III frame headers at 128 kbit/s and 44,100 Hz with filler payloads; every
// third frame (0, 3, 6, ...) carries the padding bit and one byte more.
QByteArray mp3Frames(int count);

// An ID3v2 tag of the frames with 64 bytes of padding, as the tag writer serialises it;
// `unsync` applies the unsynchronisation scheme to everything after the header.
QByteArray id3Tag(std::uint8_t major, const QList<ID3Frame>& frames, bool unsync = false);

// A FLAC file: STREAMINFO, a Vorbis comment "TITLE=Old FLAC Title", 100 bytes of padding,
// then 20,000 bytes that stand for the frames.
QByteArray flac();

// A 70-byte PNG of one opaque red pixel.
QByteArray png();

// One file of the tag round-trip set.
struct Fixture {
    QString name;
    QByteArray bytes;
};
// The tag round-trip's files, in the order its groups use them: "Master Test.wav",
// "Song.mp3", "Unsync.mp3", "Song.aiff", "Song.flac", "Broken.wav", "Tone.wav".
std::vector<Fixture> tagFixtures();

// Writes a fixture's bytes to a file: the one operation here that touches the disk. Throws
// SaveError when they cannot all be saved.
void writeFixture(const QString& path, const QByteArray& bytes);

}  // namespace TagSelfTest
