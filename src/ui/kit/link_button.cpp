/*
 * Paints a text-only button itself: the colour comes from the style's function at each paint, the
 * font from the zoom or from fixed fonts, and the text is elided to the current width. Hover and
 * focus events set the two flags that underlined() reads; focus counts as from the keyboard only
 * when it came by Tab, Backtab or a shortcut.
 */
#include "ui/kit/link_button.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

LinkButton::LinkButton(const QString& text, Style style, QWidget* parent)
    : QAbstractButton(parent), style_(std::move(style)), themed_(this) {
    // With the colour filled in here, color() can call it without checking.
    if (!style_.color) style_.color = [](const Theme& theme) { return theme.accent; };
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // Tab focus only, so a click does not give the button focus.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor LinkButton::color() const { return style_.color(themed_.theme()); }

QFont LinkButton::textFont() const {
    return style_.followsZoom ? themed_.ui().font(style_.size, style_.weight)
                              : kit::fonts::font(style_.size, style_.weight);
}

QSize LinkButton::sizeHint() const {
    const QFontMetricsF metrics(textFont());
    // The margin counts on both sides: a margin of 3 without zoom adds 6 to width and height, and
    // 2 more pixels after rounding up.
    const double margin = 2 * (style_.followsZoom ? themed_.z(style_.margin) : style_.margin);
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()) + margin)) + 2,
                 int(std::ceil(metrics.height() + margin)) + 2);
}

// The text is elided to the whole width; the margin is not taken off.
QString LinkButton::shownText() const { return QFontMetricsF(textFont()).elidedText(text(), Qt::ElideRight, width()); }

bool LinkButton::isElided() const { return shownText() != text(); }

void LinkButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f = textFont();
    f.setUnderline(underlined());
    p.setFont(f);
    QColor c = color();
    // Disabled takes precedence over pressed.
    if (!isEnabled())
        c.setAlphaF(c.alphaF() * 0.4f);
    else if (isDown())
        c = c.darker(120);
    p.setPen(c);
    p.drawText(rect(), int(style_.alignment | Qt::AlignVCenter) | Qt::TextSingleLine, shownText());
}

void LinkButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void LinkButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void LinkButton::focusInEvent(QFocusEvent* event) {
    const Qt::FocusReason reason = event->reason();
    // Any other reason, such as a mouse click or window activation, clears the flag even if it was
    // set.
    keyboardFocus_ =
        reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
}

void LinkButton::focusOutEvent(QFocusEvent* event) {
    keyboardFocus_ = false;
    QAbstractButton::focusOutEvent(event);
}
