/*
 * Builds the inspector's tab row. TabButton paints one capsule tab, StripArrow paints a chevron,
 * and TabStrip lays one button per DetailTab in a row inside a horizontal scroll area. Clicks,
 * arrow keys and Home/End write the chosen tab into InspectorTabState; its tabChanged signal
 * drives follow(), which marks the selected button, resizes the row and scrolls that button into
 * view. A scroll bar that is never shown holds the scroll position that the chevrons and the wheel
 * change. Its value and range signals re-place the chevrons, which sit in viewport margins
 * reserved only while the row is wider than the strip.
 */
#include "ui/inspector/tab_strip.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

#include "app/core/section_info.h"
#include "app/core/song_selection.h"
#include "ui/kit/icons.h"

// ---- TabButton -----------------------------------------------------------------------

TabButton::TabButton(DetailTab tab, QWidget* parent) : QAbstractButton(parent), tab_(tab), themed_(this) {
    // Buttons never take focus, so focus stays on the strip, whose keyPressEvent handles
    // navigation.
    setText(detailTabTitle(tab));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// updateGeometry is needed because the selected label is semibold, which changes the width hint;
// the early return avoids a relayout when nothing changes.
void TabButton::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    updateGeometry();
    update();
}

void TabButton::setFocusRing(bool shown) {
    if (shown == focusRing_) return;
    focusRing_ = shown;
    update();
}

QFont TabButton::labelFont() const {
    return themed_.ui().font(11, selected_ ? kit::Weight::semibold : kit::Weight::regular);
}

// Width is z(9) on each side, a square icon one line high, a z(4) gap and the text advance; height
// is one line with z(5) above and below. The extra 8 adds 4 px on every side, the same 4 px that
// paintEvent insets.
QSize TabButton::sizeHint() const {
    const QFontMetricsF metrics(labelFont());
    const double icon = metrics.height();
    const double width = themed_.z(9) * 2 + icon + themed_.z(4) + metrics.horizontalAdvance(text());
    const double height = themed_.z(5) * 2 + metrics.height();
    // Room for the selected tab's glow.
    return QSize(int(std::ceil(width)) + 8, int(std::ceil(height)) + 8);
}

void TabButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& theme = themed_.theme();
    const QRectF capsule = QRectF(rect()).adjusted(4, 4, -4, -4);
    const double radius = capsule.height() / 2;
    QPainterPath path;
    path.addRoundedRect(capsule, radius, radius);
    // The same ink colours the icon and the title: near-black on the selected gradient, text2
    // otherwise.
    const QColor ink = selected_ ? QColor::fromRgbF(0, 0, 0, 0.85f) : theme.text2;
    if (selected_) {
        // The glow is stroked before the gradient fill, so the fill covers the inner half of the 3
        // px stroke and only the outer 1.5 px shows, at alpha 0.5 under opacity 0.6.
        QColor glow = theme.glow;
        glow.setAlphaF(0.5f);
        p.save();
        p.setPen(QPen(glow, 3));
        p.setBrush(Qt::NoBrush);
        p.setOpacity(0.6);
        p.drawPath(path);
        p.restore();
        p.fillPath(path, theme.accentGradient(capsule));
    } else {
        p.fillPath(path, QColor::fromRgbF(1, 1, 1, 0.05f));
    }
    // The focus ring lies 2 px outside the capsule, within the 4 px glow room.
    if (focusRing_ && selected_) {
        p.setPen(QPen(theme.text, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(capsule.adjusted(-2, -2, 2, 2), radius + 2, radius + 2);
    }
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    const double icon = metrics.height();
    double x = capsule.left() + themed_.z(9);
    // The icon starts z(9) from the capsule's left edge; after a z(4) gap the title takes the rest
    // of the width up to the capsule's right edge.
    kit::icons::draw(p, QRectF(x, capsule.center().y() - icon / 2, icon, icon), SectionInfo::icon(tab_), ink);
    x += icon + themed_.z(4);
    p.setFont(font);
    p.setPen(ink);
    p.drawText(QRectF(x, capsule.top(), capsule.right() - x, capsule.height()), Qt::AlignLeft | Qt::AlignVCenter,
               text());
}

// ---- StripArrow ----------------------------------------------------------------------

StripArrow::StripArrow(Qt::ArrowType direction, QWidget* parent)
    : QAbstractButton(parent), direction_(direction), themed_(this) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setToolTip(direction == Qt::LeftArrow ? QStringLiteral("Earlier tabs") : QStringLiteral("Later tabs"));
}

QSize StripArrow::sizeHint() const { return QSize(themed_.zi(20), themed_.zi(20)); }

