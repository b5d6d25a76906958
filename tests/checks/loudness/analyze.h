#pragma once

// Runs the analyzer over synthesised audio in reads of `chunk` frames, as the meter reads files.

#include "checks/loudness/loudness_analyzer.h"
#include "checks/loudness/test_signals.h"

namespace test_signals {

inline void feed(LoudnessAnalyzer& analyzer, const Planar& audio, int64_t chunk) {
    const int64_t frames = audio.empty() ? 0 : int64_t(audio[0].size());
    std::vector<const float*> planes(audio.size());
    for (int64_t offset = 0; offset < frames; offset += chunk) {
        for (size_t c = 0; c < audio.size(); ++c) planes[c] = audio[c].data() + offset;
        analyzer.add(planes.data(), std::min(chunk, frames - offset));
    }
}

inline LoudnessReport analyze(const Planar& audio, double rate, int64_t chunk = 0) {
    LoudnessAnalyzer analyzer(rate, int(audio.size()));
    feed(analyzer, audio, chunk > 0 ? chunk : 10 * LoudnessAnalyzer::subBlockFrames(rate));
    return analyzer.report();
}

}  // namespace test_signals
