// The real sound output: QAudioSink pulling from the decoding source on a thread of its
// own, so decoding and device buffering never wait for the main thread.
#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>
#include <atomic>

#include "ui/kit/audio_output.h"

namespace {

// Lives on the playback thread with the sink and the source.
class SinkWorker : public QObject {
    Q_OBJECT

public:
    SinkWorker(QAudioDevice device, QAudioFormat format, std::unique_ptr<QIODevice> source,
               std::atomic<qint64>& processed)
        : device_(std::move(device)), format_(format), source_(std::move(source)), processed_(processed) {}

    // The sink is a child, deleted only after this worker's own members (the source it
    // pulls from among them), and a sink announces its stop as it goes: it is stopped and
    // deleted here, its announcements no longer heard, while the worker is still whole.
    ~SinkWorker() override {
        if (!sink_) return;
        sink_->disconnect(this);
        sink_->stop();
        delete sink_;
    }

    void begin() {
        sink_ = new QAudioSink(device_, format_, this);
        connect(sink_, &QAudioSink::stateChanged, this, [this](QAudio::State state) {
            if (state == QAudio::IdleState || (state == QAudio::StoppedState && sink_->error() != QAudio::NoError)) {
                processed_ = sink_->processedUSecs();
                if (state == QAudio::StoppedState || source_->atEnd()) emit done();
            }
        });
        auto* poll = new QTimer(this);
        poll->setInterval(50);
        connect(poll, &QTimer::timeout, this, [this] { processed_ = sink_->processedUSecs(); });
        poll->start();
        sink_->start(source_.get());
        if (sink_->error() != QAudio::NoError) emit done();
    }

    void end() {
        if (sink_) sink_->stop();
    }

signals:
    void done();

private:
    QAudioDevice device_;
    QAudioFormat format_;
    std::unique_ptr<QIODevice> source_;
    std::atomic<qint64>& processed_;
    QAudioSink* sink_ = nullptr;
};

class QtAudioOutput : public AudioOutput {
public:
    ~QtAudioOutput() override {
        if (worker_)
            QMetaObject::invokeMethod(
                worker_, [w = worker_] { w->end(); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }

    bool takesFloat(const QAudioFormat& format) const override {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        return device.isNull() || device.isFormatSupported(format);
    }

    bool start(std::unique_ptr<QIODevice> source, const QAudioFormat& format, QString* error) override {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            if (error) *error = tr("No sound output is available.");
            return false;
        }
        if (!device.isFormatSupported(format)) {
            if (error) *error = tr("The sound output cannot play this file's format.");
            return false;
        }
        source->moveToThread(&thread_);
        worker_ = new SinkWorker(device, format, std::move(source), processed_);
        worker_->moveToThread(&thread_);
        connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
        connect(worker_, &SinkWorker::done, this, &AudioOutput::finished, Qt::QueuedConnection);
        thread_.setObjectName(QStringLiteral("Preview playback"));
        thread_.start();
        QMetaObject::invokeMethod(
            worker_, [w = worker_] { w->begin(); }, Qt::QueuedConnection);
        return true;
    }

    qint64 processedUSecs() const override { return processed_.load(); }

private:
    QThread thread_;
    SinkWorker* worker_ = nullptr;
    std::atomic<qint64> processed_{0};
};

}  // namespace

std::unique_ptr<AudioOutput> QtAudioOutputFactory::create() { return std::make_unique<QtAudioOutput>(); }

#include "qt_audio_output.moc"
