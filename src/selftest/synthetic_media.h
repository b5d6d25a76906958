#pragma once

#include <QColor>
#include <QString>
#include <QtGlobal>
#include <vector>

// The generated files of the performance catalogue and the speed check: 24-bit stereo WAV
// masters of a swelling tone with a little noise, and large JPEG covers of a gradient with
// sixty circles. Both are the same for the same seed. Each file is written whole to a
// temporary file and renamed into place; a file that cannot be written is left out.
namespace PerfHarness {

// The longest master whose sizes fit the WAV header's 32-bit fields, and the largest seed
// of one.
inline constexpr qint64 maxMasterSeconds = 14913;
inline constexpr qint64 maxMasterSeed = 4294967288;

// Writes `seconds` of a 48 kHz, 24-bit stereo master: a tone of 110 × (seed mod 5 + 1) Hz
// under a slow swell, with noise from a generator started at the seed. False, writing
// nothing, when the seconds or the seed are out of range (negative or above the maxima).
bool writeWAV(const QString& path, qint64 seconds, qint64 seed);

// One circle of a cover, in the cover's 3000-unit square with the origin at the bottom
// left and y upwards: its bounding square's corner, its diameter and its hue (0…1).
struct CoverCircle {
    qint64 x = 0;
    qint64 y = 0;
    qint64 diameter = 0;
    double hue = 0;
};

// What a cover shows: a gradient from `from` (bottom left) to `to` (top right) and sixty
// half-transparent circles over it, in order.
struct CoverDesign {
    QColor from;
    QColor to;
    std::vector<CoverCircle> circles;
};
CoverDesign coverDesign(quint64 seed);

// The cover edge of the catalogue and the speed check.
inline constexpr int coverEdge = 3000;

// Writes the cover of `seed` as an `edge` × `edge` JPEG (quality 85). False when the seed
// is negative, the edge is not positive, or the picture cannot be made or written.
bool writeArtwork(const QString& path, qint64 seed, int edge = coverEdge);

}  // namespace PerfHarness
