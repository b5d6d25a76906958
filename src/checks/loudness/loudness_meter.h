#pragma once

// Loudness of an audio file after ITU-R BS.1770-4 and EBU R128: integrated loudness,
// loudness range, true peak, sample peak and the duration actually read. Pure computation:
// no state between calls, safe to run on several threads at once.

#include <QString>
#include <functional>

#include "checks/loudness/loudness_filters.h"
#include "checks/loudness/loudness_report.h"
#include "platform/error.h"

// Why a file could not be measured at all; text() names the file and the cause.
class LoudnessError : public AppError {
public:
    explicit LoudnessError(const QString& text) : AppError(Domain::media, text) {}
};

namespace LoudnessMeter {

struct Measurement {
    LoudnessReport report;
    // Set when decoding failed part-way: why, and that the report covers the audio before.
    QString warning;
};

// Reads the whole file, one second at a time, to the end of its audio stream. A read that
// fails part-way ends the measurement: the report covers the audio read until then and the
// warning says so. `progress`, when given, receives the fraction read after every second of
// audio (1 when the whole file was read).
// Throws LoudnessError when nothing can be measured: the file cannot be opened or holds no
// decodable audio, states no rate or channels, holds no frames, or fails before its first.
Measurement measure(const QString& path, const std::function<void(double)>& progress = {});

}  // namespace LoudnessMeter
