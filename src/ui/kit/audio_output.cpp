/*
 * Provides the test output. Each FakeClock advance makes it read the bytes of PCM that the elapsed
 * time covers and add their duration to the played time. It finishes once the source runs short or
 * reaches its end.
 */
#include "ui/kit/audio_output.h"

#include <QTimer>
#include <vector>

namespace {

class NullAudioOutput : public AudioOutput {
public:
    explicit NullAudioOutput(FakeClock& clock) {
        connect(&clock, &FakeClock::advanced, this, [this](qint64 usecs) { consume(usecs); });
    }

    bool start(std::unique_ptr<QIODevice> source, const QAudioFormat& format, QString*) override {
        source_ = std::move(source);
        format_ = format;
        return true;
    }
    qint64 processedUSecs() const override { return processed_; }

private:
    void consume(qint64 usecs) {
        if (!source_ || done_) return;
        const qint64 frameBytes = format_.bytesPerFrame();
        // Whole frames for the elapsed time: 100000 µs at 48000 Hz with 4-byte frames reads 4800 ×
        // 4 = 19200 bytes.
        const qint64 wanted = qint64(double(usecs) * format_.sampleRate() / 1e6) * frameBytes;
        std::vector<char> buffer(size_t(std::max<qint64>(wanted, 0)));
        const qint64 got = wanted > 0 ? source_->read(buffer.data(), wanted) : 0;
        if (got > 0) processed_ += qint64(double(got / frameBytes) * 1e6 / format_.sampleRate());
        if (got < wanted || source_->atEnd()) {
            done_ = true;
            // finished is emitted later from the event loop, not from inside the clock's advance
            // call.
            QTimer::singleShot(0, this, [this] { emit finished(); });
        }
    }

    std::unique_ptr<QIODevice> source_;
    QAudioFormat format_;
    qint64 processed_ = 0;
    bool done_ = false;
};

}  // namespace

std::unique_ptr<AudioOutput> NullAudioOutputFactory::create() {
    ++created_;
    return std::make_unique<NullAudioOutput>(clock_);
}
