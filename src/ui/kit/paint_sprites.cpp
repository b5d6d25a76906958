#include "ui/kit/paint_sprites.h"

#include <QCache>
#include <QPainter>
#include <cmath>

namespace kit::paint::sprites {

void blit(QPainter& p, const QPointF& topLeft, const QSizeF& size, const QString& key,
          const std::function<void(QPainter&)>& draw) {
    static QCache<QString, QPixmap> cache(24 * 1024 * 1024);
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QString full = key + QLatin1Char('@') + QString::number(dpr) + QLatin1Char('|') +
                         QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height());
    QPixmap* pm = cache.object(full);
    if (!pm) {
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
        pm = new QPixmap(QPixmap::fromImage(image));
        cache.insert(full, pm, qsizetype(w) * h * 4);
        pm = cache.object(full);
        if (!pm) return;
    }
    // Whole device pixels keep the blit sharp.
    const QPointF at(std::round(topLeft.x() * dpr) / dpr, std::round(topLeft.y() * dpr) / dpr);
    p.drawPixmap(at, *pm);
}

QString key(const QColor& c) { return QString::number(c.rgba64(), 16); }

}  // namespace kit::paint::sprites
