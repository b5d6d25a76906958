/*
 * Implements the small widgets the settings panes share: a bold heading drawn in a fixed colour or
 * in the accent gradient, a wrapping help label in the secondary text colour, and a capsule tab
 * button with a symbol and a title. Each widget owns a Themed helper whose callbacks restyle it or
 * call updateGeometry() when the zoom or theme changes, so layouts ask sizeHint() again. Sizes
 * come from the current fonts each time they are asked for. A tab button's selected look is set
 * only from outside, through setSelected(); clicking the button does not toggle it.
 */
#include "app/settings_parts.h"

#include <QPainter>

#include "ui/kit/icons.h"
#include "ui/kit/paint.h"

SettingsHeading::SettingsHeading(const QString& text, QWidget* parent, std::optional<QColor> color)
    : QWidget(parent), text_(text), color_(color), themed_(this, [this] { updateGeometry(); }) {
    // The height is fixed, so the heading is exactly one line of its font tall.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize SettingsHeading::sizeHint() const {
    const QFontMetrics metrics(themed_.ui().font(15, kit::Weight::bold));
    // The 2 extra pixels match the width of the paint area in paintEvent().
    return QSize(metrics.horizontalAdvance(text_) + 2, metrics.height());
}

void SettingsHeading::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = themed_.ui().font(15, kit::Weight::bold);
    // The area is only as wide as the text, so the accent gradient built from it spans the words
    // rather than the whole widget.
    const QRectF area(0, 0, QFontMetricsF(font).horizontalAdvance(text_) + 2, height());
    if (color_) {
        p.setFont(font);
        p.setPen(*color_);
        p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, text_);
    } else {
        kit::paint::gradientText(p, area, text_, font, themed_.theme().accentGradient(area));
    }
}

SettingsHelp::SettingsHelp(const QString& text, QWidget* parent)
    : QLabel(text, parent),
      themed_(
          this, [this] { setFont(themed_.ui().font(11)); },
          [this] { kit::setTextColor(this, themed_.theme().text2); }) {
    setWordWrap(true);
    // The font and colour are applied here as well as in the two callbacks above: the first
    // callback sets the font, the second sets the colour.
    setFont(themed_.ui().font(11));
    kit::setTextColor(this, themed_.theme().text2);
}

SettingsTabButton::SettingsTabButton(const QString& title, const QString& symbol, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), themed_(this, [this] { updateGeometry(); }) {
    setText(title);
    setCursor(Qt::PointingHandCursor);
}

void SettingsTabButton::setSelected(bool selected) {
    // An unchanged state returns early and avoids a needless relayout and repaint.
    if (selected_ == selected) return;
    selected_ = selected;
    // The label font switches between semibold and regular, which changes the button's width, so
    // the layout must ask for the size again.
    updateGeometry();
    update();
}

QFont SettingsTabButton::labelFont() const {
    return themed_.ui().font(12, selected_ ? kit::Weight::semibold : kit::Weight::regular);
}

QSize SettingsTabButton::sizeHint() const {
    const QFontMetricsF metrics(labelFont());
    const double icon = themed_.z(13);
    // Width is the 13 icon, a 6 gap, the title and 24 for the two 12 side insets used in
    // paintEvent(); height is the text height plus 12. At zoom 1 with a title 60 wide: 13 + 6 + 60
    // + 24 = 103.
    return QSize(int(std::ceil(icon + themed_.z(6) + metrics.horizontalAdvance(text()) + themed_.z(24))),
                 int(std::ceil(metrics.height() + themed_.z(12))));
}

void SettingsTabButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& theme = themed_.theme();
    const QRectF r(rect());
    p.setPen(Qt::NoPen);
    if (selected_)
        p.setBrush(theme.accentGradient(r));
    else
        p.setBrush(QColor(255, 255, 255, int(0.06 * 255)));
    // A radius of half the height turns the rectangle into a full capsule.
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    // Selected buttons draw in near-black (alpha 216) over the bright gradient; the others use the
    // theme's text colour.
    const QColor ink = selected_ ? QColor(0, 0, 0, int(0.85 * 255)) : theme.text;
    const double icon = themed_.z(13);
    const QRectF content = r.adjusted(themed_.z(12), 0, -themed_.z(12), 0);
    kit::icons::draw(p, QRectF(content.left(), r.center().y() - icon / 2, icon, icon), symbol_, ink);
    p.setFont(labelFont());
    p.setPen(ink);
    p.drawText(content.adjusted(icon + themed_.z(6), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
}
