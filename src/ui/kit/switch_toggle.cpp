/*
 * Paints a check box as a capsule switch followed by its label, keeping QCheckBox's state,
 * keyboard handling and signals. trackRect places the track one pixel from the left edge, centred
 * vertically. paintEvent draws the track, knob, focus ring and text from it, and sizeHint reserves
 * the same track, gap and text width. hitButton makes the whole widget clickable.
 */
#include "ui/kit/switch_toggle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "ui/kit/paint.h"

namespace {

// Design sizes, multiplied by the zoom.
constexpr double kSwitchTrackWidth = 30;
constexpr double kSwitchTrackHeight = 17;
constexpr double kSwitchKnobInset = 2;
constexpr double kSwitchTextGap = 7;

}  // namespace

SwitchToggle::SwitchToggle(const QString& text, QWidget* parent) : QCheckBox(text, parent), themed_(this) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SwitchToggle::sizeHint() const {
    const QFontMetricsF metrics(font());
    const double width = themed_.z(kSwitchTrackWidth) + themed_.z(kSwitchTextGap) + metrics.horizontalAdvance(text());
    // The extra pixels leave room beyond the track's height for its outline and focus ring.
    const double height = std::max(themed_.z(kSwitchTrackHeight), metrics.height()) + 2;
    return QSize(int(std::ceil(width)) + 2, int(std::ceil(height)));
}

QRectF SwitchToggle::trackRect() const {
    const QSizeF track(themed_.z(kSwitchTrackWidth), themed_.z(kSwitchTrackHeight));
    // One pixel in from the left so the left side of the outline is not cut off.
    return QRectF(QPointF(1, (height() - track.height()) / 2), track);
}

// Any point in the widget counts as a click, the text included, not only the track.
bool SwitchToggle::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void SwitchToggle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& theme = themed_.theme();
    // The opacity is set before anything is drawn, so a disabled switch dims its text too.
    if (!isEnabled()) p.setOpacity(0.45);
    const QRectF track = trackRect();
    const double radius = track.height() / 2;
    const bool on = isChecked();
    p.setPen(on ? Qt::NoPen : QPen(theme.text2, 1));
    p.setBrush(on ? QBrush(theme.accentGradient(track)) : QBrush(QColor(255, 255, 255, 15)));
    // When off, the outlined track is inset half a pixel so the 1-px pen falls inside its rect.
    p.drawRoundedRect(on ? track : track.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);

    const double inset = themed_.z(kSwitchKnobInset);
    // The knob is a circle as high as the track less the inset on both sides: at zoom 1, 17 - 2 ×
    // 2 = 13.
    const double knob = track.height() - 2 * inset;
    const double x = on ? track.right() - inset - knob : track.left() + inset;
    p.setPen(Qt::NoPen);
    p.setBrush(on ? QColor::fromRgbF(0.04f, 0.04f, 0.08f) : theme.text2);
    p.drawEllipse(QRectF(x, track.top() + inset, knob, knob));
    if (hasFocus()) {
        QColor ring = theme.accent;
        ring.setAlphaF(0.6f);
        p.setPen(QPen(ring, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(track.adjusted(-1.5, -1.5, 1.5, 1.5), radius + 1.5, radius + 1.5);
    }

    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    // The text starts after the track and gap, as sizeHint allows for; fittedText keeps it within
    // the remaining width.
    const double textLeft = track.right() + themed_.z(kSwitchTextGap);
    kit::paint::fittedText(p, QRectF(textLeft, 0, width() - textLeft, height()), Qt::AlignLeft | Qt::AlignVCenter,
                           text());
}
