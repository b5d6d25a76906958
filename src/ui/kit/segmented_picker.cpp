/*
 * Draws a row of equal-width segments as one rounded well and turns clicks and arrow keys into a
 * chosen index. All geometry derives from segmentRect, which splits the current width by the
 * segment count, and textRect, which insets that by two pixels. Painting, eliding and hit-testing
 * use these two, so they stay in step as the widget resizes. setCurrent only repaints, while
 * choose repaints and also emits chosen when the index moved. The font and all sizes come from the
 * Themed helper and follow the zoom.
 */
#include "ui/kit/segmented_picker.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

SegmentedPicker::SegmentedPicker(const QStringList& segments, QWidget* parent)
    : QWidget(parent), segments_(segments), themed_(this) {
    // Strong focus lets both tab and click give focus, which the arrow keys and the focus ring
    // need.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QFont SegmentedPicker::font() const { return themed_.ui().font(12, kit::Weight::semibold); }

void SegmentedPicker::setCurrent(int index) {
    // An index out of range, or the current one, is ignored; nothing is emitted here.
    if (index < 0 || index >= segments_.size() || index == current_) return;
    current_ = index;
    update();
}

QRect SegmentedPicker::segmentRect(int index) const {
    if (segments_.isEmpty()) return {};
    // Shares are fractional and rounded outward per segment: 100 px over 3 segments makes the
    // second span 33.33 to 66.67, aligned to x 33 with width 34, so neighbours can share a pixel
    // column.
    const double w = double(width()) / double(segments_.size());
    return QRectF(w * index, 0, w, height()).toAlignedRect();
}

QSize SegmentedPicker::sizeHint() const {
    const QFontMetricsF metrics(font());
    double widest = 0;
    for (const QString& s : segments_) widest = std::max(widest, metrics.horizontalAdvance(s));
    // Every segment is given room for the widest text plus 20 design units, so all are equally
    // wide; a widest text of 50 px at zoom 1 with 3 segments asks 210 px.
    const double segment = widest + themed_.z(20);
    return QSize(int(std::ceil(segment * double(segments_.size()))), themed_.zi(28));
}

QSize SegmentedPicker::minimumSizeHint() const {
    const QFontMetricsF metrics(font());
    double widest = 0;
    for (const QString& s : segments_) widest = std::max(widest, metrics.horizontalAdvance(s));
    // The minimum keeps only 8 units of padding; narrower than the full hint, shownText starts
    // eliding.
    return QSize(int(std::ceil((widest + themed_.z(8)) * double(segments_.size()))), themed_.zi(28));
}

// The 2-pixel inset also keeps the chosen fill inside the well's border.
QRectF SegmentedPicker::textRect(int index) const { return QRectF(segmentRect(index)).adjusted(2, 2, -2, -2); }

QString SegmentedPicker::shownText(int index) const {
    if (index < 0 || index >= segments_.size()) return {};
    // Elides to the same rect that paintEvent draws into, so the returned text is what appears on
    // screen.
    return QFontMetricsF(font()).elidedText(segments_[index], Qt::ElideRight, textRect(index).width());
}

void SegmentedPicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& theme = themed_.theme();
    // The half-pixel inset puts the 1-px stroke on pixel centres so it stays crisp with
    // antialiasing.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = themed_.z(8);
    QPainterPath well;
    well.addRoundedRect(frame, radius, radius);
    p.fillPath(well, QColor::fromRgbF(0, 0, 0, 0.28f));
    p.setPen(QPen(theme.stroke, 1));
    p.drawPath(well);

    p.setFont(font());
    for (int i = 0; i < segments_.size(); ++i) {
        const QRectF segment = textRect(i);
        if (i == current_) {
            QPainterPath chosen;
            // The radius shrinks by the same 2 pixels as the inset, so the fill's corners run
            // parallel to the well's.
            chosen.addRoundedRect(segment, radius - 2, radius - 2);
            p.fillPath(chosen, theme.accentGradient(segment));
            p.setPen(QColor::fromRgbF(0.04f, 0.04f, 0.08f));
        } else {
            p.setPen(theme.text2);
        }
        p.drawText(segment, Qt::AlignCenter, shownText(i));
    }
    // The ring is drawn last so it lies over the border.
    if (hasFocus()) {
        QColor ring = theme.accent;
        ring.setAlphaF(0.6f);
        p.setPen(QPen(ring, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(frame, radius, radius);
    }
}

void SegmentedPicker::choose(int index) {
    if (index < 0 || index >= segments_.size()) return;
    // Repaints even when the index is unchanged but emits only on a change.
    const bool moved = index != current_;
    current_ = index;
    update();
    if (moved) emit chosen(index);
}

void SegmentedPicker::mousePressEvent(QMouseEvent* event) {
    for (int i = 0; i < segments_.size(); ++i)
        if (segmentRect(i).contains(event->position().toPoint())) choose(i);
}

void SegmentedPicker::keyPressEvent(QKeyEvent* event) {
    // Left from the first gives -1 and right from the last gives the count, both rejected by
    // choose, so the keys stop at the ends. Any other key goes to QWidget.
    if (event->key() == Qt::Key_Left) return choose(current_ - 1);
    if (event->key() == Qt::Key_Right) return choose(current_ + 1);
    QWidget::keyPressEvent(event);
}
