/*
 * Implements four small fixed-size painted widgets, each a thin shell over a kit::paint routine
 * that takes the theme and zoom from a kit::Themed member. Each sizeHint is the paint module's
 * size for the current content and zoom, rounded up to whole pixels. Pill, CamelotBadge and
 * EnergyBar draw at that size, centred vertically in the widget, while RatingStars draws across
 * its whole rect. Only the setters of the text or code, which decide the size, call
 * updateGeometry; the others just repaint.
 */
#include "ui/kit/badges.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "ui/kit/paint.h"

namespace {

// Rounds up so the painted shape is never clipped by a fraction of a pixel; 40.2 × 18.6 becomes 41
// × 19.
QSize ceilSize(const QSizeF& s) { return QSize(int(std::ceil(s.width())), int(std::ceil(s.height()))); }

}  // namespace

// ---- Pill ----------------------------------------------------------------------------

Pill::Pill(const QString& text, QWidget* parent, std::optional<QColor> color, bool filled)
    : QWidget(parent), text_(text), color_(color), filled_(filled), themed_(this) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Pill::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    updateGeometry();
    update();
}

void Pill::setColor(std::optional<QColor> color) {
    color_ = color;
    update();
}

void Pill::setFilled(bool filled) {
    filled_ = filled;
    update();
}

QSize Pill::sizeHint() const { return ceilSize(kit::paint::pillSize(text_, themed_.zoom())); }

void Pill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QSize s = sizeHint();
    // Drawn from the left at the hinted width and centred vertically, so a taller layout slot
    // leaves equal space above and below.
    const QRectF r(0, (height() - s.height()) / 2.0, s.width(), s.height());
    kit::paint::pill(p, r, text_, {color_, filled_}, themed_.theme(), themed_.zoom());
}

// ---- CamelotBadge --------------------------------------------------------------------

CamelotBadge::CamelotBadge(const QString& code, QWidget* parent) : QWidget(parent), code_(code), themed_(this) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CamelotBadge::setCode(const QString& code) {
    if (code == code_) return;
    code_ = code;
    updateGeometry();
    update();
}

QColor CamelotBadge::color(const QString& code) { return kit::paint::camelotColor(code); }

// Unlike the pill, the badge is sized and painted with the widget's own font, so the hint and the
// painting agree.
QSize CamelotBadge::sizeHint() const { return ceilSize(kit::paint::camelotBadgeSize(code_, themed_.zoom(), font())); }

void CamelotBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QSize s = sizeHint();
    const QRectF r(0, (height() - s.height()) / 2.0, s.width(), s.height());
    kit::paint::camelotBadge(p, r, code_, themed_.theme(), themed_.zoom(), font());
}

// ---- EnergyBar -----------------------------------------------------------------------

EnergyBar::EnergyBar(int value, QWidget* parent) : QWidget(parent), value_(value), themed_(this) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Set here and again in setValue, so the tooltip always reports the current value.
    setToolTip(tr("Energy %1 of 10").arg(value_));
}

void EnergyBar::setValue(int value) {
    value_ = value;
    setToolTip(tr("Energy %1 of 10").arg(value_));
    update();
}

QSize EnergyBar::sizeHint() const { return ceilSize(kit::paint::energyBarSize(themed_.zoom())); }

void EnergyBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QSize s = sizeHint();
    kit::paint::energyBar(p, QRectF(0, (height() - s.height()) / 2.0, s.width(), s.height()), value_, themed_.theme(),
                          themed_.zoom());
}

// ---- RatingStars ---------------------------------------------------------------------

RatingStars::RatingStars(int rating, QWidget* parent) : QWidget(parent), rating_(rating), themed_(this) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void RatingStars::setRating(int rating) {
    if (rating == rating_) return;
    rating_ = rating;
    update();
}

QSize RatingStars::sizeHint() const { return ceilSize(kit::paint::ratingStarsSize(themed_.zoom())); }

void RatingStars::paintEvent(QPaintEvent*) {
    QPainter p(this);
    kit::paint::ratingStars(p, rect(), rating_, themed_.theme(), themed_.zoom());
}

void RatingStars::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int star = kit::paint::ratingStarAt(rect(), event->position(), themed_.zoom());
    // ratingStarAt gives 0 when the release hit no star; such clicks change nothing and announce
    // nothing.
    if (star == 0) return;
    // Clicking the current star clears it: with rating 3, star 3 gives 0 and star 4 gives 4.
    rating_ = rating_ == star ? 0 : star;
    update();
    // Announced only here, from the user's click; setRating stays silent.
    emit ratingEdited(rating_);
}
