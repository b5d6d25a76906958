#pragma once

#include <QPalette>
#include <QProxyStyle>

#include "ui/kit/theme.h"

class UIState;

// The program's widget style: Fusion underneath, with line edits, combo boxes, sliders,
// scroll bars, menus, tooltips and item-view headers painted in the theme's colours.
// Metrics follow the zoom. No style sheets anywhere: a zoom change only re-lays out.
// Sliders, combo boxes and spin and date fields take the mouse wheel only once they
// have focus (a click or Tab gives it); otherwise the wheel goes on to what holds them,
// so scrolling a form never changes a value under the pointer.
class CadenzoStyle : public QProxyStyle {
    Q_OBJECT

public:
    explicit CadenzoStyle(UIState& ui);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    // The application palette of a theme: window and base dark, text and highlight from it.
    static QPalette palette(const Theme& theme);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    UIState& ui_;
};
