#pragma once

#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QPixmap>
#include <QRectF>

class QPainter;

// Soft shadows and glows without graphics effects: images blurred once with a
// three-pass box blur (close to a Gaussian) and cached per shape, colour and dpr.
namespace kit::blur {

// Blurs an ARGB32_Premultiplied image in place; `radius` in device pixels, spread
// over three box passes.
void boxBlur(QImage& image, double radius);

// A shadow of a rounded rectangle: `colour` (with its alpha), blurred by `blurRadius`
// logical pixels, under the rectangle `rect` moved by `offset`. Drawn from a cached
// nine-slice pixmap, so any size costs the same.
struct Shadow {
    QColor color;
    double blurRadius = 10;
    QPointF offset;
};
void roundedShadow(QPainter& painter, const QRectF& rect, double cornerRadius, const Shadow& shadow);

// How far a shadow reaches beyond its rectangle on each side.
QMarginsF shadowReach(const Shadow& shadow);

// A blurred copy of `source` (premultiplied) padded by the blur reach on all sides.
QImage blurred(const QImage& source, double radiusDevicePx);

}  // namespace kit::blur
