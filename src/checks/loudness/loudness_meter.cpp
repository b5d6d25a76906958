/*
 * Runs one file's measurement. It opens a decoder, rejects formats without a rate, channels or
 * frames, then repeatedly decodes into the analyzer's own input buffer and commits the frames
 * read. The loop must call input(capacity), then read, then addInput(n), in that order. Decoder
 * errors inside the loop end reading and become a warning when some audio got in. Decoder errors
 * elsewhere and allocation failures become LoudnessError.
 */
#include "checks/loudness/loudness_meter.h"

#include <QFileInfo>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>

#include "checks/loudness/loudness_analyzer.h"
#include "platform/media/audio_decoder.h"
#include "platform/media/media_error.h"

namespace LoudnessMeter {

namespace {

QString noAudio(const QString& path) {
    return QStringLiteral("\u201C%1\u201D holds no audio to measure.").arg(QFileInfo(path).fileName());
}

}  // namespace

Measurement measure(const QString& path, const std::function<void(double)>& progress) {
    try {
        AudioDecoder decoder(path);
        const AudioDecoder::Format format = decoder.format();
        const double fs = format.sampleRate;
        const int channels = format.channels;
        // Written as !(fs > 0) so that a NaN rate is rejected too.
        if (!(fs > 0) || channels <= 0)
            throw LoudnessError(
                QStringLiteral("\u201C%1\u201D states no sample rate or channels.").arg(QFileInfo(path).fileName()));
        // Only an estimate of exactly 0 is refused here. A negative estimate passes and simply
        // disables progress.
        if (format.estimatedFrames == 0) throw LoudnessError(noAudio(path));

        // Each read asks for ten sub-blocks of frames. Rates where that exceeds the 32-bit range
        // are refused.
        const int64_t capacity = 10 * LoudnessAnalyzer::subBlockFrames(fs);
        if (capacity > std::numeric_limits<int32_t>::max())
            throw LoudnessError(QStringLiteral("The sample rate of \u201C%1\u201D is too high to measure.")
                                    .arg(QFileInfo(path).fileName()));

        LoudnessAnalyzer analyzer(fs, channels);
        // The stated length of a compressed file is only an estimate: read to the end of the
        // stream so that a short estimate cannot cut the measurement.
        const int64_t estimated = format.estimatedFrames;
        std::optional<MediaError> failure;
        double reported = 0;
        while (true) {
            int64_t n = 0;
            try {
                n = decoder.read(analyzer.input(capacity), capacity);
            } catch (const MediaError& error) {
                // The error is kept rather than thrown, so the audio already read can still be
                // reported.
                failure = error;
                break;
            }
            if (n == 0) break;
            analyzer.addInput(n);
            if (progress && estimated > 0) {
                // Clamped because the estimate can be shorter than the real stream.
                reported = std::min(1.0, double(analyzer.framesRead()) / double(estimated));
                progress(reported);
            }
        }
        if (analyzer.framesRead() == 0) {
            // Nothing decoded is not silence: say why there is no measurement.
            if (failure) throw LoudnessError(failure->text());
            throw LoudnessError(noAudio(path));
        }
        Measurement result{analyzer.report(), {}};
        if (failure)
            result.warning = failure->text() + QStringLiteral(" Only the audio before the damage was measured.");
        else if (progress && reported < 1)
            progress(1.0);
        return result;
    } catch (const MediaError& error) {
        throw LoudnessError(error.text());
    } catch (const std::bad_alloc&) {
        throw LoudnessError(
            QStringLiteral("There is not enough memory to measure \u201C%1\u201D.").arg(QFileInfo(path).fileName()));
    }
}

}  // namespace LoudnessMeter
