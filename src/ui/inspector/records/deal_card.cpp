/*
 * Measures and paints one sync deal card without keeping any state, and wraps it in a widget.
 * layout() measures every part at a given width and zoom, and both height() and paint() call it,
 * so the reserved height and the drawn positions come from the same numbers. content() builds what
 * a card shows once, including the optional song line looked up in the catalogue. DealCard keeps
 * that content, answers height-for-width through the painter with the outset added on each side,
 * and animates a hover value from 0 to 1 that paint() turns into growth, glow, fill and outline
 * colour.
 */
#include "ui/inspector/records/deal_card.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "model/fmt.h"
#include "store/catalog_reader.h"
#include "ui/inspector/records/record_lines.h"
#include "ui/inspector/records/record_parts.h"
#include "ui/kit/blur.h"
#include "ui/kit/fonts.h"
#include "ui/kit/icons.h"
#include "ui/kit/paint.h"

namespace DealCardPaint {

namespace {

// Each font scales its point size by the zoom; the same functions serve measuring and painting, so
// both agree.
QFont projectFont(double zoom) { return kit::fonts::font(13 * zoom, kit::Weight::semibold); }
QFont licenseeFont(double zoom) { return kit::fonts::font(11 * zoom); }
QFont feeFont(double zoom) { return kit::fonts::font(14 * zoom, kit::Weight::bold, kit::Design::rounded); }
QFont songFont(double zoom) { return kit::fonts::font(11 * zoom, kit::Weight::medium); }
QFont termsFont(double zoom) { return kit::fonts::font(10 * zoom); }

// The full line height of a font, used for every row the card stacks.
double lineHeight(const QFont& font) { return QFontMetricsF(font).height(); }

// The media type always comes first, even when its text is empty; a deal with MFN but not
// exclusive gives [media, "MFN"].
QStringList pills(const SyncDeal& deal) {
    QStringList list{deal.mediaType};
    if (deal.mfn) list << QStringLiteral("MFN");
    if (deal.exclusive) list << QStringLiteral("Exclusive");
    return list;
}

// The colour is chosen by position: index 0 is always accent2, so even a media type spelled "MFN"
// is not drawn in the warning colour.
QColor pillColor(const QString& pill, const Theme& theme, qsizetype at) {
    if (at == 0) return theme.accent2;  // the media type, whatever its text
    return pill == QLatin1String("MFN") ? Theme::warn() : theme.accent;
}

// Sizes of the parts at a width.
struct Layout {
    // Padding around the card and gap between rows, both 10 and 6 scaled by the zoom.
    double pad, gap;
    double feeW, feeH;
    // The project already wrapped to at most two lines for the text width beside the fee.
    QStringList project;
    double headingH;
    double songH;
    double pillH;
    double termsH;
    // Total card height: padding twice plus every row and gap, without the outset.
    double height;
};

// Example at zoom 1 and width 300: pad 10, gap 6; a fee advance of 49.3 gives feeW ceil(49.3)+1 =
// 51, and the text width is 300 − 20 − 51 − 4 = 225, which paint() derives the same way.
Layout layout(const Content& content, double width, double zoom) {
    Layout l;
    l.pad = 10 * zoom;
    l.gap = 6 * zoom;
    const QFont fee = feeFont(zoom);
    const QString feeText = Fmt::compactMoney(content.deal.fee, content.deal.currency);
    l.feeW = std::ceil(QFontMetricsF(fee).horizontalAdvance(feeText)) + 1;
    l.feeH = lineHeight(fee);
    // The floor of 1 keeps the wrapping width positive when the card is narrower than its padding
    // and fee.
    const double textW = std::max(1.0, width - 2 * l.pad - l.feeW - 4);
    l.project = projectLines(content.deal, textW, zoom);
    // The 2 between project and licensee matches the 2 that paint() adds before the licensee line.
    const double textH = l.project.size() * lineHeight(projectFont(zoom)) + 2 + lineHeight(licenseeFont(zoom));
    // The heading row takes whichever is taller, the text block or the fee.
    l.headingH = std::max(textH, l.feeH);
    // A zero height drops both the song row and its gap; the minimum of 12 × zoom leaves room for
    // the 12 × zoom note icon.
    l.songH = content.songLine.isEmpty() ? 0 : std::max(lineHeight(songFont(zoom)), 12 * zoom);
    // The pill row's height is measured from the media type pill alone.
    l.pillH = kit::paint::pillSize(content.deal.mediaType, zoom).height();
    l.termsH = lineHeight(termsFont(zoom));
    l.height = 2 * l.pad + l.headingH + l.gap + (l.songH > 0 ? l.songH + l.gap : 0) + l.pillH + l.gap + l.termsH;
    return l;
}

}  // namespace

// The song line is filled only when showSong is set and the catalogue finds the song; otherwise it
// stays empty, which layout() reads as no song row.
Content content(const SyncDeal& deal, bool showSong, const CatalogReader& catalog) {
    Content c{deal, {}};
    if (showSong)
        if (const std::optional<Song> song = catalog.song(deal.songId))
            c.songLine = RecordLines::songWithVersion(*song);
    return c;
}

// QTextLayout wraps the project at the width; the first line is kept as laid out, and the second
// line instead takes all remaining text from its start, elided on the right, and ends the loop.
// Example: "Big Film Season Two Trailer" at a narrow width might give "Big Film" and "Season Two
// Tra…".
QStringList projectLines(const SyncDeal& deal, double width, double zoom) {
    const QString text = RecordLines::dealProject(deal);
    const QFont font = projectFont(zoom);
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width must be set before textStart and textLength describe this line.
        line.setLineWidth(width);
        if (lines.size() == 1) {
            // The second line takes the rest of the text, elided.
            const QString rest = text.mid(line.textStart());
            lines << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    // With no lines laid out the raw text is the single line, so l.project is never empty and the
    // heading always reserves at least one project line.
    if (lines.isEmpty()) lines << text;
    return lines;
}

// Room on every side for the hover glow and the 1.5 % growth, 6 at zoom 1.
double outset(double zoom) { return 6 * zoom; }

double height(const Content& content, double width, double zoom) {
    // Rounded up so a whole-pixel widget height never cuts off the last row.
    return std::ceil(layout(content, width, zoom).height);
}

void paint(QPainter& p, const QRectF& card, const Content& content, double hover, const Theme& theme, double zoom) {
    const Layout l = layout(content, card.width(), zoom);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Growth about the centre.
    const double scale = 1 + 0.015 * hover;
    // Translate, scale, translate back: the card grows about its centre, to 1.015 at full hover.
    p.translate(card.center());
    p.scale(scale, scale);
    p.translate(-card.center());

    const double radius = 12 * zoom;
    // The glow's alpha is the theme glow's alpha × 0.4 × hover, and nothing is drawn at rest.
    if (hover > 0) {
        QColor glow = theme.glow;
        glow.setAlphaF(float(glow.alphaF() * 0.4 * hover));
        kit::blur::roundedShadow(p, card, radius, {glow, 10, {}});
    }
    // Plate opacity rises from 0.05 at rest to 0.10 at full hover.
    RecordPaint::plate(p, card, radius, 0.05 + 0.05 * hover);
    QPainterPath outline;
    // Inset by half a pixel so the one-pixel outline falls fully inside the card.
    const QRectF inside = card.adjusted(0.5, 0.5, -0.5, -0.5);
    outline.addRoundedRect(inside, radius, radius);
    QColor hoverStroke = theme.accent;
    hoverStroke.setAlphaF(0.6f);
    // Each channel runs linearly from the theme stroke to the accent at 0.6 alpha; at hover 0.5
    // the outline is halfway between them.
    const QColor stroke =
        QColor::fromRgbF(theme.stroke.redF() + (hoverStroke.redF() - theme.stroke.redF()) * hover,
                         theme.stroke.greenF() + (hoverStroke.greenF() - theme.stroke.greenF()) * hover,
                         theme.stroke.blueF() + (hoverStroke.blueF() - theme.stroke.blueF()) * hover,
                         theme.stroke.alphaF() + (hoverStroke.alphaF() - theme.stroke.alphaF()) * hover);
    p.setPen(QPen(stroke, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);

    // These positions must match layout(): the same padding and the same text width beside the
    // fee.
    const double left = card.left() + l.pad;
    const double width = card.width() - 2 * l.pad;
    double y = card.top() + l.pad;

    // Heading: project and licensee, the fee at the trailing edge.
    const QFont project = projectFont(zoom);
    const double projectH = lineHeight(project);
    const double textW = std::max(1.0, width - l.feeW - 4);
    double ty = y;
    for (const QString& line : l.project) {
        RecordPaint::line(p, QRectF(left, ty, textW, projectH), line, project, theme.text);
        ty += projectH;
    }
    ty += 2;
    RecordPaint::line(p, QRectF(left, ty, textW, lineHeight(licenseeFont(zoom))),
                      RecordLines::dealLicensee(content.deal), licenseeFont(zoom), theme.text2);
    // The fee sits at the top of the heading against the trailing edge, in the width and height
    // layout() measured.
    const QRectF feeRect(left + width - l.feeW, y, l.feeW, l.feeH);
    kit::paint::gradientText(p, feeRect, Fmt::compactMoney(content.deal.fee, content.deal.currency), feeFont(zoom),
                             theme.accentGradient(feeRect));
    // y advances by the heading height, not by ty, so a fee taller than the text still pushes the
    // next row down.
    y += l.headingH + l.gap;

    if (l.songH > 0) {
        // The note icon is centred vertically in the song row and the text starts 5 × zoom after
        // it.
        const double icon = 12 * zoom;
        kit::icons::draw(p, QRectF(left, y + (l.songH - icon) / 2, icon, icon), QStringLiteral("music.note"),
                         theme.text);
        const double textLeft = left + icon + 5 * zoom;
        RecordPaint::line(p, QRectF(textLeft, y, left + width - textLeft, l.songH), content.songLine, songFont(zoom),
                          theme.text);
        y += l.songH + l.gap;
    }

    double x = left;
    const QStringList all = pills(content.deal);
    // Pills run left to right with a 4 × zoom gap, each sized by its own text.
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QSizeF size = kit::paint::pillSize(all[i], zoom);
        kit::paint::pill(p, QRectF(QPointF(x, y), size), all[i], {pillColor(all[i], theme, i), false}, theme, zoom);
        x += size.width() + 4 * zoom;
    }
    y += l.pillH + l.gap;

    // The terms line is drawn last at the bottom, matching the last entry of the height sum.
    RecordPaint::line(p, QRectF(left, y, width, l.termsH), RecordLines::dealTerms(content.deal), termsFont(zoom),
                      theme.text2);
    p.restore();
}

}  // namespace DealCardPaint

// ---- DealCard ------------------------------------------------------------------------

DealCard::DealCard(const SyncDeal& deal, bool showSong, const CatalogReader& catalog, QWidget* parent)
    : QWidget(parent), content_(DealCardPaint::content(deal, showSong, catalog)), themed_(this) {
    // Hover handling is switched on and the cursor marks the card as clickable.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // The height-for-width flag makes layouts call heightForWidth, since the card's height depends
    // on how the project wraps.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The animation only drives hover_; every new value repaints the card.
    animation_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        hover_ = value.toDouble();
        update();
    });
}

