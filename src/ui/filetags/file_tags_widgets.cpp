/*
 * Draws the File & Tags tab's small widgets by hand. wrapText breaks a string into a limited
 * number of lines with QTextLayout, and ValueText paints those lines. ValueText keeps up to four
 * wrapped results, one per width, and drops them when its text or font changes. SymbolText draws
 * an icon in a left margin before a ValueText, RoundedBox and Divider paint plain backgrounds, and
 * BusyIndicator turns an arc on a timer while it is shown. Each widget holds a kit::Themed whose
 * callback applies zoom-dependent sizes again, and clearLayout empties a layout for rebuilt
 * content, deleting its widgets later.
 */
#include "ui/filetags/file_tags_widgets.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>
#include <cmath>

#include "ui/kit/icons.h"

QStringList wrapText(const QString& source, const QFont& font, double width, int maxLines, Qt::TextElideMode elide,
                     bool* cut) {
    // Set to false first, so a caller sees false both for empty text and for text that fits.
    if (cut) *cut = false;
    if (source.isEmpty()) return {};
    QString text = source;
    // QTextLayout does not break at '\n', so newlines become Unicode line separators, which it
    // treats as forced breaks.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList out;
    layout.beginLayout();
    // Clamped to 1 so that a zero or negative width, as from a widget not yet sized, still lays
    // out lines.
    const double lineWidth = std::max(1.0, width);
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        // With maxLines 3, the layout gives the first two lines, and the third (out.size() == 2)
        // takes all the remaining text. With maxLines 0 this branch is never entered.
        if (maxLines > 0 && out.size() == maxLines - 1) {
            // The last line shown: the rest of the text on one line, cut when longer.
            QString rest = text.mid(line.textStart());
            // Forced breaks in the remainder become spaces so that it elides as a single line.
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            const QString elided = QFontMetricsF(font).elidedText(rest, elide, lineWidth);
            // True only when elision dropped characters; a last line that fits whole is not
            // counted as cut.
            if (cut) *cut = elided != rest;
            out << elided;
            break;
        }
        // A line's length includes the separator that ended it, so the separator is stripped from
        // the line's text.
        out << text.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator);
    }
    layout.endLayout();
    return out;
}

// ---- ValueText -------------------------------------------------------------------------

ValueText::ValueText(const QString& text, Style style, QWidget* parent)
    : QWidget(parent), text_(text), style_(std::move(style)), themed_(this, [this] {
          // The font size follows zoom, so on a theme or zoom change the kept lines are dropped
          // and a fixed width is scaled again.
          forgetLayout();
          applyMetrics();
      }) {
    // Every paint calls style_.color, so an unset colour gets the theme's text colour here.
    if (!style_.color) style_.color = [](const Theme& t) { return t.text; };
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height for width lets a layout give a wrapped text as many lines as its width needs.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Click focus is what lets the text receive Ctrl+C and lose its highlight on focus out.
    if (style_.selectable) setFocusPolicy(Qt::ClickFocus);
    applyMetrics();
}

void ValueText::applyMetrics() {
    // A width of 0 leaves the width to the layout; any other design width is scaled by zoom.
    if (style_.width > 0) setFixedWidth(themed_.zi(style_.width));
}

void ValueText::forgetLayout() {
    wrapped_.clear();
    widest_ = -1;
}

void ValueText::setText(const QString& text) {
    // For the same text, the kept lines stay and no relayout is asked for.
    if (text == text_) return;
    text_ = text;
    forgetLayout();
    // updateGeometry is needed as well as update, because the new text may need a different
    // height.
    updateGeometry();
    update();
}

void ValueText::setColor(ThemeColor color) {
    style_.color = std::move(color);
    update();
}

void ValueText::setStruckThrough(bool on) {
    if (on == style_.struckThrough) return;
    style_.struckThrough = on;
    forgetLayout();
    update();
}

QFont ValueText::font() const {
    QFont f = themed_.ui().font(style_.size, style_.weight, style_.design);
    f.setStrikeOut(style_.struckThrough);
    return f;
}

const QFont& ValueText::layoutFont() const {
    const QFont f = font();
    // Comparing the whole font catches any change of size, weight, design or strike-out, whether
    // it comes from theme, zoom or style, so the kept lines never belong to another font.
    if (f != wrappedFont_) {
        wrappedFont_ = f;
        wrapped_.clear();
        widest_ = -1;
    }
    return wrappedFont_;
}

