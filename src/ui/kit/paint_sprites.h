#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <functional>

class QPainter;

// Internal to the paint functions: small pieces drawn once into a pixmap per key and
// device pixel ratio, then blitted. Keys must name everything the drawing depends on;
// they are plain values, cheap to build and hash on every paint.
namespace kit::paint::sprites {

enum class Kind : quint8 { pill, badge, energy, stars, artwork };

struct Key {
    Kind kind;
    QString text;
    QRgba64 c1{}, c2{}, c3{};
    int n = 0;
    double zoom = 1;
    // Filled in by blit():
    double dpr = 1, width = 0, height = 0;

    friend bool operator==(const Key&, const Key&) = default;
};
size_t qHash(const Key& key, size_t seed = 0);

// Draws `draw` (which paints into a logical rect of `size` at the origin) from the cache.
void blit(QPainter& p, const QPointF& topLeft, const QSizeF& size, Key key, const std::function<void(QPainter&)>& draw);

// A measured size remembered per kind, text and zoom (text measuring is the slow part
// of small labels).
QSizeF measured(Kind kind, const QString& text, double zoom, const std::function<QSizeF()>& measure);

}  // namespace kit::paint::sprites
