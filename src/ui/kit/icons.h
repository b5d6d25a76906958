#pragma once

#include <QColor>
#include <QGradient>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <functional>

class QPainter;

// The interface's symbol images by name ("star.fill", "wand.and.stars"), drawn from the
// bundled SVG set and tinted with a theme colour. An unknown name draws the fallback
// symbol ("questionmark.square.dashed"). Rendered pixmaps are cached per name, size,
// colour and device pixel ratio. Main thread only.
namespace kit::icons {

// Whether `name` has a file of its own.
bool has(const QString& name);

// The name drawn for an unknown name.
QString fallbackName();

// The symbol as a square pixmap `px` logical pixels wide at `dpr`, in `color`.
QPixmap pixmap(const QString& name, double px, const QColor& color, double dpr);

// The same filled with a gradient; the gradient is given in object coordinates
// (0,0 top-left to 1,1 bottom-right of the symbol).
QPixmap pixmap(const QString& name, double px, const QGradient& gradient, double dpr);

// Draws the symbol centred in `rect` (its shorter side as size) at the painter's dpr.
void draw(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color);
void draw(QPainter& painter, const QRectF& rect, const QString& name, const QGradient& gradient);

// An icon for menus and tool buttons that asks `color` for its tint each time it is
// drawn, so it follows theme changes without being replaced.
QIcon icon(const QString& name, std::function<QColor()> color);

// Forgets every rendered pixmap.
void clearCache();

}  // namespace kit::icons