QStringList ValueText::lines(int width, bool* cut) const {
    // Called first, so a changed font empties wrapped_ before it is searched.
    const QFont& f = layoutFont();
    for (const Wrapped& known : wrapped_)
        if (known.width == width) {
            if (cut) *cut = known.cut;
            return known.lines;
        }
    Wrapped made{width, {}, false};
    made.lines = wrapText(text_, f, width, style_.maxLines, style_.elide, &made.cut);
    if (cut) *cut = made.cut;
    // At most four widths are kept, and a fifth drops the oldest. Asking for 100, 120, 140, 160
    // and then 180 leaves 120 to 180.
    constexpr qsizetype kWidthsKept = 4;
    if (wrapped_.size() == kWidthsKept) wrapped_.removeFirst();
    wrapped_.append(made);
    return made.lines;
}

bool ValueText::isCut() const {
    bool cut = false;
    // Uses the widget's current width, so the answer can change after a resize.
    lines(width(), &cut);
    return cut;
}

int ValueText::heightForWidth(int width) const {
    // An empty text still gets one line's height, so its row keeps its place. For example, 3 lines
    // at a spacing of 14.4 give ceil(43.2) = 44.
    const qsizetype n = std::max<qsizetype>(1, lines(width).size());
    return int(std::ceil(QFontMetricsF(font()).lineSpacing() * double(n)));
}

QSize ValueText::sizeHint() const {
    const QFont& f = layoutFont();
    if (widest_ < 0) {
        const QFontMetricsF metrics(f);
        widest_ = 0;
        // The natural width is the widest source line before wrapping, measured once per font and
        // text.
        for (const QString& line : text_.split(QLatin1Char('\n')))
            widest_ = std::max(widest_, metrics.horizontalAdvance(line));
    }
    // The preferred width is capped at 360 design points so that a long value wraps instead of
    // widening the view; one pixel is added on top.
    const int w = int(std::ceil(std::min(widest_, themed_.z(360)))) + 1;
    return QSize(w, heightForWidth(w));
}

QSize ValueText::minimumSizeHint() const {
    // The minimum is 24 design points wide and one line high, so layouts can squeeze a value far
    // below its hint.
    return QSize(themed_.zi(24), int(std::ceil(QFontMetricsF(font()).lineSpacing())));
}

void ValueText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const Theme& theme = themed_.theme();
    if (selected_) {
        QColor highlight = theme.accent;
        // The accent at a quarter opacity marks the whole widget as selected.
        highlight.setAlphaF(0.25f);
        p.fillRect(rect(), highlight);
    }
    const QFont f = font();
    const QFontMetricsF metrics(f);
    p.setFont(f);
    p.setPen(style_.color(theme));
    // Lines are drawn on baselines: the first at the ascent, each following one a line spacing
    // lower, the same spacing heightForWidth uses.
    double y = metrics.ascent();
    for (const QString& line : lines(width())) {
        p.drawText(QPointF(0, y), line);
        y += metrics.lineSpacing();
    }
}

void ValueText::mousePressEvent(QMouseEvent* event) {
    // Only a selectable, non-empty text becomes selected; the press still goes to the base class
    // either way.
    if (style_.selectable && !text_.isEmpty()) {
        selected_ = true;
        update();
    }
    QWidget::mousePressEvent(event);
}

