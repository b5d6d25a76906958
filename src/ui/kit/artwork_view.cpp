/*
 * Shows a cover image fetched through the shared ThumbnailCache, keyed by path and a
 * zoom-dependent pixel bucket. startLoad either takes a cached hit at once or asks the cache. The
 * ready handler accepts only a reply whose key matches both the last request and the current key,
 * so replies made stale by a path or zoom change are dropped. Painting falls back to a direct
 * cache lookup, then to the seeded placeholder.
 */
#include "ui/kit/artwork_view.h"

#include <QPainter>
#include <cmath>

#include "ui/kit/paint.h"
#include "ui/kit/thumbnail_cache.h"

ArtworkView::ArtworkView(const QString& path, const QString& seed, double size, QWidget* parent)
    : QWidget(parent), path_(path), seed_(seed), size_(size), themed_(this, [this] {
          // Reloads on Themed's callback while visible, because the key follows themed_.z and may
          // have changed.
          if (isVisible()) startLoad();
      }) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&ThumbnailCache::shared(), &ThumbnailCache::ready, this, [this](const QString& key, const QImage& image) {
        if (key != requestedKey_ || key != currentKey()) return;
        image_ = image;
        loadedKey_ = key;
        update();
    });
}

void ArtworkView::setArtwork(const QString& path, const QString& seed) {
    if (path == path_ && seed == seed_) return;
    path_ = path;
    seed_ = seed;
    if (isVisible()) startLoad();
    update();
}

void ArtworkView::setDesignSize(double size) {
    size_ = size;
    updateGeometry();
    if (isVisible()) startLoad();
    update();
}

// Twice the zoomed side, passed through the cache's bucket; at zoom 1 a 44-point view asks for
// bucket(88).
int ArtworkView::pixelSize() const { return ThumbnailCache::bucket(2 * themed_.z(size_)); }

QString ArtworkView::currentKey() const { return ThumbnailCache::key(path_, pixelSize()); }

QImage ArtworkView::shownImage() const {
    const QString key = currentKey();
    if (loadedKey_ == key && !image_.isNull()) return image_;
    if (auto hit = ThumbnailCache::shared().cached(path_, pixelSize())) return *hit;
    return {};
}

QSize ArtworkView::sizeHint() const {
    const int side = int(std::lround(themed_.z(size_)));
    return QSize(side, side);
}

void ArtworkView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    startLoad();
}

void ArtworkView::startLoad() {
    const QString key = currentKey();
    // Skips only when the current key is both requested and loaded; a still-pending key is
    // requested again.
    if (key == requestedKey_ && key == loadedKey_) return;
    requestedKey_ = key;
    // An empty path never reaches the cache: it counts as loaded with a null image, so the
    // placeholder paints.
    if (path_.isEmpty()) {
        image_ = {};
        loadedKey_ = key;
        return;
    }
    if (auto hit = ThumbnailCache::shared().cached(path_, pixelSize())) {
        image_ = *hit;
        loadedKey_ = key;
        return;
    }
    ThumbnailCache::shared().request(path_, pixelSize());
}

void ArtworkView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QImage image = shownImage();
    const double side = themed_.z(size_);
    const QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
    kit::paint::artwork(p, square, image.isNull() ? nullptr : &image, seed_, size_, themed_.theme(), themed_.zoom());
}
