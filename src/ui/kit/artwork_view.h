#pragma once

#include <QImage>
#include <QWidget>

#include "ui/kit/themed.h"

class ThumbnailCache;

// A song's or release's cover as a small rounded square of `size` design points. The
// picture is loaded in the background through the thumbnail cache at twice the shown
// side (bucketed); until it is there, or when there is none, a placeholder unique to
// the seed shows: an accent gradient with a small synthetic waveform.
class ArtworkView : public QWidget {
    Q_OBJECT

public:
    explicit ArtworkView(const QString& path = {}, const QString& seed = {}, double size = 44,
                         QWidget* parent = nullptr);

    void setArtwork(const QString& path, const QString& seed);
    const QString& path() const { return path_; }
    const QString& seed() const { return seed_; }
    void setDesignSize(double size);

    // The thumbnail size asked of the cache and its key, at the current zoom.
    int pixelSize() const;
    QString currentKey() const;
    // The key the view's own image belongs to (empty before the first load ended).
    const QString& loadedKey() const { return loadedKey_; }
    // The image shown now, or null when the placeholder shows.
    QImage shownImage() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void startLoad();

    QString path_;
    QString seed_;
    double size_;
    QImage image_;
    QString loadedKey_;
    QString requestedKey_;
    kit::Themed themed_;
};
