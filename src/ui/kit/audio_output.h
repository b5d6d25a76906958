#pragma once

#include <QAudioFormat>
#include <QIODevice>
#include <QObject>
#include <QString>
#include <memory>

// Where the preview's sound goes. The real output plays through QAudioSink on a thread
// of its own; tests use the null output, which consumes the source as a fake clock
// advances, so no test needs a sound card.
class AudioOutput : public QObject {
    Q_OBJECT

public:
    // Starts pulling PCM of `format` from `source`; false (with a reason) when no sound
    // can be played. The output owns the source from then on.
    virtual bool start(std::unique_ptr<QIODevice> source, const QAudioFormat& format, QString* error) = 0;
    // Microseconds of audio played so far. Main thread.
    virtual qint64 processedUSecs() const = 0;
    // Whether the output takes float samples (else 16-bit integers).
    virtual bool takesFloat(const QAudioFormat& format) const { return format.isValid(); }

signals:
    // The source ran out and its audio has been played, or the device failed. Main thread.
    void finished();
};

class AudioOutputFactory {
public:
    virtual ~AudioOutputFactory() = default;
    virtual std::unique_ptr<AudioOutput> create() = 0;
};

// The system's default sound output through QAudioSink.
class QtAudioOutputFactory : public AudioOutputFactory {
public:
    std::unique_ptr<AudioOutput> create() override;
};

// A clock the tests move by hand.
class FakeClock : public QObject {
    Q_OBJECT

public:
    void advance(qint64 usecs) { emit advanced(usecs); }

signals:
    void advanced(qint64 usecs);
};

// Outputs that play into nothing, as fast as `clock` advances.
class NullAudioOutputFactory : public AudioOutputFactory {
public:
    explicit NullAudioOutputFactory(FakeClock& clock) : clock_(clock) {}
    std::unique_ptr<AudioOutput> create() override;
    // The number of outputs made so far.
    int created() const { return created_; }

private:
    FakeClock& clock_;
    int created_ = 0;
};
