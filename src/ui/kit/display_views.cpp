/*
 * Implements the kit's display widgets: an animated health ring, stat tiles that measure their own
 * texts, a row of tiles laid out by ShareLayout, a section heading whose subtitle may wrap, and an
 * empty-state panel that drops parts when it is short of height. Sizes are design points scaled by
 * the zoom from kit::Themed. Each setter calls updateGeometry when a text change can change the
 * size. StatTile caches its measures per zoom, so every text change calls forgetMeasures before
 * the next layout pass reads them.
 */
#include "ui/kit/display_views.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ui/kit/blur.h"
#include "ui/kit/buttons.h"
#include "ui/kit/fonts.h"
#include "ui/kit/icons.h"
#include "ui/kit/share_layout.h"

namespace {

// Multiplies the colour's own alpha instead of replacing it: alpha 0.5 with 0.9 gives 0.45.
QColor viewAlpha(QColor c, double alpha) {
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

}  // namespace

// ---- HealthRing ----------------------------------------------------------------------

HealthRing::HealthRing(int score, QWidget* parent, double size, double lineWidth, bool showLabel)
    : QWidget(parent), score_(score), look_{size, lineWidth, showLabel}, themed_(this) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(tr("Metadata health %1%").arg(score_));
    sweep_.setEasingCurve(QEasingCurve::OutCubic);
    // Each animation step stores the fraction in shown_ and repaints; paintEvent draws shown_, not
    // score_.
    connect(&sweep_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        shown_ = v.toDouble();
        update();
    });
}

void HealthRing::setScore(int score) {
    // The same score leaves a running sweep alone, but after clearScore the same score is taken
    // again, since hasScore_ is then false.
    if (score == score_ && hasScore_) return;
    score_ = score;
    hasScore_ = true;
    setToolTip(tr("Metadata health %1%").arg(score_));
    // A hidden ring does not animate now; showEvent sweeps when it appears. A score of 72 targets
    // 0.72 of the turn.
    if (isVisible()) sweepTo(score_ / 100.0, 500);
    update();
}

void HealthRing::clearScore() {
    if (!hasScore_) return;
    hasScore_ = false;
    setToolTip({});
    // Stopping the sweep first keeps a running animation from writing shown_ back after it is
    // zeroed.
    sweep_.stop();
    shown_ = 0;
    update();
}

void HealthRing::sweepTo(double target, int durationMs) {
    // A new sweep starts from the fraction drawn now, so a change during an animation carries on
    // from there instead of jumping. With animations off, the target is drawn at once.
    sweep_.stop();
    if (!kit::animationsEnabled()) {
        shown_ = target;
        update();
        return;
    }
    sweep_.setStartValue(shown_);
    sweep_.setEndValue(target);
    sweep_.setDuration(durationMs);
    sweep_.start();
}

void HealthRing::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The sweep starts from shown_, so only a ring that was never drawn or was cleared (shown_ 0)
    // visibly rises. A ring shown again at the same score sweeps from its value to itself.
    if (hasScore_) sweepTo(score_ / 100.0, 800);
}

QSize HealthRing::sizeHint() const {
    // e.g. size 26 at zoom 1.5 gives a 39 px square.
    const int side = int(std::ceil(themed_.z(look_.size)));
    return QSize(side, side);
}

void HealthRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    kit::paint::RingLook look = look_;
    // Without a score the label is hidden and the arc is drawn at 0, leaving the track.
    look.showLabel = look.showLabel && hasScore_;
    kit::paint::healthRing(p, rect(), score_, hasScore_ ? shown_ : 0, look, themed_.theme(), themed_.zoom());
}

// ---- StatTile ------------------------------------------------------------------------

