/*
 * Two painted buttons whose looks come from kit::paint, sized by the theme zoom. NeonButton keeps
 * a hover amount from 0 to 1 and a scale, each driven by its own QVariantAnimation. Enter, leave,
 * press and release events restart these animations toward new targets, and each frame repaints
 * the button. Painting happens inside a capsule rectangle inset by the glow reach, and clicks
 * count only inside that capsule. IconButton only tracks a hover flag and repaints when it
 * changes.
 */
#include "ui/kit/buttons.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "ui/kit/paint.h"

namespace {

// The spring-like ease of hover and press changes.
constexpr int hoverMs = 250;
// Both durations pair with an OutBack curve, which overshoots the target slightly before settling.
constexpr int pressMs = 200;

}  // namespace

NeonButton* NeonButton::make(const QString& text, bool prominent, const QString& symbol) {
    auto* button = new NeonButton(text, nullptr, prominent);
    if (!symbol.isEmpty()) button->setSymbol(symbol);
    return button;
}

NeonButton::NeonButton(const QString& text, QWidget* parent, bool prominent)
    : QAbstractButton(parent), prominent_(prominent), themed_(this) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    for (QVariantAnimation* a : {&hoverAnimation_, &scaleAnimation_}) a->setEasingCurve(QEasingCurve::OutBack);
    // Each animation frame copies its value into the field that paintEvent reads.
    connect(&hoverAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        hover_ = v.toDouble();
        update();
    });
    connect(&scaleAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        scale_ = v.toDouble();
        update();
    });
    // Press and release both re-derive the target from isDown() and the hover state, so a release
    // while hovered returns to 1.03 rather than 1.
    connect(this, &QAbstractButton::pressed, this, [this] { animateTo(scaleAnimation_, targetScale(), pressMs); });
    connect(this, &QAbstractButton::released, this, [this] { animateTo(scaleAnimation_, targetScale(), pressMs); });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void NeonButton::setProminent(bool prominent) {
    prominent_ = prominent;
    update();
}

void NeonButton::setSymbol(const QString& symbol) {
    symbol_ = symbol;
    // The symbol widens the button, so the layout is told to ask for a new size hint.
    updateGeometry();
    update();
}

QSize NeonButton::sizeHint() const {
    const QSizeF s = kit::paint::neonButtonSize(text(), themed_.zoom(), symbol_);
    const int m = int(kit::paint::neonButtonGlowReach());
    // The glow margin is added on every side, so the widget is larger than the capsule it draws.
    return QSize(int(std::ceil(s.width())) + 2 * m, int(std::ceil(s.height())) + 2 * m);
}

QRectF NeonButton::capsuleRect() const {
    const double m = kit::paint::neonButtonGlowReach();
    return QRectF(rect()).adjusted(m, m, -m, -m);
}

// Clicks in the glow margin outside the capsule are not treated as presses.
bool NeonButton::hitButton(const QPoint& pos) const { return capsuleRect().contains(pos); }

double NeonButton::targetScale() const {
    // A press takes priority over hover.
    if (isDown()) return 0.96;
    return hovered_ ? 1.03 : 1.0;
}

void NeonButton::animateTo(QVariantAnimation& animation, double target, int durationMs) {
    // Stopping first freezes the field at its last animated value. The new animation then starts
    // from there, so reversing direction mid-way does not jump.
    animation.stop();
    // The animation is matched to its field by address, so only the two member animations can be
    // passed in.
    const double current = &animation == &hoverAnimation_ ? hover_ : scale_;
    // With animations off, the value jumps straight to its target.
    if (!kit::animationsEnabled()) {
        (&animation == &hoverAnimation_ ? hover_ : scale_) = target;
        update();
        return;
    }
    animation.setStartValue(current);
    animation.setEndValue(target);
    animation.setDuration(durationMs);
    animation.start();
}

void NeonButton::enterEvent(QEnterEvent* event) {
    // The hover flag is set before targetScale is read, so the scale heads for 1.03.
    hovered_ = true;
    animateTo(hoverAnimation_, 1, hoverMs);
    animateTo(scaleAnimation_, targetScale(), hoverMs);
    QAbstractButton::enterEvent(event);
}

void NeonButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    animateTo(hoverAnimation_, 0, hoverMs);
    animateTo(scaleAnimation_, targetScale(), hoverMs);
    QAbstractButton::leaveEvent(event);
}

void NeonButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    kit::paint::ButtonLook look;
    look.prominent = prominent_;
    look.hover = hover_;
    look.scale = scale_;
    look.enabled = isEnabled();
    kit::paint::neonButton(p, capsuleRect(), text(), look, themed_.theme(), themed_.zoom(), symbol_);
}

// ---- IconButton ----------------------------------------------------------------------

IconButton::IconButton(const QString& symbol, const QString& help, QWidget* parent, std::optional<QColor> tint)
    : QAbstractButton(parent), symbol_(symbol), tint_(tint), themed_(this) {
    setToolTip(help);
    setAccessibleName(help);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void IconButton::setSymbol(const QString& symbol) {
    symbol_ = symbol;
    // The size depends only on zoom, so a new symbol needs only a repaint.
    update();
}

void IconButton::setTint(std::optional<QColor> tint) {
    tint_ = tint;
    update();
}

QSize IconButton::sizeHint() const {
    const QSizeF s = kit::paint::iconButtonSize(themed_.zoom());
    return QSize(int(std::ceil(s.width())), int(std::ceil(s.height())));
}

void IconButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    kit::paint::IconButtonLook look;
    look.hovered = hovered_;
    look.tint = tint_;
    look.enabled = isEnabled();
    kit::paint::iconButton(p, rect(), symbol_, look, themed_.theme(), themed_.zoom());
}
