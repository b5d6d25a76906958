#pragma once

// Loudness of an audio file after ITU-R BS.1770-4 and EBU R128: integrated loudness,
// loudness range, true peak, sample peak and the duration actually read. Pure computation:
// no state between calls, safe to run on several threads at once.

#include <QString>
#include <functional>
#include <optional>

#include "checks/loudness/loudness_filters.h"
#include "checks/loudness/loudness_report.h"

namespace LoudnessMeter {

// Reads the whole file, one second at a time, to the end of its audio stream. Returns no
// report when the file cannot be opened or decoded at all, states no rate or channels, or
// is known to hold no frames. A read that fails part-way ends the measurement: the report
// covers the audio read until then. `progress`, when given, receives the fraction read
// after every second of audio (1 when the whole file was read).
std::optional<LoudnessReport> measure(const QString& path, const std::function<void(double)>& progress = {});

}  // namespace LoudnessMeter