void StripArrow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The disc is the smaller side minus 2, centred in the button.
    const double side = std::min(width(), height()) - 2.0;
    const QRectF disc(QPointF(width() / 2.0 - side / 2, height() / 2.0 - side / 2), QSizeF(side, side));
    p.setPen(Qt::NoPen);
    // The disc alpha is 0.12 when hovered, 0.06 when enabled and 0.03 when disabled.
    p.setBrush(QColor::fromRgbF(1, 1, 1, isEnabled() ? (underMouse() ? 0.12f : 0.06f) : 0.03f));
    p.drawEllipse(disc);
    QColor ink = themed_.theme().text2;
    if (!isEnabled()) ink.setAlphaF(0.3f);
    // The chevron's arms end arm above and below the centre, and the apex is shifted by arm/2
    // toward the arrow's direction. For a left arrow with side 18: arm is 3.24, the apex sits 1.62
    // left of centre, and the arm ends sit 1.62 right of it.
    const double arm = side * 0.18;
    const double tip = direction_ == Qt::LeftArrow ? -arm / 2 : arm / 2;
    const QPointF c = disc.center();
    QPainterPath chevron;
    chevron.moveTo(c.x() - tip, c.y() - arm);
    chevron.lineTo(c.x() + tip, c.y());
    chevron.lineTo(c.x() - tip, c.y() + arm);
    p.setPen(QPen(ink, std::max(1.2, themed_.z(1.6)), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(chevron);
}

// ---- TabStrip ------------------------------------------------------------------------

namespace {

// The strip's scroll bar: it holds the range the chevrons, the wheel and the keys move
// through but never takes room or shows (a bar without size is never laid out).
class UnshownScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;
    QSize sizeHint() const override { return QSize(); }
};

}  // namespace

TabStrip::TabStrip(InspectorTabState& tabs, QWidget* parent)
    : QScrollArea(parent),
      tabs_(tabs),
      row_(new QWidget),
      back_(new StripArrow(Qt::LeftArrow, this)),
      forward_(new StripArrow(Qt::RightArrow, this)),
      themed_(this, [this] { applyMetrics(); }) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::TabFocus);
    // The replaced bar keeps the scroll range working, while AsNeeded never gives it room, since
    // its size hint is empty.
    setHorizontalScrollBar(new UnshownScrollBar(Qt::Horizontal));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without resizing, the row keeps the size adjustSize gives it instead of being squeezed to
    // the viewport, so a wider row scrolls.
    setWidgetResizable(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    auto* layout = new QHBoxLayout(row_);
    layout->setContentsMargins(0, 0, 0, 0);
    // buttons_ follows kAllDetailTabs order, which reveal and keyPressEvent rely on. A click only
    // writes the tab state; the selection mark follows through tabChanged.
    for (DetailTab tab : kAllDetailTabs) {
        auto* button = new TabButton(tab, row_);
        layout->addWidget(button);
        buttons_ << button;
        connect(button, &QAbstractButton::clicked, this, [this, tab] { tabs_.setTab(tab); });
    }
    setWidget(row_);
    row_->setAutoFillBackground(false);  // after setWidget(), which switches it on
    connect(&tabs_, &InspectorTabState::tabChanged, this, &TabStrip::follow);
    connect(back_, &QAbstractButton::clicked, this, [this] { reveal(-1); });
    connect(forward_, &QAbstractButton::clicked, this, [this] { reveal(1); });
    // Both value and range changes re-place the chevrons and refresh which ends can still move.
    QScrollBar* bar = horizontalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &TabStrip::placeArrows);
    connect(bar, &QScrollBar::rangeChanged, this, &TabStrip::placeArrows);
    follow();
    applyMetrics();
}

TabButton* TabStrip::button(DetailTab tab) const {
    for (TabButton* b : buttons_)
        if (b->tab() == tab) return b;
    // The search is linear, and the result is null when no button carries that tab.
    return nullptr;
}

void TabStrip::follow() {
    for (TabButton* b : buttons_) b->setSelected(b->tab() == tabs_.tab());
    // The row is resized after the selection change because the chosen button's bold label changes
    // its width.
    row_->adjustSize();
    placeArrows();
    // Zero margins scroll just far enough to show the button's edges.
    if (TabButton* current = button(tabs_.tab())) ensureWidgetVisible(current, 0, 0);
    showFocusRing();
}

// The spacing is zi(4) − 8, clamped at 0. When it is 0, the 4 px of glow room on each side of
// neighbouring buttons alone puts 8 px between their capsules.
void TabStrip::applyMetrics() {
    // The buttons carry 4 pixels of glow room on each side; the design's gap is 4 points.
    row_->layout()->setSpacing(std::max(0, themed_.zi(4) - 8));
    // The buttons hear of the zoom after the strip: their sizes are stale in the row's
    // layout until they say they changed.
    for (TabButton* b : buttons_) b->updateGeometry();
    // After the row is resized and the chevrons re-placed, updateGeometry makes the parent layout
    // read the new hint.
    row_->adjustSize();
    placeArrows();
    updateGeometry();
}

