/*
 * Measures integrated loudness, loudness range, sample peak and true peak of planar float audio
 * that arrives in pieces. Each channel's buffer holds the history the true-peak filters need,
 * followed by the new samples. addInput() takes the peaks, shifts the history forward, then
 * K-weights the energy into one sum per channel per 100 ms sub-block. report() turns those sums
 * into gated loudness through LoudnessMeter. Audio enters either through add(), which copies, or
 * through input() followed by addInput(), which lets the decoder write into the buffers directly.
 */
#include "checks/loudness/loudness_analyzer.h"

#include <algorithm>
#include <cmath>

#include "checks/loudness/loudness_filters.h"

using loudness_kernels::kPhaseTaps;

LoudnessAnalyzer::LoudnessAnalyzer(double fs, int channels)
    : fs_(fs),
      channels_(channels),
      factor_(LoudnessMeter::oversamplingFactor(fs)),
      weights_(LoudnessMeter::channelWeights(channels)),
      coefficients_(LoudnessMeter::biquadCoefficients(fs)),
      filterState_(size_t(channels), loudness_kernels::BiquadState{}),
      buffers_(size_t(channels), std::vector<float>(size_t(kPhaseTaps), 0.0f)),
      inputPlanes_(size_t(channels), nullptr),
      accumulator_(size_t(channels), 0.0) {
    // Without oversampling, filters_ stays empty and the true peak reported is the sample peak.
    if (factor_ > 1) {
        for (const auto& phase : LoudnessMeter::phaseFilters(factor_))
            filters_.insert(filters_.end(), phase.begin(), phase.end());
        bounds_ = loudness_kernels::PhaseBounds(filters_.data(), factor_);
    }
    subBlocks_.channels = channels;
    // At 44100 Hz the hop is 4410 frames.
    subBlocks_.hop = subBlockFrames(fs);
}

int64_t LoudnessAnalyzer::subBlockFrames(double fs) { return std::max<int64_t>(1, std::llround(fs * 0.1)); }

float* const* LoudnessAnalyzer::input(int64_t capacity) {
    for (int c = 0; c < channels_; ++c) {
        std::vector<float>& buffer = buffers_[size_t(c)];
        // Buffers only grow, and resize keeps the history at their start.
        if (int64_t(buffer.size()) < kPhaseTaps + capacity) buffer.resize(size_t(kPhaseTaps + capacity));
        // A resize can move the data, so the planes returned by an earlier call are stale; call
        // input() again before each read.
        inputPlanes_[size_t(c)] = buffer.data() + kPhaseTaps;
    }
    return inputPlanes_.data();
}

void LoudnessAnalyzer::add(const float* const* planes, int64_t n) {
    // Copies at most ten sub-blocks per pass (4410 × 10 frames at 44.1 kHz), so the buffers stay
    // bounded however large n is.
    const int64_t piece = std::max<int64_t>(1, 10 * subBlocks_.hop);
    for (int64_t offset = 0; offset < n; offset += piece) {
        const int64_t m = std::min(piece, n - offset);
        float* const* in = input(m);
        for (int c = 0; c < channels_; ++c) std::copy(planes[c] + offset, planes[c] + offset + m, in[c]);
        addInput(m);
    }
}

void LoudnessAnalyzer::addInput(int64_t n) {
    if (n <= 0) return;
    // Sample peaks first: the whole read's peak lets the oversampling skip more outputs.
    for (int c = 0; c < channels_; ++c)
        samplePeak_ = std::max(samplePeak_, loudness_kernels::maxMagnitude(buffers_[size_t(c)].data() + kPhaseTaps, n));
    // Starting the true peak at the sample peak lets the oversampling skip outputs that could not
    // exceed it.
    truePeak_ = std::max(truePeak_, samplePeak_);
    if (factor_ > 1) {
        for (int c = 0; c < channels_; ++c) {
            float* x = buffers_[size_t(c)].data();
            truePeak_ = loudness_kernels::oversampledPeak(x, n, filters_.data(), factor_, bounds_, truePeak_);
            // Only the history area at the front is overwritten, so addEnergy still reads the new
            // samples behind it.
            std::copy(x + n, x + n + kPhaseTaps, x);  // the history of the next read
        }
    }
    addEnergy(n);
    framesRead_ += n;
}

// K-weighting, cut into 100 ms sub-blocks (one may span two reads), channels in pairs.
void LoudnessAnalyzer::addEnergy(int64_t n) {
    const int64_t hop = subBlocks_.hop;
    for (int64_t offset = 0; offset < n;) {
        // The frames needed to finish the current sub-block, or those left in the read: with hop
        // 4410, 4000 frames already counted and 1000 read, m is 410.
        const int64_t m = std::min(hop - framesInSubBlock_, n - offset);
        const auto samples = [&](int c) { return buffers_[size_t(c)].data() + kPhaseTaps + offset; };
        int c = 0;
        for (; c + 1 < channels_; c += 2) {
            double e0 = 0, e1 = 0;
            loudness_kernels::kWeightedEnergyPair(samples(c), samples(c + 1), m, coefficients_, filterState_[size_t(c)],
                                                  filterState_[size_t(c + 1)], e0, e1);
            accumulator_[size_t(c)] += e0;
            accumulator_[size_t(c + 1)] += e1;
        }
        // An odd channel count leaves the last channel to the single-channel kernel.
        if (c < channels_)
            accumulator_[size_t(c)] +=
                loudness_kernels::kWeightedEnergy(samples(c), m, coefficients_, filterState_[size_t(c)]);
        offset += m;
        framesInSubBlock_ += m;
        if (framesInSubBlock_ == hop) {
            // Each finished sub-block appends one sum per channel in channel order, so sums holds
            // channels × sub-blocks values.
            subBlocks_.sums.insert(subBlocks_.sums.end(), accumulator_.begin(), accumulator_.end());
            // A partial sub-block at the end is never appended, so it does not count toward the
            // loudness.
            std::fill(accumulator_.begin(), accumulator_.end(), 0.0);
            framesInSubBlock_ = 0;
        }
    }
}

LoudnessReport LoudnessAnalyzer::report() const {
    LoudnessReport r;
    r.integrated = LoudnessMeter::integratedLoudness(subBlocks_, weights_);
    r.range = LoudnessMeter::loudnessRange(subBlocks_, weights_);
    const float truePeak = std::max(truePeak_, samplePeak_);
    // Digital silence reports -99 dB instead of minus infinity.
    r.truePeak = truePeak > 0 ? 20 * std::log10(double(truePeak)) : -99;
    r.samplePeak = samplePeak_ > 0 ? 20 * std::log10(double(samplePeak_)) : -99;
    // The duration counts every frame, including those of an unfinished sub-block.
    r.duration = double(framesRead_) / fs_;
    return r;
}
