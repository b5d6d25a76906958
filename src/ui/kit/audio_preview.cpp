/*
 * Implements the single-file preview. toggle validates the path, opens a PreviewSource and hands
 * it to a fresh output from the factory. It then starts a 100 ms timer whose tick turns the
 * output's played microseconds into a fraction of the source's duration. stop tears all of this
 * down and emits only the signals whose values changed. The shared instance lives in a guarded
 * static slot that the destructor clears, so shared() makes a new one if the previous one was
 * deleted.
 */
#include "ui/kit/audio_preview.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include "platform/media/media_error.h"
#include "ui/kit/audio_output.h"
#include "ui/kit/preview_source.h"

namespace {

QPointer<AudioPreview>& sharedAudioPreview() {
    static QPointer<AudioPreview> slot;
    return slot;
}

}  // namespace

AudioPreview::AudioPreview(std::shared_ptr<AudioOutputFactory> factory, std::function<void()> beep, QObject* parent)
    : QObject(parent),
      factory_(factory ? std::move(factory) : std::make_shared<QtAudioOutputFactory>()),
      beep_(beep ? std::move(beep) : [] { QApplication::beep(); }) {
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, &AudioPreview::tick);
    // Quitting ends a running preview.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &AudioPreview::stop);
}

AudioPreview::~AudioPreview() {
    timer_.stop();
    output_.reset();
    if (sharedAudioPreview() == this) sharedAudioPreview() = nullptr;
}

AudioPreview& AudioPreview::shared() {
    // Parented to the application instance, which owns and later deletes it.
    if (!sharedAudioPreview()) sharedAudioPreview() = new AudioPreview({}, {}, QCoreApplication::instance());
    return *sharedAudioPreview();
}

void AudioPreview::setShared(AudioPreview* preview) { sharedAudioPreview() = preview; }

void AudioPreview::toggle(const QString& path) {
    if (playingPath_ && *playingPath_ == path) {
        stop();
        return;
    }
    // Any earlier preview stops before validation, so a failed open leaves the preview idle.
    stop();
    // Only a regular local file, named by an absolute path.
    const QFileInfo info(path);
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || !info.isFile()) {
        beep_();
        return;
    }
    std::unique_ptr<PreviewSource> source;
    try {
        source = std::make_unique<PreviewSource>(path);
    } catch (const MediaError&) {
        beep_();
        return;
    }
    std::unique_ptr<AudioOutput> output = factory_->create();
    // Switches the source to 16-bit before its format is read, so the output starts with the
    // converted format.
    if (!output->takesFloat(source->format())) source->useInt16();
    const QAudioFormat format = source->format();
    const double duration = source->duration();
    QString error;
    if (!output->start(std::move(source), format, &error)) {
        beep_();
        return;
    }
    output_ = std::move(output);
    duration_ = duration;
    // The raw pointer identifies this output; a queued finished from an output replaced since is
    // ignored.
    AudioOutput* current = output_.get();
    // The end of playback returns to idle, unless another preview has started since.
    connect(
        current, &AudioOutput::finished, this,
        [this, current] {
            if (output_.get() == current) stop();
        },
        Qt::QueuedConnection);
    playingPath_ = path;
    emit playingPathChanged();
    timer_.start();
}

void AudioPreview::stop() {
    const bool wasPlaying = playingPath_.has_value();
    timer_.stop();
    output_.reset();
    duration_ = 0;
    playingPath_.reset();
    const bool moved = progress_ != 0;
    progress_ = 0;
    if (wasPlaying) emit playingPathChanged();
    if (moved) emit progressChanged();
}

void AudioPreview::tick() {
    // Without a positive duration no fraction exists, so progress stays 0.
    if (!output_ || !(duration_ > 0)) return;
    // Clamped to 1: 2,500,000 µs played of a 10 s source gives 0.25.
    const double fraction = std::min(double(output_->processedUSecs()) / 1e6 / duration_, 1.0);
    if (fraction == progress_) return;
    progress_ = fraction;
    emit progressChanged();
}
