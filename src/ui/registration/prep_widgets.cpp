#include "ui/registration/prep_widgets.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "ui/kit/icons.h"
#include "ui/kit/paint.h"

namespace prep {

QColor color(Tone tone, const Theme& theme) {
    switch (tone) {
        case Tone::text:
            return theme.text;
        case Tone::text2:
            return theme.text2;
        case Tone::accent:
            return theme.accent;
        case Tone::accent2:
            return theme.accent2;
        case Tone::ok:
            return Theme::ok();
        case Tone::warn:
            return Theme::warn();
        case Tone::danger:
            return Theme::danger();
    }
    // Reached only for a value outside the enumerators; the plain text colour stands in.
    return theme.text;
}

// ---- TextLabel -------------------------------------------------------------------------

TextLabel::TextLabel(const QString& text, Style style, QWidget* parent)
    : QLabel(parent),
      style_(style),
      themed_(
          this, [this] { applyMetrics(); }, [this] { applyTheme(); }) {
    setTextFormat(Qt::PlainText);
    setWordWrap(style_.wrap);
    setText(text);
    // A wrapping label may grow taller than its hint (its height comes from heightForWidth); a
    // one-line label keeps the height of its hint.
    if (style_.wrap)
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    else
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Applied once here; the callbacks handed to themed_ above run them again later.
    applyMetrics();
    applyTheme();
}

void TextLabel::showText(const QString& text) {
    if (text != this->text()) setText(text);
}

// Laying a text out (shaping it) is the costly part of a layout pass, and a pass asks a
// label several times: for its hints, then its height at its width and beside a scroll
// bar. The screen is also made afresh on each visit, with mostly the same texts. So the
// answers are kept for every label at once, by all they depend on. Main thread only.
QSize TextLabel::remembered(Measure measure, int width, const std::function<QSize()>& work) const {
    // A static table: the answers are shared by every TextLabel, not kept per label.
    static QHash<QString, QSize> sizes;
    // No eviction: once full, the whole table is dropped and filled again from the next lookups
    // on.
    constexpr qsizetype kKept = 4096;  // a few screens' worth of texts at a few widths
    const QMargins m = contentsMargins();
    // Example key for a wrapping label's height at 300 px: "2|300|16777215|0,0,0,0|0|-1|…|w|<font
    // key>|Night Drive". The hints use -1 as the width, so one hint entry serves every width.
    const QString key =
        QString::number(int(measure)) + u'|' + QString::number(width) + u'|' + QString::number(maximumWidth()) + u'|' +
        QString::number(m.left()) + u',' + QString::number(m.top()) + u',' + QString::number(m.right()) + u',' +
        QString::number(m.bottom()) + u'|' + QString::number(margin()) + u'|' + QString::number(indent()) + u'|' +
        QString::number(int(alignment())) + u'|' + (wordWrap() ? u'w' : u'l') + u'|' + font().key() + u'|' + text();
    if (const auto it = sizes.constFind(key); it != sizes.constEnd()) return *it;
    // Cleared before inserting, so the table never exceeds kKept entries.
    if (sizes.size() >= kKept) sizes.clear();
    const QSize size = work();
    sizes.insert(key, size);
    return size;
}

int TextLabel::heightForWidth(int width) const {
    // The width goes into the key, so each width gets an entry of its own; only the height of the
    // stored size is used.
    return remembered(Measure::height, width, [&] { return QSize(width, QLabel::heightForWidth(width)); }).height();
}

QSize TextLabel::sizeHint() const {
    // Polished first, so the key is built from the font and margins the label will really have,
    // not the ones it had before polishing.
    ensurePolished();
    return remembered(Measure::hint, -1, [this] { return QLabel::sizeHint(); });
}

QSize TextLabel::minimumSizeHint() const {
    ensurePolished();
    return remembered(Measure::minimum, -1, [this] { return QLabel::minimumSizeHint(); });
}

void TextLabel::setTone(Tone tone) {
    // An unchanged tone costs no recolouring.
    if (tone == style_.tone) return;
    style_.tone = tone;
    applyTheme();
}

void TextLabel::applyMetrics() { setFont(themed_.ui().font(style_.size, style_.weight)); }

void TextLabel::applyTheme() { kit::setTextColor(this, color(style_.tone, themed_.theme())); }

// ---- GradientText ----------------------------------------------------------------------

GradientText::GradientText(const QString& text, double size, kit::Weight weight, QWidget* parent, kit::Design design)
    : QWidget(parent), text_(text), size_(size), weight_(weight), design_(design), themed_(this) {
    // Fixed to its hint: the text's full advance plus one pixel, and the font's height.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void GradientText::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    updateGeometry();
    update();
}

QFont GradientText::font() const { return themed_.ui().font(size_, weight_, design_); }

QSize GradientText::sizeHint() const {
    const QFontMetricsF metrics(font());
    const QMargins m = contentsMargins();
    return QSize(int(std::ceil(metrics.horizontalAdvance(text_))) + 1 + m.left() + m.right(),
                 int(std::ceil(metrics.height())) + m.top() + m.bottom());
}

void GradientText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& theme = themed_.theme();
    const QFont f = font();
    const QRect box = contentsRect();
    // The gradient spans the text's drawn width, not the whole box, so even a short text runs from
    // accent to accent2; e.g. 80 px of text in a 200 px box gets a gradient from the left edge to
    // left + 80.
    const double w = std::min(QFontMetricsF(f).horizontalAdvance(text_), double(box.width()));
    // At least 1 px long, so an empty text still gets a gradient with distinct ends.
    QLinearGradient g(box.left(), 0, box.left() + std::max(w, 1.0), 0);
    g.setColorAt(0, theme.accent);
    g.setColorAt(1, theme.accent2);
    kit::paint::gradientText(p, box, text_, f, QBrush(g));
}

