#pragma once

#include <QPixmap>
#include <QRectF>
#include <QString>
#include <functional>

class QPainter;

// Internal to the paint functions: small pieces drawn once into a pixmap per key and
// device pixel ratio, then blitted. Keys must name everything the drawing depends on.
namespace kit::paint::sprites {

// Draws `draw` (which paints into a logical rect of `size` at the origin) from the cache.
void blit(QPainter& p, const QPointF& topLeft, const QSizeF& size, const QString& key,
          const std::function<void(QPainter&)>& draw);

// Colour as cache-key text.
QString key(const QColor& c);

}  // namespace kit::paint::sprites