namespace {

QFont tileTitleFont(double zoom) {
    // The size follows the zoom, but the 0.8 px letter spacing stays the same at every zoom.
    QFont f = kit::fonts::font(10 * zoom, kit::Weight::semibold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    return f;
}
QFont tileValueFont(double px) { return kit::fonts::font(px, kit::Weight::bold, kit::Design::rounded); }
QFont tileDetailFont(double zoom) { return kit::fonts::font(11 * zoom); }
// A detail of words goes on up to this many lines before it is shortened.
constexpr int kMaxDetailLines = 3;

}  // namespace

StatTile::StatTile(const QString& title, const QString& value, QWidget* parent, const QString& detail,
                   const QString& symbol)
    : GlassPanel(parent, 14, false), title_(title), value_(value), detail_(detail), symbol_(symbol), themed_(this) {
    // Tiles side by side take the height of the tallest (one with a detail line, say).
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void StatTile::forgetMeasures() { measures_ = {}; }

StatTile::Measures& StatTile::measuresAtZoom() const {
    // Resets everything but the new zoom, so both the hint and the cached height are measured
    // again. measures_ is mutable because the const size queries fill it.
    if (measures_.zoom != themed_.zoom()) measures_ = {themed_.zoom()};
    return measures_;
}

void StatTile::setValue(const QString& value) {
    if (value == value_) return;
    value_ = value;
    forgetMeasures();
    // The row around the tile may give it more room (or wrap) for a longer figure.
    updateGeometry();
    update();
}

void StatTile::setDetail(const QString& detail) {
    if (detail == detail_) return;
    // The content width: the tile less its 14-point padding on each side, as in paintEvent. The
    // line count at this width before and after the change decides whether the layout must be
    // asked again.
    const double room = width() - 28 * themed_.zoom();
    const int lines = detailLines(room);
    // True when the detail appears or disappears, which adds or removes the whole detail row.
    const bool rows = detail.isEmpty() != detail_.isEmpty();
    detail_ = detail;
    forgetMeasures();
    // The tile's height changes with the number of the detail's lines.
    if (rows || lines != detailLines(room)) updateGeometry();
    update();
}

void StatTile::setTitle(const QString& title) {
    title_ = title;
    forgetMeasures();
    updateGeometry();
    update();
}

double StatTile::heightWith(int detailLines) const {
    const double z = themed_.zoom();
    const double header = std::max(QFontMetricsF(tileTitleFont(z)).height(), 13 * z);
    // Top pad 14, header, gap 6, the value line at 24; then bottom pad 14. E.g. with a header of
    // 13 and a value line of 30 at zoom 1: 14 + 13 + 6 + 30 + 14 = 77.
    double h = 14 * z + header + 6 * z + QFontMetricsF(tileValueFont(24 * z)).height();
    if (!detail_.isEmpty()) {
        const QFontMetricsF detail(tileDetailFont(z));
        // A detail adds a 6-point gap, its first line's height and one line spacing for each
        // further line.
        h += 6 * z + detail.height() + (detailLines - 1) * detail.lineSpacing();
    }
    return h + 14 * z;
}

int StatTile::detailLines(double width) const {
    // One line for no detail, for a figure (it shrinks rather than wraps), or for words that fit
    // whole.
    if (detail_.isEmpty() || kit::paint::isFigure(detail_) ||
        QFontMetricsF(tileDetailFont(themed_.zoom())).horizontalAdvance(detail_) <= width)
        return 1;
    const QString lines = kit::paint::wrapped(detail_, tileDetailFont(themed_.zoom()), int(width), kMaxDetailLines);
    // Capped at kMaxDetailLines whatever the wrapped text's newline count.
    return int(std::min<qsizetype>(lines.count(QLatin1Char('\n')) + 1, kMaxDetailLines));
}

// Only a detail of words changes the height with the width; otherwise layouts use the fixed height
// of sizeHint.
bool StatTile::hasHeightForWidth() const { return !detail_.isEmpty() && !kit::paint::isFigure(detail_); }

int StatTile::heightForWidth(int width) const {
    Measures& measures = measuresAtZoom();
    // One width is cached; a layout asking again for the same width reuses the height.
    if (measures.width != width) {
        measures.width = width;
        measures.height = int(std::ceil(heightWith(detailLines(width - 28 * themed_.zoom()))));
    }
    return measures.height;
}

QSize StatTile::sizeHint() const {
    Measures& measures = measuresAtZoom();
    if (measures.hint) return *measures.hint;
    const double z = themed_.zoom();
    // The hint counts one detail line; the taller heights of a wrapped detail come from
    // heightForWidth.
    const double h = heightWith(1);
    // Wide enough for every line whole: the value at full size, the title, the detail.
    const double w =
        28 * z + std::max({QFontMetricsF(tileValueFont(24 * z)).horizontalAdvance(value_),
                           13 * z + 6 * z + QFontMetricsF(tileTitleFont(z)).horizontalAdvance(shownTitle()),
                           QFontMetricsF(tileDetailFont(z)).horizontalAdvance(detail_)});
    measures.hint = QSize(int(std::ceil(w)), int(std::ceil(h)));
    return *measures.hint;
}

QSize StatTile::minimumSizeHint() const {
    // A figure may shrink to half its size, no further, before the tile is too narrow.
    const double z = themed_.zoom();
    // A figure must fit at 12 points, half the full 24, plus padding; a name adds nothing, so it
    // only needs the 80-point floor.
    const double figure =
        kit::paint::isFigure(value_) ? 28 * z + QFontMetricsF(tileValueFont(12 * z)).horizontalAdvance(value_) : 0;
    return QSize(std::max(themed_.zi(80), int(std::ceil(figure))), sizeHint().height());
}

void StatTile::paintEvent(QPaintEvent* event) {
    GlassPanel::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& t = themed_.theme();
    const double z = themed_.zoom();
    const QRectF content = QRectF(rect()).adjusted(14 * z, 14 * z, -14 * z, -14 * z);
    double y = content.top();
    // Header row: symbol and upper-case title.
    const QFont titleFont = tileTitleFont(z);
    const double header = std::max(QFontMetricsF(titleFont).height(), 13 * z);
    const double icon = 13 * z;
    // The 13-point icon is centred vertically in the header row, which is at least as tall as the
    // icon.
    kit::icons::draw(p, QRectF(content.left(), y + (header - icon) / 2, icon, icon), symbol_, t.accent);
    p.setFont(titleFont);
    p.setPen(t.text2);
    kit::paint::fittedText(p, QRectF(content.left() + icon + 6 * z, y, content.width() - icon - 6 * z, header),
                           Qt::AlignLeft | Qt::AlignVCenter, shownTitle());
    y += header + 6 * z;
    // Value: 24 bold in the accent gradient, shrunk to fit; a name below half size is
    // shortened, a figure never.
    const QFont valueFont = tileValueFont(24 * z);
    const double fullHeight = QFontMetricsF(valueFont).height();
    const QRectF valueRect(content.left(), y, content.width(), fullHeight);
    QFont shownFont = kit::paint::shrunkToFit(valueFont, value_, content.width());
    if (!kit::paint::isFigure(value_) && shownFont.pointSizeF() < valueFont.pointSizeF() / 2)
        shownFont = tileValueFont(12 * z);
    kit::paint::gradientText(p, valueRect, value_, shownFont, QBrush(t.accentGradient(valueRect)));
    // y moves by the full-size line height even when the value was shrunk, so the detail keeps its
    // place.
    y += fullHeight;
    if (!detail_.isEmpty()) {
        y += 6 * z;
        const QFont detailFont = tileDetailFont(z);
        const double line = QFontMetricsF(detailFont).height();
        const QRectF detailRect(content.left(), y, content.width(), line);
        p.setFont(kit::paint::isFigure(detail_) ? kit::paint::shrunkToFit(detailFont, detail_, content.width())
                                                : detailFont);
        p.setPen(t.text2);
        // Words too long for one line take the lines they need where the tile has the room
        // (its height for its width); else they are shortened on one.
        const double spacing = QFontMetricsF(detailFont).lineSpacing();
        const int wanted = detailLines(content.width());
        if (wanted > 1 && content.bottom() - y >= (wanted - 1) * spacing + line - 1) {
            const QStringList lines =
                kit::paint::wrapped(detail_, detailFont, int(content.width()), wanted).split('\n');
            for (qsizetype i = 0; i < lines.size(); ++i)
                kit::paint::fittedText(p, detailRect.translated(0, double(i) * spacing),
                                       Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
        } else
            kit::paint::fittedText(p, detailRect, Qt::AlignLeft | Qt::AlignVCenter, detail_);
    }
}

// ---- TileRow -------------------------------------------------------------------------

TileRow::TileRow(const QList<StatTile*>& tiles, QWidget* parent, double spacing)
    : QWidget(parent), spacing_(spacing), themed_(this, [this] { layout()->setSpacing(themed_.zi(spacing_)); }) {
    // ShareLayout decides how many tiles go on each line. The Themed callback resets the spacing
    // on a zoom change, since zi scales it.
    auto* row = new ShareLayout(this, ShareLayout::Kind::tiles);
    row->setSpacing(themed_.zi(spacing_));
    for (StatTile* tile : tiles) row->addWidget(tile);
}

// Asks the layout how many tiles fit per line at the widget's current content width.
int TileRow::perLine() const { return static_cast<ShareLayout*>(layout())->perLine(contentsRect().width()); }

// ---- SectionTitle --------------------------------------------------------------------

namespace {

QFont headingFont(double zoom) { return kit::fonts::font(26 * zoom, kit::Weight::heavy, kit::Design::rounded); }
QFont subtitleFont(double zoom) { return kit::fonts::font(12 * zoom); }

}  // namespace

SectionTitle::SectionTitle(const QString& title, QWidget* parent, const QString& subtitle)
    : QWidget(parent), title_(title), subtitle_(subtitle), themed_(this) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SectionTitle::setTitle(const QString& title) {
    title_ = title;
    updateGeometry();
    update();
}

void SectionTitle::setSubtitle(const QString& subtitle) {
    subtitle_ = subtitle;
    updateGeometry();
    update();
}

QSize SectionTitle::sizeHint() const {
    const double z = themed_.zoom();
    const QFontMetricsF heading(headingFont(z));
    // The hint is one line wide enough for the wider of title and subtitle, with 2 px more.
    double w = heading.horizontalAdvance(title_);
    double h = heading.height();
    if (!subtitle_.isEmpty()) {
        const QFontMetricsF sub(subtitleFont(z));
        w = std::max(w, sub.horizontalAdvance(subtitle_));
        h += 2 * z + sub.height();
    }
    return QSize(int(std::ceil(w)) + 2, int(std::ceil(h)));
}

QSize SectionTitle::minimumSizeHint() const { return QSize(themed_.zi(60), sizeHint().height()); }

void SectionTitle::setSubtitleWraps(bool wraps) {
    wraps_ = wraps;
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(wraps);
    // The lines below the first need more than the one-line hint.
    policy.setVerticalPolicy(wraps ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

bool SectionTitle::hasHeightForWidth() const { return wraps_ && !subtitle_.isEmpty(); }

double SectionTitle::subtitleHeight(double width) const {
    const QFontMetricsF sub(subtitleFont(themed_.zoom()));
    if (!wraps_) return sub.height();
    // A very tall bounding rect lets the wrapped text take all the lines it needs. The width is
    // kept at 1 or more so the measuring rect never has zero width.
    return std::max(sub.height(), sub.boundingRect(QRectF(0, 0, std::max(1.0, width), 1e6),
                                                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, subtitle_)
                                      .height());
}

int SectionTitle::heightForWidth(int width) const {
    // No wrapping subtitle: the height is the one-line hint at any width.
    if (!hasHeightForWidth()) return sizeHint().height();
    const double z = themed_.zoom();
    return int(std::ceil(QFontMetricsF(headingFont(z)).height() + 2 * z + subtitleHeight(width)));
}

int SectionTitle::wrappedWidth(int lines) const {
    const QFontMetricsF sub(subtitleFont(themed_.zoom()));
    // The wrapped subtitle's height must stay within `lines` line spacings; fits allows 0.5 px
    // more for rounding.
    const double most = lines * sub.lineSpacing();
    const auto fits = [&](int width) {
        const QRectF used =
            sub.boundingRect(QRectF(0, 0, width, 1e6), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, subtitle_);
        // A word wider than the width would run past it.
        return used.width() <= width && used.height() <= most + 0.5;
    };
    // Binary search between 1 and the one-line hint width for the smallest width that fits,
    // assuming any wider width fits too. The one-line hint itself always takes the subtitle on one
    // line.
    int low = 1, high = sizeHint().width();
    while (low < high) {
        const int middle = (low + high) / 2;
        if (fits(middle))
            high = middle;
        else
            low = middle + 1;
    }
    return high;
}

int SectionTitle::leastWidth() const {
    const int heading = int(std::ceil(QFontMetricsF(headingFont(themed_.zoom())).horizontalAdvance(title_))) + 2;
    if (wraps_ && !subtitle_.isEmpty()) return std::max(heading, wrappedWidth(2));
    // Any digit in the subtitle marks it as a count, which needs its full one-line width.
    if (std::any_of(subtitle_.begin(), subtitle_.end(), [](QChar c) { return c.isDigit(); })) return sizeHint().width();
    return heading;
}

void SectionTitle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& t = themed_.theme();
    const double z = themed_.zoom();
    const QFont heading = headingFont(z);
    const QFontMetricsF hm(heading);
    const double tw = std::min(hm.horizontalAdvance(title_), double(width()));
    const QRectF titleRect(0, 0, width(), hm.height());
    // The gradient spans the drawn title, capped at the widget's width, so the accent is reached
    // at the title's end. The floor of 1 keeps an empty title from giving a zero-length gradient.
    QLinearGradient g(0, 0, std::max(tw, 1.0), 0);
    g.setColorAt(0, t.text);
    g.setColorAt(1, viewAlpha(t.accent, 0.9));
    kit::paint::gradientText(p, titleRect, title_, heading, QBrush(g));
    if (!subtitle_.isEmpty()) {
        const QFont sub = subtitleFont(z);
        p.setFont(sub);
        p.setPen(t.text2);
        const double top = hm.height() + 2 * z;
        // Wrapped where it has the room for its lines; else shortened on one line.
        const double lines = subtitleHeight(width());
        // Wraps only when wrapping is on, the text needs more than one line, and the widget's
        // height holds all of them (0.5 px tolerance).
        if (wraps_ && lines > QFontMetricsF(sub).height() && top + lines <= height() + 0.5)
            p.drawText(QRectF(0, top, width(), lines), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, subtitle_);
        else
            kit::paint::fittedText(p, QRectF(0, top, width(), QFontMetricsF(sub).height()),
                                   Qt::AlignLeft | Qt::AlignVCenter, subtitle_);
    }
}

// ---- EmptyState ----------------------------------------------------------------------

namespace {

// The glowing circle with the symbol in the diagonal gradient.
class EmptyIcon : public QWidget {
public:
    EmptyIcon(const QString& symbol, QWidget* parent) : QWidget(parent), symbol_(symbol), themed_(this) {}
    QSize sizeHint() const override {
        // The blur reaches past the 110-point circle; the widget keeps room for it.
        const int side = themed_.zi(110) + 2 * kGlow;
        return QSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Theme& t = themed_.theme();
        // A layout short of room gets a smaller circle, never a glow cut off at the edges.
        const double d = std::min(themed_.z(110), std::min(width(), height()) - 2.0 * kGlow);
        if (d <= 0) return;
        const QRectF circle(width() / 2.0 - d / 2, height() / 2.0 - d / 2, d, d);
        kit::blur::roundedShadow(p, circle, d / 2, {viewAlpha(t.glow, 0.25), kGlow, {}});
        // The glyph is 50 points, or 70% of a circle that had to shrink.
        const double glyph = std::min(themed_.z(50), d * 0.7);
        const QRectF g(circle.center().x() - glyph / 2, circle.center().y() - glyph / 2, glyph, glyph);
        QLinearGradient gradient(0, 0, 1, 1);
        gradient.setColorAt(0, t.accent);
        gradient.setColorAt(1, t.accent2);
        kit::icons::draw(p, g, symbol_, gradient);
    }

private:
    static constexpr int kGlow = 24;  // how far the blur reaches past the circle
    QString symbol_;
    kit::Themed themed_;
};

}  // namespace

EmptyState::EmptyState(const QString& symbol, const QString& title, const QString& message, QWidget* parent,
                       std::vector<Action> actions)
    : QWidget(parent),
      icon_(new EmptyIcon(symbol, this)),
      title_(new QLabel(title, this)),
      message_(new QLabel(message, this)),
      messageText_(message),
      actionRow_(new QWidget(this)),
      actionLayout_(new QBoxLayout(QBoxLayout::LeftToRight, actionRow_)),
      themed_(
          this, [this] { applyMetrics(); }, [this] { applyTheme(); }) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignCenter);
    column->addStretch(1);
    column->addWidget(icon_, 0, Qt::AlignHCenter);
    column->addWidget(title_, 0, Qt::AlignHCenter);
    // The message wraps at its maximum width, centred: stretches either side.
    auto* messageRow = new QHBoxLayout;
    messageRow->addStretch(1);
    // Stretch 100 against 1 on each side gives the message nearly all the width, up to its maximum
    // width; the stretches take what is left.
    messageRow->addWidget(message_, 100);
    messageRow->addStretch(1);
    column->addLayout(messageRow);
    column->addWidget(actionRow_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    title_->setAlignment(Qt::AlignCenter);
    title_->setTextFormat(Qt::PlainText);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    message_->setTextFormat(Qt::PlainText);
    actionLayout_->setContentsMargins(0, 0, 0, 0);
    bool first = true;
    for (auto& [label, run] : actions) {
        // Only the first button is passed true.
        auto* button = new NeonButton(label, actionRow_, first);
        first = false;
        // The action is copied into the slot; an empty function does nothing when clicked.
        connect(button, &QAbstractButton::clicked, this, [run = run] {
            if (run) run();
        });
        actionLayout_->addWidget(button, 0, Qt::AlignHCenter);  // centred when stacked
    }
    actionRow_->setVisible(!actions.empty());  // no gap kept for actions there are none of
    // Sets fonts and spacing, then fits the parts to the current size, before the theme colours
    // are applied.
    applyMetrics();
    applyTheme();
}

void EmptyState::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitHeight();
}

// The buttons stand side by side where their row fits, else one above the other: each
// keeps the width of its words.
void EmptyState::fitActions() {
    const QList<QAbstractButton*> buttons = actionButtons();
    if (buttons.isEmpty()) return;
    // One row's width: every button's hint plus the spacing between them. E.g. buttons of 90 and
    // 70 with spacing 10 need 170.
    int row = actionLayout_->spacing() * int(buttons.size() - 1), widest = 0;
    for (const QAbstractButton* button : buttons) {
        row += button->sizeHint().width();
        widest = std::max(widest, button->sizeHint().width());
    }
    // However narrow the panel, the row asks no more than its widest button of it.
    actionRow_->setMinimumWidth(widest);
    const QMargins margins = layout()->contentsMargins();
    // Measured against the panel's width less the column's margins.
    const bool fits = row <= width() - margins.left() - margins.right();
    const QBoxLayout::Direction direction = fits ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // The direction is set only when it changes, so an unchanged row is not laid out again.
    if (actionLayout_->direction() != direction) actionLayout_->setDirection(direction);
}

// A panel short of room (a low inspector at a large zoom) leaves out the icon first, then
// gives the message one line shortened with "…", then leaves it out too: what shows is
// always whole, never a text cut through.
void EmptyState::fitHeight() {
    // Every part is shown again first and then dropped step by step, so a panel that grows gets
    // its parts back.
    fitActions();
    auto* column = static_cast<QVBoxLayout*>(layout());
    const auto fits = [&] {
        column->invalidate();
        column->activate();  // the parts placed as they are now, the message at its real width
        // With the message wrapping, the height depends on the width, so heightForWidth is used
        // when the layout has it.
        const int needed =
            column->hasHeightForWidth() ? column->totalHeightForWidth(width()) : column->totalSizeHint().height();
        return needed <= height();
    };
    const auto showMessage = [&](const QString& text) {
        if (message_->text() != text) message_->setText(text);
        message_->setVisible(!text.isEmpty());
    };
    icon_->setVisible(true);
    showMessage(messageText_);
    if (fits()) return;
    icon_->setVisible(false);
    if (fits()) return;
    // Shortened to the label's width as just placed by the layout.
    showMessage(message_->fontMetrics().elidedText(messageText_, Qt::ElideRight, message_->contentsRect().width()));
    if (fits()) return;
    showMessage(QString());
}

QList<QAbstractButton*> EmptyState::actionButtons() const { return actionRow_->findChildren<QAbstractButton*>(); }

void EmptyState::applyMetrics() {
    auto* column = static_cast<QVBoxLayout*>(layout());
    // Margins of 30 design points on each side at the current zoom.
    column->setContentsMargins(themed_.ui().pad(30));
    // The icon's blur margin stands in for part of the row spacing.
    column->setSpacing(themed_.zi(14));
    title_->setFont(themed_.ui().font(20, kit::Weight::bold, kit::Design::rounded));
    message_->setFont(themed_.ui().font(13));
    message_->setMaximumWidth(themed_.zi(440));
    actionLayout_->setSpacing(themed_.zi(10));
    actionRow_->setContentsMargins(0, themed_.zi(4), 0, 0);
    // The icon's hint scales with the zoom; updateGeometry lets the layout read it again.
    icon_->updateGeometry();
    // Fonts and spacing changed the heights, so what fits is decided again.
    fitHeight();
}

void EmptyState::applyTheme() {
    kit::setTextColor(title_, themed_.theme().text);
    kit::setTextColor(message_, themed_.theme().text2);
}