// ---- Symbol ----------------------------------------------------------------------------

namespace {

SymbolView::ColorOf colorOfTone(std::optional<Tone> tone) {
    // An empty function leaves the colouring to SymbolView.
    if (!tone) return {};
    // The tone is captured by value and the colour looked up on each call, so the symbol follows a
    // changed theme.
    return [tone = *tone](const Theme& theme) { return color(tone, theme); };
}

}  // namespace

Symbol::Symbol(const QString& name, double size, std::optional<Tone> tone, QWidget* parent, double frameWidth)
    : SymbolView(name, size, colorOfTone(tone), parent, frameWidth) {}

void Symbol::set(const QString& name, std::optional<Tone> tone) { setSymbol(name, colorOfTone(tone)); }

// ---- SymbolLine ------------------------------------------------------------------------

SymbolLine::SymbolLine(const QString& symbol, const QString& text, double size, Tone tone, QWidget* parent)
    : QWidget(parent),
      symbol_(new Symbol(symbol, size, tone)),
      label_(new TextLabel(text, {.size = size, .tone = tone})),
      themed_(this, [this] { applyMetrics(); }) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // Top-aligned, so a label that wraps onto more lines keeps the symbol by its first line.
    row->addWidget(symbol_, 0, Qt::AlignTop);
    row->addWidget(label_, 1);
    applyMetrics();
}

void SymbolLine::applyMetrics() {
    // Scaled spacing, set again whenever the metrics change.
    layout()->setSpacing(themed_.zi(5));
    // The symbol stands beside the first line of the text.
    symbol_->setFixedHeight(int(std::ceil(QFontMetricsF(label_->font()).height())));
}

// ---- LinkButton ------------------------------------------------------------------------

LinkButton* link(const QString& text, double size, Tone tone) {
    // The colour is a function of the theme, looked up anew, not a colour fixed now.
    return new LinkButton(text, {.size = size, .color = [tone](const Theme& theme) { return color(tone, theme); }});
}

// ---- ContentButton ---------------------------------------------------------------------

