#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "model/release.h"
#include "model/song.h"
#include "ui/kit/themed.h"

class CatalogReader;
class FlowLayout;
class IconButton;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// One track of a release: its number, the song's title with version and ISRC, the
// duration, and the buttons to move it, open its song and remove it.
class ReleaseTrackRow : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void(const ReleaseTrack&, int offset)> move;
        std::function<void(const QString& songId)> open;
        std::function<void(const ReleaseTrack&)> remove;
    };

    ReleaseTrackRow(Actions actions, QWidget* parent = nullptr);
    // Shows a track at `position` of `count`; the song may be missing.
    void setTrack(const ReleaseTrack& track, const std::optional<Song>& song, int position, int count);

    const ReleaseTrack& track() const { return track_; }
    QString numberText() const;
    QString titleText() const;
    QString detailText() const;
    IconButton* upButton() const { return up_; }
    IconButton* downButton() const { return down_; }
    IconButton* openButton() const { return open_; }
    IconButton* removeButton() const { return remove_; }
    // Whether the duration and the buttons stand under the title (a narrow row) rather than
    // beside it.
    bool tailUnder() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The least width, in design points, the title keeps beside the number and the buttons.
    static constexpr double titleLeast = 160;

    void applyMetrics();
    void applyTheme();
    void placeTail();

    Actions actions_;
    ReleaseTrack track_;
    QString songId_;  // empty when the song is missing
    QWidget* number_;
    QLabel* title_;
    QLabel* detail_;
    QLabel* duration_;
    IconButton* up_;
    IconButton* down_;
    IconButton* open_;
    IconButton* remove_;
    QWidget* tail_;  // the duration and the buttons
    FlowLayout* tailFlow_ = nullptr;
    QHBoxLayout* line_ = nullptr;
    QHBoxLayout* under_ = nullptr;
    kit::Themed themed_;
};

// The release's tracks, one row each, in running order. Rows are reused: showing the
// tracks again only refills them.
class ReleaseTrackList : public QWidget {
    Q_OBJECT

public:
    explicit ReleaseTrackList(ReleaseTrackRow::Actions actions, QWidget* parent = nullptr);
    void setTracks(const CatalogReader& catalog, const QList<ReleaseTrack>& tracks);
    const std::vector<ReleaseTrackRow*>& rows() const { return rows_; }
    // Shown when there are no tracks.
    QLabel* emptyNote() const { return empty_; }

private:
    void applyMetrics();

    ReleaseTrackRow::Actions actions_;
    QVBoxLayout* column_;
    QLabel* empty_;
    std::vector<ReleaseTrackRow*> rows_;
    kit::Themed themed_;
};
