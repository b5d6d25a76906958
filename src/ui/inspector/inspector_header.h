#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <optional>

#include "app/core/coalescer.h"
#include "ui/kit/elided_note.h"
#include "ui/kit/themed.h"

class AppContext;
class ArtworkView;
class CamelotBadge;
class HealthRing;
class IconButton;
class Pill;
class QLabel;
class QLineEdit;
class RatingStars;
class WaveformView;

// The round play button of the inspector header: a play or stop symbol on the accent
// gradient, drawn faint while there is nothing to play.
class PlayButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit PlayButton(QWidget* parent = nullptr);
    void setPlaying(bool playing);
    bool playing() const { return playing_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool playing_ = false;
    kit::Themed themed_;
};

// The top of the song inspector: the cover (click to choose a picture), the title edited
// in place, the artist line, pills for version, status, key and tempo, the rating, the
// favourite heart, the health ring of the song as edited (before it is saved), and a
// preview row with play button, the master's waveform and the length. Every edit goes
// into the inspector draft.
class InspectorHeader : public QWidget {
    Q_OBJECT

public:
    explicit InspectorHeader(AppContext& app, QWidget* parent = nullptr);

    // The master file that can be played (linked and existing), if any.
    const std::optional<QString>& playablePath() const { return path_; }
    int healthScore() const;

    QLineEdit* titleField() const { return title_; }
    ElidedNote* artistLabel() const { return artist_; }
    Pill* versionPill() const { return version_; }
    Pill* statusPill() const { return status_; }
    CamelotBadge* keyBadge() const { return key_; }
    Pill* bpmPill() const { return bpm_; }
    IconButton* favoriteButton() const { return favorite_; }
    RatingStars* ratingStars() const { return rating_; }
    PlayButton* playButton() const { return play_; }
    QAbstractButton* artworkButton() const { return artworkButton_; }
    WaveformView* waveform() const { return wave_; }
    QLabel* durationLabel() const { return duration_; }

private:
    void showSong();
    void findMaster();
    void showPreview();
    void recomputeHealth();
    void chooseArtwork();
    void applyMetrics();
    void applyTheme();
    UIState& ui() const { return themed_.ui(); }

    AppContext& app_;
    QAbstractButton* artworkButton_;
    ArtworkView* artwork_;
    QLineEdit* title_;
    ElidedNote* artist_;
    Pill* version_;
    Pill* status_;
    QWidget* pills_;
    CamelotBadge* key_;
    Pill* bpm_;
    RatingStars* rating_;
    IconButton* favorite_;
    HealthRing* ring_;
    QLabel* healthCaption_;
    PlayButton* play_;
    WaveformView* wave_;
    QLabel* duration_;
    std::optional<QString> path_;
    QString shownSongId_;
    Coalescer health_;
    kit::Themed themed_;
};