void ValueText::keyPressEvent(QKeyEvent* event) {
    // Copy is handled only while selected; other keys, and Ctrl+C with nothing selected, go to the
    // base class.
    if (selected_ && event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ValueText::focusOutEvent(QFocusEvent* event) {
    if (selected_) {
        selected_ = false;
        update();
    }
    QWidget::focusOutEvent(event);
}

void ValueText::contextMenuEvent(QContextMenuEvent* event) {
    // A text that is not selectable, or is empty, offers no menu and passes the event on.
    if (!style_.selectable || text_.isEmpty()) return QWidget::contextMenuEvent(event);
    QMenu menu(this);
    menu.addAction(QStringLiteral("Copy"), this, [this] { copy(); });
    menu.exec(event->globalPos());
}

// Copies the full text, including any lines cut off by maxLines.
void ValueText::copy() const { QGuiApplication::clipboard()->setText(text_); }

// ---- SymbolText ------------------------------------------------------------------------

SymbolText::SymbolText(const QString& symbol, const QString& text, ValueText::Style style, QWidget* parent)
    : QWidget(parent),
      symbol_(symbol),
      text_(new ValueText(text, style, this)),
      size_(style.size),
      color_(style.color ? style.color : [](const Theme& t) { return t.text; }),
      themed_(this, [this] { applyMetrics(); }) {
    // The text sits in a layout whose left margin leaves the space where paintEvent draws the
    // symbol.
    auto* row = new QHBoxLayout(this);
    row->addWidget(text_, 1);
    applyMetrics();
}

// With size 11 the margin is 16.5 design points before zoom, and the symbol drawn in it is 12.1.
void SymbolText::applyMetrics() {
    // Room for the symbol before the text, a little wider than the text is high.
    layout()->setContentsMargins(themed_.zi(size_ * 1.5), 0, 0, 0);
}

void SymbolText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The symbol is centred on the first line's height rather than the widget's, so it stays
    // beside the top line when the text wraps.
    const double side = themed_.z(size_ * 1.1);
    const double lineHeight = QFontMetricsF(themed_.ui().font(size_)).lineSpacing();
    kit::icons::draw(p, QRectF(0, (lineHeight - side) / 2, side, side), symbol_, color_(themed_.theme()));
}

// ---- RoundedBox --------------------------------------------------------------------------

RoundedBox::RoundedBox(Qt::Orientation orientation, double margin, double radius, double whiteOpacity, QWidget* parent)
    : QWidget(parent),
      box_(orientation == Qt::Horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(this))
                                         : static_cast<QBoxLayout*>(new QVBoxLayout(this))),
      margin_(margin),
      radius_(radius),
      opacity_(whiteOpacity),
      themed_(this, [this] { box_->setContentsMargins(themed_.ui().pad(margin_)); }) {
    // Set here and again in the themed callback, because the padding follows zoom.
    box_->setContentsMargins(themed_.ui().pad(margin_));
}

void RoundedBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const double r = themed_.z(radius_);
    path.addRoundedRect(QRectF(rect()), r, r);
    // White at the given opacity over whatever is behind the panel; the history rows use 0.04.
    p.fillPath(path, QColor::fromRgbF(1, 1, 1, float(opacity_)));
}

// ---- BusyIndicator -------------------------------------------------------------------------

BusyIndicator::BusyIndicator(double size, QWidget* parent) : QWidget(parent), size_(size), themed_(this) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Each 50 ms tick moves the arc 30 degrees, so a full turn takes 12 ticks, or 0.6 s.
    timer_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 30) % 360;
        update();
    });
}

QSize BusyIndicator::sizeHint() const { return QSize(themed_.zi(size_), themed_.zi(size_)); }

void BusyIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The stroke is a seventh of the size but at least 1.5 pixels. The rect is inset by the stroke
    // so the pen stays inside the widget.
    const double line = std::max(1.5, themed_.z(size_ / 7));
    const QRectF box = QRectF(rect()).adjusted(line, line, -line, -line);
    QColor track = themed_.theme().text2;
    track.setAlphaF(0.25f);
    p.setPen(QPen(track, line));
    p.drawEllipse(box);
    p.setPen(QPen(themed_.theme().accent, line, Qt::SolidLine, Qt::RoundCap));
    // Qt arc angles are sixteenths of a degree, counterclockwise from three o'clock. Starting at
    // 90 − angle_ with a span of −100 draws a 100-degree arc clockwise from the top, and it moves
    // clockwise as angle_ grows.
    p.drawArc(box, (90 - angle_) * 16, -100 * 16);
}

void BusyIndicator::showEvent(QShowEvent* event) {
    // With animations off the timer never starts, so the arc stays still at its last angle.
    if (kit::animationsEnabled()) timer_.start();
    QWidget::showEvent(event);
}

void BusyIndicator::hideEvent(QHideEvent* event) {
    // Stopped when hidden so that no ticks run for an invisible widget.
    timer_.stop();
    QWidget::hideEvent(event);
}

// ---- Divider ---------------------------------------------------------------------------------

Divider::Divider(QWidget* parent) : QWidget(parent), themed_(this) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), themed_.theme().stroke);
}

void clearLayout(QLayout* layout) {
    // takeAt(0) removes items one at a time until it returns null. Nested layouts are emptied
    // recursively, and each item object is deleted.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Later, since the widget may be the sender of the signal that led here.
            widget->hide();
            // Unparented at once so it leaves the widget tree now, even though the deletion waits.
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        if (QLayout* inner = item->layout()) clearLayout(inner);
        delete item;
    }
}
