#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class AudioOutput;
class AudioOutputFactory;

// Plays one audio file at a time so the user can listen to a master or a linked file,
// from the start to the end or until stopped; no seeking, volume or playlist. Only
// regular local files are played, decoded by the media adapter. Opening fails at once:
// the alert sound plays and nothing else changes (an earlier preview has already
// stopped). While playing, progress (played / stated length) is updated every 100 ms.
// Quitting the application stops it. Main thread only.
class AudioPreview : public QObject {
    Q_OBJECT

public:
    // `factory` makes the sound outputs (the real one, or a null output in tests);
    // `beep` plays the alert sound.
    explicit AudioPreview(std::shared_ptr<AudioOutputFactory> factory = {}, std::function<void()> beep = {},
                          QObject* parent = nullptr);
    ~AudioPreview() override;

    // The instance the screens use: the one installed with setShared(), else one created
    // on first use (real output) and owned by the application.
    static AudioPreview& shared();
    static void setShared(AudioPreview* preview);

    // Stops when `path` is playing, otherwise switches the preview to `path`.
    void toggle(const QString& path);
    // Ends any preview; nothing happens when idle.
    void stop();

    const std::optional<QString>& playingPath() const { return playingPath_; }
    bool isPlaying(const QString& path) const { return playingPath_ && *playingPath_ == path; }
    // Played fraction 0 to 1; 0 when idle or when the length is unknown.
    double progress() const { return progress_; }

signals:
    void playingPathChanged();
    void progressChanged();

private:
    void tick();

    std::shared_ptr<AudioOutputFactory> factory_;
    std::function<void()> beep_;
    std::unique_ptr<AudioOutput> output_;
    std::optional<QString> playingPath_;
    double progress_ = 0;
    double duration_ = 0;
    QTimer timer_;
};