// The painter gets the width without the outset on both sides, and the outset is added back to the
// result; at zoom 1 a 392-wide widget lays out a 380-wide card.
int DealCard::heightForWidth(int width) const {
    const double zoom = themed_.zoom();
    const double out = DealCardPaint::outset(zoom);
    return int(std::ceil(DealCardPaint::height(content_, std::max(1.0, width - 2 * out), zoom) + 2 * out));
}

// Preferred width is 380 scaled by the zoom, with the height the card needs at that width.
QSize DealCard::sizeHint() const {
    const int width = themed_.zi(380);
    return QSize(width, heightForWidth(width));
}

// Minimum is 160 scaled by the zoom, again with the matching height.
QSize DealCard::minimumSizeHint() const { return QSize(themed_.zi(160), heightForWidth(themed_.zi(160))); }

void DealCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const double out = DealCardPaint::outset(themed_.zoom());
    // The card is drawn inset by the outset so the glow and the growth stay inside the widget.
    DealCardPaint::paint(p, QRectF(rect()).adjusted(out, out, -out, -out), content_, hover_, themed_.theme(),
                         themed_.zoom());
}

// Stopping first lets a new animation start from the current hover_, so leaving mid-way reverses
// smoothly instead of jumping; with animations off the value is set at once.
void DealCard::hoverTo(double target) {
    animation_.stop();
    if (!kit::animationsEnabled()) {
        hover_ = target;
        update();
        return;
    }
    animation_.setStartValue(hover_);
    animation_.setEndValue(target);
    animation_.setDuration(150);
    animation_.start();
}

void DealCard::enterEvent(QEnterEvent* event) {
    hoverTo(1);
    QWidget::enterEvent(event);
}

void DealCard::leaveEvent(QEvent* event) {
    hoverTo(0);
    QWidget::leaveEvent(event);
}

// Records whether a left press began on this card, and accepts the event so it is not passed on.
void DealCard::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void DealCard::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs a left press and a left release inside the widget, outset included; releasing
    // outside cancels it.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click) emit clicked(content_.deal);
}
