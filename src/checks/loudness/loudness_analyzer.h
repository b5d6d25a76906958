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

    // Room for up to `capacity` frames, channel c at the returned planes[c], to be filled
    // by the caller and handed over with addInput(): the decoder writes straight into the
    // analyzer's buffers, behind the history the true-peak filters need.
    float* const* input(int64_t capacity);
    // Adds the first n frames written to input() (n at most its capacity).
    void addInput(int64_t n);

    LoudnessReport report() const;

    int64_t framesRead() const { return framesRead_; }
    const LoudnessMeter::SubBlocks& subBlocks() const { return subBlocks_; }
    int oversampling() const { return factor_; }

private:
    void addEnergy(int64_t n);

    double fs_;
    int channels_;
    int factor_;
    std::vector<double> weights_;
    loudness_kernels::Coefficients coefficients_;
    std::vector<float> filters_;  // factor_ phases of 48 taps, one after the other
    loudness_kernels::PhaseBounds bounds_;
    std::vector<loudness_kernels::BiquadState> filterState_;
    // Per channel: the last 48 samples of the audio before, then the new samples.
    std::vector<std::vector<float>> buffers_;
    std::vector<float*> inputPlanes_;
    std::vector<double> accumulator_;
    int64_t framesInSubBlock_ = 0;
    LoudnessMeter::SubBlocks subBlocks_;
    float samplePeak_ = 0;
    // The largest of the sample peak and the oversampled outputs computed so far; outputs
    // that cannot exceed it are not computed (they could not change the true peak).
    float truePeak_ = 0;
    int64_t framesRead_ = 0;
};
