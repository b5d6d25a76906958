/*
 * Paints one named symbol through kit::icons in one of three ways: a fixed colour, a colour
 * computed from the current theme at each paint, or the accent gradient when neither is set. Each
 * setSymbol overload selects one mode and clears the other's colour source. symbolRect centres a
 * square no larger than the zoomed size or the widget.
 */
#include "ui/kit/symbol_view.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>

#include "ui/kit/icons.h"

SymbolView::SymbolView(const QString& symbol, double size, std::optional<QColor> color, QWidget* parent,
                       double slotWidth)
    : QWidget(parent), symbol_(symbol), size_(size), color_(color), slotWidth_(slotWidth), themed_(this) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

SymbolView::SymbolView(const QString& symbol, double size, ColorOf colorOf, QWidget* parent, double slotWidth)
    : SymbolView(symbol, size, std::nullopt, parent, slotWidth) {
    // Delegates with no fixed colour, so only colorOf_ decides the colour.
    colorOf_ = std::move(colorOf);
}

void SymbolView::setSymbol(const QString& symbol, std::optional<QColor> color) {
    // Skips the repaint only when nothing changes; a theme colour that is set must still be
    // dropped.
    if (symbol == symbol_ && color == color_ && !colorOf_) return;
    symbol_ = symbol;
    color_ = color;
    colorOf_ = nullptr;
    update();
}

void SymbolView::setSymbol(const QString& symbol, ColorOf colorOf) {
    symbol_ = symbol;
    color_.reset();
    colorOf_ = std::move(colorOf);
    update();
}

std::optional<QColor> SymbolView::color() const {
    // Computed on each call, so it follows a theme change.
    if (colorOf_) return colorOf_(themed_.theme());
    return color_;
}

void SymbolView::setGradient(Gradient gradient) {
    gradient_ = gradient;
    update();
}

QSize SymbolView::sizeHint() const {
    const int side = themed_.zi(size_);
    // Never narrower than the slot, so a column of these lines up; the height is the symbol size.
    return QSize(std::max(side, themed_.zi(slotWidth_)), side);
}

QRectF SymbolView::symbolRect() const {
    // Takes the smaller of the widget's sides and the zoomed size, so a small frame draws the
    // symbol smaller rather than cutting it.
    const double side = std::min({double(width()), double(height()), double(themed_.zi(size_))});
    return QRectF((width() - side) / 2, (height() - side) / 2, side, side);
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = symbolRect();
    if (colorOf_ || color_) {
        kit::icons::draw(p, r, symbol_, colorOf_ ? colorOf_(themed_.theme()) : *color_);
        return;
    }
    // In object mode, 0 to 1 spans the drawn shape: an end of (1, 0) runs across it, (1, 1) runs
    // corner to corner.
    QLinearGradient g(0, 0, 1, gradient_ == Gradient::diagonal ? 1 : 0);
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setColorAt(0, themed_.theme().accent);
    g.setColorAt(1, themed_.theme().accent2);
    kit::icons::draw(p, r, symbol_, g);
}
