#pragma once

// The running state of one loudness measurement: fed planar float audio in pieces of any
// length, it keeps per channel only the filter state, the true-peak history and one sum
// per 100 ms, and reports the four values at the end.

#include <cstdint>
#include <vector>

#include "checks/loudness/loudness_gating.h"
#include "checks/loudness/loudness_kernels.h"
#include "checks/loudness/loudness_report.h"

class LoudnessAnalyzer {
public:
    // fs > 0, channels > 0.
    LoudnessAnalyzer(double fs, int channels);

    // Frames per 100 ms sub-block: fs x 0.1 rounded, at least 1.
    static int64_t subBlockFrames(double fs);

    // Adds n frames, channel c at planes[c].
    void add(const float* const* planes, int64_t n);

    LoudnessReport report() const;

    int64_t framesRead() const { return framesRead_; }
    const LoudnessMeter::SubBlocks& subBlocks() const { return subBlocks_; }
    int oversampling() const { return factor_; }

private:
    double fs_;
    int channels_;
    int factor_;
    std::vector<double> weights_;
    loudness_kernels::Coefficients coefficients_;
    std::vector<float> filters_;  // factor_ phases of 48 taps, one after the other
    std::vector<loudness_kernels::BiquadState> filterState_;
    std::vector<std::vector<float>> history_;  // per channel: the last 48 samples, then room for new ones
    std::vector<std::vector<double>> squares_;
    std::vector<double> accumulator_;
    int64_t framesInSubBlock_ = 0;
    LoudnessMeter::SubBlocks subBlocks_;
    float samplePeak_ = 0;
    float oversampledPeak_ = 0;
    int64_t framesRead_ = 0;
};
