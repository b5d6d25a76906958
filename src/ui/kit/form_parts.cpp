/*
 * Builds the small widgets forms are made of: a title filled with a gradient, a row that shares
 * its width among fields, a column that keeps its content at the top, a pressable capsule and a
 * themed note. Each holds a kit::Themed and takes its fonts, colours and sizes from it; spacings
 * are kept in design points and converted when the layout is set, and again in the callbacks
 * handed to kit::Themed. FormColumn keeps a stretch as the last layout item, so add and addSpace
 * insert just before it, and it records each spacer's index with its points so applyMetrics can
 * resize them.
 */
#include "ui/kit/form_parts.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "ui/kit/buttons.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/paint.h"
#include "ui/kit/share_layout.h"

// ---- GroupTitle ----------------------------------------------------------------------

GroupTitle::GroupTitle(const QString& text, QWidget* parent, double size, kit::Weight weight)
    : QWidget(parent), text_(text), size_(size), weight_(weight), themed_(this) {
    // Fixed vertically so the title keeps the height of its text line, while it takes whatever
    // width it is offered.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void GroupTitle::setText(const QString& text) {
    // An unchanged text skips the relayout and repaint.
    if (text == text_) return;
    text_ = text;
    // The width in sizeHint depends on the text, so the layout must ask again.
    updateGeometry();
    update();
}

QFont GroupTitle::font() const { return themed_.ui().font(size_, weight_); }

QSize GroupTitle::sizeHint() const {
    const QFontMetricsF metrics(font());
    // The advance is rounded up and 2 pixels are added, so an advance of 87.3 gives a width of 90;
    // the height is the font's line height rounded up.
    return QSize(int(std::ceil(metrics.horizontalAdvance(text_))) + 2, int(std::ceil(metrics.height())));
}

void GroupTitle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFontMetricsF metrics(font());
    // The gradient's rect covers only the text's advance plus 2, not the widget's width, so the
    // gradient runs across the text however wide the title is stretched.
    const QRectF textRect(0, 0, metrics.horizontalAdvance(text_) + 2, height());
    kit::paint::gradientText(p, textRect, text_, font(), themed_.theme().accentGradient(textRect));
}

// ---- FormRow and FormColumn ----------------------------------------------------------

FormRow::FormRow(const QList<QWidget*>& fields, QWidget* parent, int fillers, double spacing)
    : QWidget(parent), spacing_(spacing), themed_(this, [this] { layout()->setSpacing(themed_.zi(spacing_)); }) {
    auto* row = new ShareLayout(this, ShareLayout::Kind::fields, fillers);
    row->setSpacing(themed_.zi(spacing_));
    for (QWidget* field : fields) {
        field->setParent(this);
        // With an Ignored horizontal policy the fields' own width hints do not pull on their
        // shares; the vertical policy is kept as it was.
        field->setSizePolicy(QSizePolicy::Ignored, field->sizePolicy().verticalPolicy());
        row->addWidget(field);
    }
}

FormColumn::FormColumn(double spacing, QWidget* parent)
    : QWidget(parent), spacing_(spacing), themed_(this, [this] { applyMetrics(); }) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(themed_.zi(spacing_));
    // This stretch must stay the last item, because add and addSpace insert at count() - 1, just
    // above it, which keeps the content at the top.
    column->addStretch(1);
}

QBoxLayout* FormColumn::box() const { return static_cast<QBoxLayout*>(layout()); }

void FormColumn::add(QWidget* widget) {
    widget->setParent(this);
    box()->insertWidget(box()->count() - 1, widget);
}

void FormColumn::addSpace(double designPoints) {
    // Later calls insert after this spot, just before the stretch, so the recorded index keeps
    // pointing at this spacer.
    const int at = box()->count() - 1;
    box()->insertSpacing(at, themed_.zi(designPoints));
    spaces_ << std::pair{at, designPoints};
}

void FormColumn::applyMetrics() {
    box()->setSpacing(themed_.zi(spacing_));
    for (const auto& [at, points] : spaces_)
        if (QSpacerItem* spacer = box()->itemAt(at)->spacerItem())
            spacer->changeSize(0, themed_.zi(points), QSizePolicy::Minimum, QSizePolicy::Fixed);
    // Changing a spacer's size does not relayout by itself, so the layout is invalidated.
    box()->invalidate();
}

// ---- PillButton ----------------------------------------------------------------------

PillButton::PillButton(const QString& text, Color color, QWidget* parent)
    : QAbstractButton(parent), color_(std::move(color)), themed_(this) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    // Fixed both ways: the pill is always exactly its sizeHint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PillButton::sizeHint() const {
    const QSizeF s = kit::paint::pillSize(text(), themed_.zoom());
    return QSize(int(std::ceil(s.width())), int(std::ceil(s.height())));
}

void PillButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Theme& theme = themed_.theme();
    // Painting into a rect of sizeHint rather than rect() keeps the capsule its own size, and the
    // colour function is asked with the current theme at each paint.
    kit::paint::pill(p, QRectF(QPointF(0, 0), sizeHint()), text(), {color_(theme), false}, theme, themed_.zoom());
}

NoteLabel::NoteLabel(const QString& text, double size, QWidget* parent, kit::Weight weight, Color color)
    : QLabel(text, parent),
      size_(size),
      weight_(weight),
      color_(color ? std::move(color) : [](const Theme& t) { return t.text2; }),
      themed_(
          this, [this] { setFont(themed_.ui().font(size_, weight_)); },
          [this] { kit::setTextColor(this, color_(themed_.theme())); }) {
    // Plain text, so characters in the note are never read as rich-text markup.
    setTextFormat(Qt::PlainText);
    setFont(themed_.ui().font(size_, weight_));
    kit::setTextColor(this, color_(themed_.theme()));
}

void NoteLabel::setColor(Color color) {
    color_ = std::move(color);
    // The new colour is applied at once with the current theme.
    kit::setTextColor(this, color_(themed_.theme()));
}
