#pragma once

// From the sums of squared K-weighted samples of every 100 ms sub-block to integrated
// loudness and loudness range (BS.1770-4 gating, EBU Tech 3342 range).

#include <cstdint>
#include <vector>

namespace LoudnessMeter {

// Completed 100 ms sub-blocks: sums[j * channels + c] is channel c's sum of squares in
// sub-block j, each sub-block holding `hop` frames.
struct SubBlocks {
    int channels = 0;
    int64_t hop = 0;
    std::vector<double> sums;

    int64_t count() const { return channels > 0 ? int64_t(sums.size()) / channels : 0; }
};

// Overlapping blocks of k sub-blocks, one per sub-block step: their loudness and, per
// channel, the mean square (meanSquares[b * channels + c]).
struct Blocks {
    int channels = 0;
    std::vector<double> loudness;
    std::vector<double> meanSquares;

    int64_t count() const { return int64_t(loudness.size()); }
};

Blocks blockLoudness(const SubBlocks& subBlocks, int k, const std::vector<double>& weights);

// Loudness of the channel-weighted mean of the given blocks' mean squares; -200 for none
// or silence.
double gatedMean(const Blocks& blocks, const std::vector<int64_t>& chosen, const std::vector<double>& weights);

// The element at the index nearest to (n - 1) x p of an ascending list (not empty).
double pct(const std::vector<double>& sorted, double p);

// Integrated loudness in LUFS (-99 when nothing passes the gates).
double integratedLoudness(const SubBlocks& subBlocks, const std::vector<double>& weights);

// Loudness range in LU (0 when fewer than two values pass the gates).
double loudnessRange(const SubBlocks& subBlocks, const std::vector<double>& weights);

}  // namespace LoudnessMeter
