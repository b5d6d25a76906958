#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

#include "audio/reader/core/file_source.h"
#include "audio/reader/core/tech_info.h"

// Decoding of MPEG audio frame headers and the analysis of an MP3 file's audio region:
// where the first real frame is, its coding, and the duration from a Xing/Info/VBRI
// header or from the first frame's bit rate.
namespace MPEGHeader {

struct Frame {
    double version = 1;  // 1, 2 or 2.5
    int layer = 3;       // 1, 2 or 3
    int bitrate = 0;     // kbit/s
    int sampleRate = 0;  // Hz
    int padding = 0;
    int channels = 2;
    int length = 0;   // bytes, header included
    int samples = 0;  // per channel in one frame

    bool operator==(const Frame&) const = default;
};

// The window the analysis reads at the start of the audio region.
inline constexpr std::int64_t kWindowBytes = 262144;

// The four header bytes as a frame, or nothing when they are no valid header
// (no sync, reserved version, layer or sample rate, free format or bad bit rate).
std::optional<Frame> parse(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3);

// The piece of the window loaded first; the rest only when the piece cannot settle the search.
inline constexpr std::int64_t kFirstReadBytes = 16384;

// Analyses the audio region [start, end) of a file and fills codec, sampleRate,
// bitrateKbps, channels, vbr, duration and notes of `tech`. Reads one window of at most
// kWindowBytes, in two steps. `fileStart` may hold bytes already read from offset 0; they
// are used in place of the first read when they cover it.
void analyse(const FileSource& file, std::uint64_t start, std::uint64_t end, TechInfo& tech,
             const QByteArray& fileStart = {});

// The same analysis on a window already read from the region's start; `regionLength`
// is the whole region's size (at least the window's).
void analyseWindow(const QByteArray& window, std::uint64_t regionLength, TechInfo& tech);

// True when the search over `piece`, the start of a longer window, finds the same first
// frame and header as the search over the whole window: a frame whose successor was checked
// inside the piece, with room behind it for the Xing/Info and VBRI fields. A frame taken
// alone, or none, could differ once the rest of the window is there.
bool settlesSearch(const QByteArray& piece);

}  // namespace MPEGHeader
