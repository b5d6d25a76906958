#include "checks/loudness/loudness_meter.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "checks/loudness/loudness_analyzer.h"
#include "platform/media/audio_decoder.h"
#include "platform/media/media_error.h"

namespace LoudnessMeter {

std::optional<LoudnessReport> measure(const QString& path, const std::function<void(double)>& progress) {
    try {
        AudioDecoder decoder(path);
        const AudioDecoder::Format format = decoder.format();
        const double fs = format.sampleRate;
        const int channels = format.channels;
        if (!(fs > 0) || channels <= 0 || format.estimatedFrames == 0) return std::nullopt;

        const int64_t capacity = 10 * LoudnessAnalyzer::subBlockFrames(fs);
        if (capacity > std::numeric_limits<int32_t>::max()) return std::nullopt;
        std::vector<std::vector<float>> buffers(static_cast<size_t>(channels),
                                                std::vector<float>(static_cast<size_t>(capacity)));
        std::vector<float*> planes;
        for (auto& b : buffers) planes.push_back(b.data());

        LoudnessAnalyzer analyzer(fs, channels);
        // The stated length of a compressed file is only an estimate: read to the end of the
        // stream so that a short estimate cannot cut the measurement.
        const int64_t estimated = format.estimatedFrames;
        bool complete = false;
        double reported = 0;
        while (true) {
            int64_t n = 0;
            try {
                n = decoder.read(planes.data(), capacity);
            } catch (const MediaError&) {
                break;  // damaged part-way: report what was read
            }
            if (n == 0) {
                complete = true;
                break;
            }
            analyzer.add(planes.data(), n);
            if (progress && estimated > 0) {
                reported = std::min(1.0, double(analyzer.framesRead()) / double(estimated));
                progress(reported);
            }
        }
        // A stream of unstated length that turns out empty has no frames to measure.
        if (complete && estimated < 0 && analyzer.framesRead() == 0) return std::nullopt;
        if (progress && complete && reported < 1 && analyzer.framesRead() > 0) progress(1.0);
        return analyzer.report();
    } catch (const MediaError&) {
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace LoudnessMeter