ContentButton::ContentButton(QWidget* parent) : QAbstractButton(parent), themed_(this) {
    setCursor(Qt::PointingHandCursor);
    // Focus by Tab only, so a mouse click does not leave a focus ring behind.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

void ContentButton::passClicksThrough() {
    // findChildren searches recursively, so parts nested deeper in the laid-out widgets ignore the
    // pointer too.
    for (QWidget* part : findChildren<QWidget*>()) part->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ContentButton::paintEvent(QPaintEvent*) {
    // The face is the child widgets; nothing is painted unless the button has focus.
    if (!hasFocus()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor ring = themed_.theme().accent2;
    ring.setAlphaF(0.5f);
    p.setPen(QPen(ring, 1.5));
    const double radius = themed_.z(8);
    // Inset by one pixel so the 1.5 px pen stays inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius, radius);
}

// ---- ElidedLine ------------------------------------------------------------------------

ElidedLine::ElidedLine(const QString& text, TextLabel::Style style, QWidget* parent, Qt::TextElideMode mode)
    : QWidget(parent), text_(text), style_(style), mode_(mode), themed_(this) {
    // Expanding takes the width the row offers; the text is elided to whatever width it ends up
    // with.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ElidedLine::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    updateGeometry();
    update();
}

void ElidedLine::setTone(Tone tone) {
    if (tone == style_.tone) return;
    style_.tone = tone;
    update();
}

QFont ElidedLine::font() const { return themed_.ui().font(style_.size, style_.weight); }

// Shortened to the current width each time it is asked for, so a resize needs no stored state.
QString ElidedLine::shownText() const { return QFontMetricsF(font()).elidedText(text_, mode_, width()); }

QSize ElidedLine::sizeHint() const {
    const QFontMetricsF metrics(font());
    return QSize(int(std::ceil(metrics.horizontalAdvance(text_))) + 1, int(std::ceil(metrics.height())));
}

// May be squeezed to 40 scaled pixels, far below the text's width, since eliding handles the rest.
QSize ElidedLine::minimumSizeHint() const { return QSize(themed_.zi(40), sizeHint().height()); }

void ElidedLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    p.setPen(color(style_.tone, themed_.theme()));
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

// ---- ProgressTrack ---------------------------------------------------------------------

ProgressTrack::ProgressTrack(QWidget* parent) : QWidget(parent), themed_(this) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProgressTrack::setProgress(double value, double total) {
    // Example: setProgress(5, 0) makes total 1 and value 1 (full); setProgress(-2, 10) makes value
    // 0 (empty).
    total = std::max(total, 1.0);
    value = std::clamp(value, 0.0, total);
    // No repaint when neither value changed.
    if (value == value_ && total == total_) return;
    value_ = value;
    total_ = total;
    update();
}

QSize ProgressTrack::sizeHint() const { return QSize(themed_.zi(240), themed_.zi(6)); }
QSize ProgressTrack::minimumSizeHint() const { return QSize(themed_.zi(60), themed_.zi(6)); }

void ProgressTrack::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half-pixel inset keeps the antialiased edges inside the widget.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = track.height() / 2;
    QColor groove = themed_.theme().text;
    groove.setAlphaF(0.12f);
    p.setPen(Qt::NoPen);
    p.setBrush(groove);
    p.drawRoundedRect(track, radius, radius);
    const double fraction = value_ / total_;
    // Zero progress shows only the groove.
    if (fraction <= 0) return;
    QRectF filled = track;
    // The fill is never narrower than it is tall, so a tiny fraction shows as a round dot: in a
    // 239 × 5 track, 1% would be 2.39 px and is drawn 5 px wide.
    filled.setWidth(std::max(track.height(), track.width() * fraction));
    // The gradient spans the whole track, so the colour at a point does not change as the fill
    // grows.
    p.setBrush(themed_.theme().accentGradient(track));
    p.drawRoundedRect(filled, radius, radius);
}

}  // namespace prep
