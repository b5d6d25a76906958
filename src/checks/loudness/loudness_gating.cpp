/*
 * Turns per-sub-block channel sums of squares into the loudness figures. blockLoudness slides a
 * window of k sub-blocks one sub-block at a time and records each block's per-channel mean squares
 * and weighted loudness. integratedLoudness uses 4-sub-block blocks, an absolute gate and a
 * relative gate 10 LU below the mean of the blocks that pass it. loudnessRange uses 30-sub-block
 * blocks, gates at -70 and 20 LU below their energy mean, then takes the spread between two
 * percentiles via pct. weights must have an entry for every channel.
 */
#include "checks/loudness/loudness_gating.h"

#include <algorithm>
#include <cmath>

namespace LoudnessMeter {

namespace {

constexpr double kAbsoluteGate = -70;
constexpr double kSilence = -200;

double loudnessOf(double weightedMeanSquare) {
    // A weighted mean square of 1 gives -0.691. Zero or negative energy gives kSilence instead of
    // a log of zero.
    return weightedMeanSquare > 0 ? -0.691 + 10 * std::log10(weightedMeanSquare) : kSilence;
}

}  // namespace

Blocks blockLoudness(const SubBlocks& subBlocks, int k, const std::vector<double>& weights) {
    Blocks blocks;
    const int channels = subBlocks.channels;
    blocks.channels = channels;
    const int64_t count = subBlocks.count();
    // If there are fewer sub-blocks than k, the result has no blocks but keeps the channel count.
    if (k < 1 || count < k) return blocks;
    // Frames in one block. At 48 kHz a 100 ms sub-block holds 4800 frames, so k = 4 gives 19200.
    const double frames = double(subBlocks.hop * k);
    // One block starts at each sub-block that still has k after it. For example, 10 sub-blocks and
    // k = 4 give 7 blocks.
    const int64_t total = count - k + 1;
    blocks.loudness.reserve(size_t(total));
    blocks.meanSquares.reserve(size_t(total * channels));
    for (int64_t j = 0; j < total; ++j) {
        double weighted = 0;
        for (int c = 0; c < channels; ++c) {
            double sum = 0;
            for (int i = 0; i < k; ++i) sum += subBlocks.sums[size_t((j + i) * channels + c)];
            const double meanSquare = sum / frames;
            blocks.meanSquares.push_back(meanSquare);
            weighted += weights[size_t(c)] * meanSquare;
        }
        blocks.loudness.push_back(loudnessOf(weighted));
    }
    return blocks;
}

double gatedMean(const Blocks& blocks, const std::vector<int64_t>& chosen, const std::vector<double>& weights) {
    // With no chosen blocks the relative gate becomes -210, so no block passes it and the
    // integrated result ends as -99.
    if (chosen.empty()) return kSilence;
    double weighted = 0;
    for (int c = 0; c < blocks.channels; ++c) {
        double sum = 0;
        for (int64_t b : chosen) sum += blocks.meanSquares[size_t(b * blocks.channels + c)];
        // Mean squares are averaged per channel before weighting, so the result is the loudness of
        // the mean energy, not the mean of the block loudnesses.
        weighted += weights[size_t(c)] * (sum / double(chosen.size()));
    }
    return loudnessOf(weighted);
}

double pct(const std::vector<double>& sorted, double p) {
    const double n = double(sorted.size());
    // For 20 sorted values and p = 0.95, index = round(18.05) = 18.
    const double index = std::round((n - 1) * p);
    return sorted[size_t(std::clamp(index, 0.0, n - 1))];
}

double integratedLoudness(const SubBlocks& subBlocks, const std::vector<double>& weights) {
    const Blocks blocks = blockLoudness(subBlocks, 4, weights);
    std::vector<int64_t> aboveAbsolute;
    for (int64_t b = 0; b < blocks.count(); ++b)
        if (blocks.loudness[size_t(b)] > kAbsoluteGate) aboveAbsolute.push_back(b);
    const double relativeGate = gatedMean(blocks, aboveAbsolute, weights) - 10;
    std::vector<int64_t> aboveRelative;
    for (int64_t b : aboveAbsolute)
        if (blocks.loudness[size_t(b)] > relativeGate) aboveRelative.push_back(b);
    const double integrated = gatedMean(blocks, aboveRelative, weights);
    // Only the kSilence value can reach -199 or below, so silence and empty gates are reported as
    // -99.
    return integrated <= -199 ? -99 : integrated;
}

double loudnessRange(const SubBlocks& subBlocks, const std::vector<double>& weights) {
    const Blocks blocks = blockLoudness(subBlocks, 30, weights);
    std::vector<double> values;
    for (double loudness : blocks.loudness)
        if (loudness > kAbsoluteGate) values.push_back(loudness);
    if (values.empty()) return 0;
    double energy = 0;
    // Converts back to energy to average. The -0.691 offset stays in both v and the threshold, so
    // the comparison is consistent.
    for (double v : values) energy += std::pow(10.0, v / 10);
    const double threshold = 10 * std::log10(energy / double(values.size())) - 20;
    std::vector<double> kept;
    for (double v : values)
        if (v > threshold) kept.push_back(v);
    std::sort(kept.begin(), kept.end());
    if (kept.size() < 2) return 0;
    return pct(kept, 0.95) - pct(kept, 0.1);
}

}  // namespace LoudnessMeter
