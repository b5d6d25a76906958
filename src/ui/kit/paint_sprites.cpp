/*
 * Caches small drawings as pixmaps and measured label sizes. blit() completes the key with the
 * painter's device pixel ratio and logical size. On a miss it draws once through the caller's
 * callback into a transparent image, then copies the cached pixmap onto whole device pixels.
 * measured() remembers callback results per kind, text and zoom.
 */
#include "ui/kit/paint_sprites.h"

#include <QCache>
#include <QHash>
#include <QPainter>
#include <cmath>

namespace kit::paint::sprites {

size_t qHash(const Key& k, size_t seed) {
    // Hashes every field that operator== compares, so equal keys always hash alike.
    return qHashMulti(seed, quint8(k.kind), k.text, quint64(k.c1), quint64(k.c2), quint64(k.c3), k.n, k.zoom, k.dpr,
                      k.width, k.height);
}

void blit(QPainter& p, const QPointF& topLeft, const QSizeF& size, Key key,
          const std::function<void(QPainter&)>& draw) {
    // Cost is counted in bytes (width × height × 4), so the budget is 24 MB of pixels.
    static QCache<Key, QPixmap> cache(24 * 1024 * 1024);
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    key.dpr = dpr;
    key.width = size.width();
    key.height = size.height();
    QPixmap* pm = cache.object(key);
    if (!pm) {
        // For example, width 10.3 at dpr 1.5 gives ceil(15.45) = 16 pixels. The minimum of 1 keeps
        // empty sizes drawable.
        const int w = std::max(1, int(std::ceil(size.width() * dpr)));
        const int h = std::max(1, int(std::ceil(size.height() * dpr)));
        QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        {
            QPainter sp(&image);
            sp.setRenderHint(QPainter::Antialiasing);
            sp.setRenderHint(QPainter::TextAntialiasing);
            draw(sp);
        }
        QPixmap made = QPixmap::fromImage(image);
        cache.insert(key, new QPixmap(made), qsizetype(w) * h * 4);
        pm = cache.object(key);
        if (!pm) {  // larger than the whole cache: draw it once, uncached
            p.drawPixmap(topLeft, made);
            return;
        }
    }
    // Whole device pixels keep the blit sharp.
    const QPointF at(std::round(topLeft.x() * dpr) / dpr, std::round(topLeft.y() * dpr) / dpr);
    p.drawPixmap(at, *pm);
}

QSizeF measured(Kind kind, const QString& text, double zoom, const std::function<QSizeF()>& measure) {
    static QHash<Key, QSizeF> sizes;
    Key key{kind, text};
    key.zoom = zoom;
    const auto it = sizes.constFind(key);
    if (it != sizes.constEnd()) return *it;
    // Clears everything rather than evicting single entries, which caps the map at about 4097
    // sizes.
    if (sizes.size() > 4096) sizes.clear();
    const QSizeF size = measure();
    sizes.insert(key, size);
    return size;
}

}  // namespace kit::paint::sprites
