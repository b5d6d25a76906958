#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/kit/themed.h"

// One symbol at a design size that follows the zoom, in a colour, in a colour taken from
// the theme as it is painted, or (without either) filled with the theme's accent gradient,
// across or diagonal. `slotWidth` widens the frame the
// symbol is centred in (so symbols of a column line up); a frame smaller than the size
// draws it smaller, never cut.
class SymbolView : public QWidget {
    Q_OBJECT

public:
    enum class Gradient { across, diagonal };
    // A colour that follows the theme; an empty one paints the accent gradient.
    using ColorOf = std::function<QColor(const Theme&)>;

    SymbolView(const QString& symbol, double size, std::optional<QColor> color = std::nullopt,
               QWidget* parent = nullptr, double slotWidth = 0);
    SymbolView(const QString& symbol, double size, ColorOf colorOf, QWidget* parent = nullptr, double slotWidth = 0);

    const QString& symbol() const { return symbol_; }
    // The colour the symbol is painted in now; none for the gradient.
    std::optional<QColor> color() const;
    void setSymbol(const QString& symbol, std::optional<QColor> color);
    void setSymbol(const QString& symbol, ColorOf colorOf);
    void setGradient(Gradient gradient);
    // Where the symbol is drawn in the widget.
    QRectF symbolRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    double size_;
    std::optional<QColor> color_;
    ColorOf colorOf_;
    double slotWidth_;
    Gradient gradient_ = Gradient::across;
    kit::Themed themed_;
};
