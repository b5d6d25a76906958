#pragma once

#include <QAudioFormat>
#include <QIODevice>
#include <memory>
#include <vector>

class AudioDecoder;

// A read-only device that decodes an audio file as it is read: interleaved PCM for a
// sound output pulling from it. Mono stays mono; more than two channels play their
// first two. A decoding error part-way ends the stream.
class PreviewSource : public QIODevice {
    Q_OBJECT

public:
    // Opens the file; throws MediaError when it holds no audio we can decode. The device
    // is open for reading on return.
    explicit PreviewSource(const QString& path);
    ~PreviewSource() override;

    // Float samples at the file's rate with one or two channels.
    const QAudioFormat& format() const { return format_; }
    // Switches to 16-bit integer samples (for outputs that take no float).
    void useInt16();
    // The stated length in seconds; 0 when unknown.
    double duration() const { return duration_; }

    bool isSequential() const override { return true; }
    bool atEnd() const override;
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    bool refill();

    std::unique_ptr<AudioDecoder> decoder_;
    QAudioFormat format_;
    double duration_ = 0;
    int fileChannels_ = 0;
    std::vector<std::vector<float>> planes_;
    std::vector<float*> pointers_;
    QByteArray pending_;
    qsizetype pendingAt_ = 0;
    bool ended_ = false;
};