void TabStrip::placeArrows() {
    const QRect inside = contentsRect();
    // contentsRect ignores viewport margins, so reserving room for the chevrons cannot by itself
    // change whether the row overflows.
    const bool overflows = row_->width() > inside.width();
    const int side = overflows ? back_->sizeHint().width() : 0;
    // Margins are set only when they differ, because setting them re-lays out the viewport.
    if (viewportMargins() != QMargins(side, 0, side, 0)) setViewportMargins(side, 0, side, 0);
    back_->setVisible(overflows);
    forward_->setVisible(overflows);
    if (!overflows) return;
    back_->setGeometry(inside.left(), inside.top(), side, inside.height());
    // QRect::right() is one less than left + width, hence the + 1 to place the chevron flush with
    // the right end.
    forward_->setGeometry(inside.right() + 1 - side, inside.top(), side, inside.height());
    const QScrollBar* bar = horizontalScrollBar();
    // A chevron is enabled only while the scroll position can still move toward its end.
    back_->setEnabled(bar->value() > bar->minimum());
    forward_->setEnabled(bar->value() < bar->maximum());
}

void TabStrip::reveal(int direction) {
    const int left = horizontalScrollBar()->value();
    // left and right bound the visible part in row coordinates.
    const int right = left + viewport()->width();
    // The nearest tab beyond the visible part in that direction.
    TabButton* next = nullptr;
    for (TabButton* b : buttons_) {
        // Going back, the loop keeps overwriting next, leaving the last button that starts left of
        // the view, the one nearest its edge. Going forward, it keeps the first button whose right
        // edge reaches right. With value 100 and a viewport 200 wide, a button at x 280 and 84
        // wide has right() 363 ≥ 300, so it counts as hidden.
        const bool hidden = direction < 0 ? b->x() < left : b->geometry().right() >= right;
        if (!hidden) continue;
        if (direction < 0 || !next) next = b;  // the last one before, the first one after
    }
    if (next) ensureWidgetVisible(next, 0, 0);
}

void TabStrip::resizeEvent(QResizeEvent* event) {
    // The base handler runs first so the viewport already has its new size.
    QScrollArea::resizeEvent(event);
    placeArrows();
    // The chosen tab stays in view whatever the new width.
    if (TabButton* current = button(tabs_.tab())) ensureWidgetVisible(current, 0, 0);
}

void TabStrip::wheelEvent(QWheelEvent* event) {
    QScrollBar* bar = horizontalScrollBar();
    // With no scroll range the wheel event is ignored, so Qt passes it on to the parent widgets.
    if (bar->maximum() <= bar->minimum()) {
        event->ignore();
        return;
    }
    // Whichever direction the wheel turns most; a notch (120) moves about half a tab.
    const auto dominant = [](QPoint d) { return std::abs(d.x()) > std::abs(d.y()) ? d.x() : d.y(); };
    // A pixel delta is preferred when the device reports one; otherwise the angle delta is scaled
    // so that 120 gives z(48) pixels, and 240 gives twice that, rounded. The delta is subtracted,
    // so turning the wheel toward the user moves the row to later tabs.
    const int pixels = !event->pixelDelta().isNull()
                           ? dominant(event->pixelDelta())
                           : int(std::lround(dominant(event->angleDelta()) * themed_.z(48) / 120));
    bar->setValue(bar->value() - pixels);
    event->accept();
}

void TabStrip::keyPressEvent(QKeyEvent* event) {
    // at becomes the chosen tab's index, or count when no button matches. Left and Right stop at
    // the ends rather than wrapping: with nine tabs and at 8, Right gives min(8, 9) = 8.
    const qsizetype count = buttons_.size();
    qsizetype at = 0;
    while (at < count && buttons_[at]->tab() != tabs_.tab()) ++at;
    qsizetype to = -1;
    switch (event->key()) {
        case Qt::Key_Left:
            to = std::max<qsizetype>(0, at - 1);
            break;
        case Qt::Key_Right:
            to = std::min(count - 1, at + 1);
            break;
        case Qt::Key_Home:
            to = 0;
            break;
        case Qt::Key_End:
            to = count - 1;
            break;
        default:
            // Every other key goes to the scroll area's own handling.
            QScrollArea::keyPressEvent(event);
            return;
    }
    // The bounds check matters with an empty button list, where Right and End give −1 and nothing
    // is set.
    if (to >= 0 && to < count) tabs_.setTab(buttons_[to]->tab());
    event->accept();
}

void TabStrip::focusInEvent(QFocusEvent* event) {
    QScrollArea::focusInEvent(event);
    showFocusRing();
}

void TabStrip::focusOutEvent(QFocusEvent* event) {
    QScrollArea::focusOutEvent(event);
    showFocusRing();
}

void TabStrip::showFocusRing() {
    // Only the selected button shows the ring, and only while the strip has focus.
    for (TabButton* b : buttons_) b->setFocusRing(hasFocus() && b->selected());
}

QSize TabStrip::sizeHint() const { return QSize(row_->sizeHint().width(), row_->sizeHint().height()); }

// A zero minimum width lets the strip get narrower than its row, which then scrolls between the
// chevrons.
QSize TabStrip::minimumSizeHint() const { return QSize(0, row_->sizeHint().height()); }
