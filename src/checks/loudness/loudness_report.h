#pragma once

// Result of one loudness measurement. Units are in the field names' meanings:
// LUFS, LU, dBTP, dBFS and seconds. -99 stands for "nothing measured" in the level fields.
struct LoudnessReport {
    double integrated = -99;  // LUFS, gated; -99 when nothing passes the gates
    double range = 0;         // LU (EBU Tech 3342); 0 when fewer than two values remain
    double truePeak = -99;    // dBTP, never below the sample peak; -99 when silent
    double samplePeak = -99;  // dBFS; -99 when silent
    double duration = 0;      // seconds actually read

    friend bool operator==(const LoudnessReport& a, const LoudnessReport& b) {
        return a.integrated == b.integrated && a.range == b.range && a.truePeak == b.truePeak &&
               a.samplePeak == b.samplePeak && a.duration == b.duration;
    }
};
