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
      history_(size_t(channels)),
      squares_(size_t(channels)),
      accumulator_(size_t(channels), 0.0) {
    if (factor_ > 1)
        for (const auto& phase : LoudnessMeter::phaseFilters(factor_))
            filters_.insert(filters_.end(), phase.begin(), phase.end());
    for (auto& h : history_) h.assign(kPhaseTaps, 0.0f);
    subBlocks_.channels = channels;
    subBlocks_.hop = subBlockFrames(fs);
}

int64_t LoudnessAnalyzer::subBlockFrames(double fs) { return std::max<int64_t>(1, std::llround(fs * 0.1)); }

void LoudnessAnalyzer::add(const float* const* planes, int64_t n) {
    if (n <= 0) return;
    for (int c = 0; c < channels_; ++c) {
        const float* x = planes[c];
        const float peak = loudness_kernels::maxMagnitude(x, n);
        samplePeak_ = std::max(samplePeak_, peak);
        if (factor_ > 1) {
            std::vector<float>& h = history_[size_t(c)];
            h.resize(size_t(kPhaseTaps + n));
            std::copy(x, x + n, h.begin() + kPhaseTaps);
            oversampledPeak_ =
                std::max(oversampledPeak_, loudness_kernels::oversampledPeak(h.data(), n, filters_.data(), factor_));
            std::copy(h.end() - kPhaseTaps, h.end(), h.begin());
        } else {
            oversampledPeak_ = std::max(oversampledPeak_, peak);
        }
        std::vector<double>& sq = squares_[size_t(c)];
        if (int64_t(sq.size()) < n) sq.resize(size_t(n));
    }
    // K-weighting and squares, channels in pairs.
    int c = 0;
    for (; c + 1 < channels_; c += 2)
        loudness_kernels::kWeightedSquaresPair(planes[c], planes[c + 1], n, coefficients_, filterState_[size_t(c)],
                                               filterState_[size_t(c + 1)], squares_[size_t(c)].data(),
                                               squares_[size_t(c + 1)].data());
    if (c < channels_)
        loudness_kernels::kWeightedSquares(planes[c], n, coefficients_, filterState_[size_t(c)],
                                           squares_[size_t(c)].data());

    // Cut into 100 ms sub-blocks; one may span two calls.
    const int64_t hop = subBlocks_.hop;
    for (int64_t offset = 0; offset < n;) {
        const int64_t m = std::min(hop - framesInSubBlock_, n - offset);
        for (int c = 0; c < channels_; ++c)
            accumulator_[size_t(c)] += loudness_kernels::sum(squares_[size_t(c)].data() + offset, m);
        offset += m;
        framesInSubBlock_ += m;
        if (framesInSubBlock_ == hop) {
            subBlocks_.sums.insert(subBlocks_.sums.end(), accumulator_.begin(), accumulator_.end());
            std::fill(accumulator_.begin(), accumulator_.end(), 0.0);
            framesInSubBlock_ = 0;
        }
    }
    framesRead_ += n;
}

LoudnessReport LoudnessAnalyzer::report() const {
    LoudnessReport r;
    r.integrated = LoudnessMeter::integratedLoudness(subBlocks_, weights_);
    r.range = LoudnessMeter::loudnessRange(subBlocks_, weights_);
    const float truePeak = std::max(oversampledPeak_, samplePeak_);
    r.truePeak = truePeak > 0 ? 20 * std::log10(double(truePeak)) : -99;
    r.samplePeak = samplePeak_ > 0 ? 20 * std::log10(double(samplePeak_)) : -99;
    r.duration = double(framesRead_) / fs_;
    return r;
}
