/*
 * Paints problem cards directly in a list view, without widgets, using the same layout as the
 * widget card. geometry is the single layout routine: sizeHint, paint and parts each recompute it
 * from the row, rect and zoom, so the row height, the painted pieces and the clickable areas
 * agree. parts turns that layout into ids (header, the buttons, and firstLine plus a line index),
 * and activate sends a clicked id to a toggle, fix run, section jump, batch edit or song opening.
 * The fix button's enabled state is read from HealthRuns on every paint.
 */
#include "ui/health/problem_card_delegate.h"

#include <QPainter>
#include <cmath>

#include "app/core/app_context.h"
#include "app/core/app_state.h"
#include "app/core/section_info.h"
#include "checks/guide/health_guide.h"
#include "store/catalog_store.h"
#include "ui/health/health_figures.h"
#include "ui/health/health_runs.h"
#include "ui/health/health_widgets.h"
#include "ui/kit/fonts.h"
#include "ui/kit/icons.h"
#include "ui/kit/paint.h"
#include "ui/kit/ui_state.h"

namespace {

// Font sizes are the widget card's point sizes multiplied by the zoom.
QFont titleFont(double z) { return kit::fonts::font(14 * z, kit::Weight::bold); }
QFont noteFont(double z) { return kit::fonts::font(11 * z); }
QFont bodyFont(double z) { return kit::fonts::font(12 * z); }
QFont nameFont(double z) { return kit::fonts::font(12 * z, kit::Weight::semibold); }
QFont linkFont(double z) { return kit::fonts::font(12 * z, kit::Weight::medium); }

const QString kWhyCaption = QStringLiteral("Why it matters");
const QString kStepsCaption = QStringLiteral("How to fix it");
const QString kAffectedCaption = QStringLiteral("Affected songs");
const QString kFixInSong = QStringLiteral("Fix in Song");

// The 1e7 height keeps the measurement from ever being clipped, and the width is held at least 1
// so a collapsed card can still be measured.
double wrappedHeight(const QFont& font, double width, const QString& text) {
    return QFontMetricsF(font).boundingRect(QRectF(0, 0, std::max(1.0, width), 1e7), Qt::TextWordWrap, text).height();
}

QString stepText(int i, const QString& step) { return QString::number(i + 1) + QStringLiteral(". ") + step; }

// Places a box at x, centred vertically in band. For example, a 9-point dot in a 30-point header
// starting at y = 12 gets its top at 12 + 15 − 4.5 = 22.5.
QRectF centredIn(const QRectF& band, double x, const QSizeF& size) {
    return QRectF(x, band.center().y() - size.height() / 2, size.width(), size.height());
}

}  // namespace

// Lists a kind's buttons in the order fix, jump, batch. geometry and paint both call this, so the
// i-th button rect matches the i-th entry. The jump is prominent only when there is no fix.
std::vector<ProblemCardDelegate::Button> ProblemCardDelegate::buttons(HealthKind kind) {
    const HealthGuideEntry guide = HealthGuide::entry(kind);
    std::vector<Button> out;
    if (guide.autoFix)
        out.push_back({fixButton, healthAutoFixButton(*guide.autoFix), true, QStringLiteral("wand.and.stars")});
    if (guide.jump)
        out.push_back({jumpButton, QStringLiteral("Open ") + appSectionTitle(*guide.jump), !guide.autoFix,
                       SectionInfo::icon(*guide.jump)});
    if (HealthFigures::offersBatchEdit(kind))
        out.push_back({batchButton, QStringLiteral("Batch Edit These Songs…"), false,
                       QStringLiteral("square.stack.3d.down.right")});
    return out;
}

// Connects busyChanged to a repaint of the viewport, with the view as context, so paint reads busy
// again through enabled; the connection ends with the view.
ProblemCardDelegate::ProblemCardDelegate(AppContext& app, ProblemCardModel& model, CardList* view)
    : CardDelegate(view), app_(app), model_(model), view_(view) {
    // The fix button is off while a run is under way.
    connect(&HealthRuns::of(app), &HealthRuns::busyChanged, view, [view] { view->viewport()->update(); });
}

double ProblemCardDelegate::zoom() const { return app_.ui().zoom(); }

int ProblemCardDelegate::cardWidth() const { return view_->viewport()->width(); }

// Lays the card out inside rect from top to bottom by advancing y, with every offset in points
// times zoom. The card starts with zero height and gets its bottom only at the end, once y is
// known.
ProblemCardDelegate::Geometry ProblemCardDelegate::geometry(int row, const QRectF& rect) const {
    const double z = zoom();
    const HealthTally::GroupKey key = model_.key(row);
    const HealthGuideEntry guide = HealthGuide::entry(key.kind);
    const bool open = model_.isOpen(row);
    Geometry g;
    // A 2-point inset on each side; the width is clamped at 0 for very narrow views.
    g.card = QRectF(rect.left() + 2 * z, rect.top() + 2 * z, std::max(0.0, rect.width() - 4 * z), 0);
    const double left = g.card.left() + 12 * z;
    const double right = g.card.right() - 12 * z;
    double y = g.card.top() + 12 * z;

    // Header: the pills and chevron from the right, the dot, symbol and words from the left.
    const QFontMetricsF titleMetrics(titleFont(z));
    const QFontMetricsF noteMetrics(noteFont(z));
    const QSizeF chevron(11 * z, 11 * z);
    const QSizeF songsPill = kit::paint::pillSize(HealthFigures::songsPill(model_.songCount(row)), z);
    const QSizeF severityPill = kit::paint::pillSize(HealthIssue::label(key.severity), z);
    // Text starts after the dot (9), a gap (10), the symbol (22) and another gap (10), which is 51
    // points from left at zoom 1.
    const double textLeft = left + 9 * z + 10 * z + 22 * z + 10 * z;
    // The 30 points are three 10-point gaps: text to severity pill, severity pill to songs pill,
    // and songs pill to chevron.
    const double textRight = right - chevron.width() - songsPill.width() - severityPill.width() - 30 * z;
    const double textWidth = std::max(0.0, textRight - textLeft);
    // An open card wraps the meaning to the text width; a closed card reserves one line and paints
    // the meaning fitted into it.
    const double meaningHeight = open ? wrappedHeight(noteFont(z), textWidth, guide.meaning) : noteMetrics.height();
    const double words = titleMetrics.height() + 1 + meaningHeight;
    // The header is as tall as the tallest of the title-and-meaning block, the 22-point symbol and
    // the two pills. For example, with a 19-point title line and a 14-point meaning, the block is
    // 34 points and beats the symbol.
    const double headerHeight = std::max({words, 22 * z, songsPill.height(), severityPill.height()});
    g.header = QRectF(left, y, right - left, headerHeight);
    const QRectF& band = g.header;
    g.dot = centredIn(band, left, QSizeF(9 * z, 9 * z));
    g.symbol = centredIn(band, left + 19 * z, QSizeF(22 * z, 22 * z));
    // The title-and-meaning block is centred vertically in the header.
    g.title = QRectF(textLeft, y + (headerHeight - words) / 2, textWidth, titleMetrics.height());
    g.meaning = QRectF(textLeft, g.title.bottom() + 1, textWidth, meaningHeight);
    g.chevron = centredIn(band, right - chevron.width(), chevron);
    // The pills are placed right to left from the chevron, with 10-point gaps.
    g.songsPill = centredIn(band, g.chevron.left() - 10 * z - songsPill.width(), songsPill);
    g.severityPill = centredIn(band, g.songsPill.left() - 10 * z - severityPill.width(), severityPill);
    y += headerHeight;

    if (open) {
        const double bodyLeft = left + 41 * z;
        const double bodyWidth = std::max(0.0, right - bodyLeft);
        const auto caption = [&](const QString& text) {
            const QSizeF size = kit::paint::fieldLabelSize(text, z);
            const QRectF at(bodyLeft, y, std::min(size.width(), bodyWidth), size.height());
            y += size.height();
            return at;
        };
        const auto wrapped = [&](const QString& text) {
            const QRectF at(bodyLeft, y, bodyWidth, wrappedHeight(bodyFont(z), bodyWidth, text));
            y += at.height();
            return at;
        };
        // These steps match the widget card's spacing: 10 after the header, 2 under the why
        // caption, 3 before each step, and 8 between blocks.
        y += 10 * z;
        g.whyLabel = caption(kWhyCaption);
        y += 2 * z;
        g.why = wrapped(guide.why);
        y += 8 * z;
        g.stepsLabel = caption(kStepsCaption);
        for (int i = 0; i < guide.fix.size(); ++i) {
            y += 3 * z;
            g.steps.push_back(wrapped(stepText(i, guide.fix[i])));
        }
        // The buttons on as many lines as the width needs.
        const std::vector<Button> cardButtons = buttons(key.kind);
        if (!cardButtons.empty()) {
            y += 8 * z;
            double x = bodyLeft;
            double lineHeight = 0;
            for (const Button& button : cardButtons) {
                const QSizeF size = kit::paint::neonButtonSize(button.label, z, button.symbol);
                // Wraps to a new line when a button would pass the right edge, but never for the
                // first button on a line, so a single over-wide button is still placed. For
                // example, three 150-point buttons with 400 points of room: x goes 0, 158, then
                // 316 + 150 > 400, so the third wraps.
                if (x > bodyLeft && x + size.width() > right) {
                    x = bodyLeft;
                    y += lineHeight + 8 * z;
                    lineHeight = 0;
                }
                g.buttons.push_back({button.part, QRectF(QPointF(x, y), size)});
                x += size.width() + 8 * z;
                lineHeight = std::max(lineHeight, size.height());
            }
            y += lineHeight;
        }
        y += 8 * z;
        g.affectedLabel = caption(kAffectedCaption);
        y += 8 * z;
        const QFontMetricsF linkMetrics(linkFont(z));
        // Each song line is one link-font line plus 4 points tall; the link area is the "Fix in
        // Song" width plus 4, aligned to the line's right end.
        const double lineHeight = linkMetrics.height() + 4 * z;
        const double linkWidth = linkMetrics.horizontalAdvance(kFixInSong) + 4 * z;
        for (size_t i = 0; i < model_.lines(row).size(); ++i) {
            const QRectF line(bodyLeft + 6 * z, y, std::max(0.0, bodyWidth - 12 * z), lineHeight);
            g.lines.push_back(line);
            g.links.push_back(QRectF(line.right() - linkWidth, y, linkWidth, lineHeight));
            y += lineHeight;
        }
        // Room for the more line is reserved only when the row's song count exceeds the card row
        // limit.
        if (model_.songCount(row) > HealthFigures::kCardRows) {
            y += 8 * z;
            g.more = QRectF(bodyLeft, y, bodyWidth, noteMetrics.height());
            y += g.more.height();
        }
    }
    y += 12 * z;
    g.card.setBottom(y);
    // bottom is measured from rect.top: the card's bottom plus the 2-point inset and an 8-point
    // gap before the next card.
    g.bottom = y + 2 * z + 8 * z - rect.top();
    return g;
}

QSize ProblemCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const int width = cardWidth();
    const double z = zoom();
    // Heights are cached per kind and severity, giving each kind three slots for its three
    // severities. An entry is reused only while the row's model version, the viewport width and
    // the zoom are all unchanged; otherwise geometry is recomputed at y = 0 and its bottom rounded
    // up.
    Height& kept = heights_[size_t(model_.key(index.row()).kind) * 3 + size_t(model_.key(index.row()).severity)];
    const quint64 version = model_.version(index.row());
    if (kept.version != version || kept.width != width || kept.zoom != z)
        kept = {version, width, z, int(std::ceil(geometry(index.row(), QRectF(0, 0, width, 0)).bottom))};
    return QSize(width, kept.height);
}

void ProblemCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int row = index.row();
    // Geometry is recomputed with the option rect, so every painted position is absolute within
    // the viewport.
    const Geometry g = geometry(row, option.rect);
    const double z = zoom();
    const Theme& theme = app_.ui().theme();
    const HealthTally::GroupKey key = model_.key(row);
    const HealthGuideEntry guide = HealthGuide::entry(key.kind);
    const bool open = model_.isOpen(row);
    const QColor color = HealthWidgets::severityColor(key.severity, theme);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    kit::paint::glass(*p, g.card, 14 * z, theme);

    // Header.
    QColor halo = color;
    halo.setAlphaF(0.3);
    p->setPen(Qt::NoPen);
    p->setBrush(halo);
    // Same look as the widget Dot: a ring at 30% alpha, 2.5 pixels wider than the dot, drawn under
    // the solid dot.
    p->drawEllipse(g.dot.center(), g.dot.width() / 2 + 2.5, g.dot.width() / 2 + 2.5);
    p->setBrush(color);
    p->drawEllipse(g.dot.center(), g.dot.width() / 2, g.dot.width() / 2);
    const QRectF symbol = g.symbol.adjusted(2, 2, -2, -2);
    kit::icons::draw(*p, symbol, guide.symbol, theme.accentGradient(symbol));
    p->setPen(theme.text);
    p->setFont(titleFont(z));
    kit::paint::fittedText(*p, g.title, Qt::AlignLeft | Qt::AlignVCenter, guide.title);
    p->setPen(theme.text2);
    p->setFont(noteFont(z));
    // Open cards wrap the meaning into its measured height; closed cards fit it onto one line.
    if (open)
        p->drawText(g.meaning, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, guide.meaning);
    else
        kit::paint::fittedText(*p, g.meaning, Qt::AlignLeft | Qt::AlignVCenter, guide.meaning);
    kit::paint::pill(*p, g.severityPill, HealthIssue::label(key.severity), {color, false}, theme, z);
    kit::paint::pill(*p, g.songsPill, HealthFigures::songsPill(model_.songCount(row)), {theme.text2, false}, theme, z);
    kit::icons::draw(*p, g.chevron, open ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"), theme.text2);

    if (open) {
        kit::paint::fieldLabel(*p, g.whyLabel, kWhyCaption, theme, z);
        p->setPen(theme.text);
        p->setFont(bodyFont(z));
        p->drawText(g.why, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, guide.why);
        kit::paint::fieldLabel(*p, g.stepsLabel, kStepsCaption, theme, z);
        for (size_t i = 0; i < g.steps.size(); ++i)
            p->drawText(g.steps[i], Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                        stepText(int(i), guide.fix[qsizetype(i)]));
        // The same list geometry used, so g.buttons[i] is the rect of cardButtons[i].
        const std::vector<Button> cardButtons = buttons(key.kind);
        for (size_t i = 0; i < cardButtons.size(); ++i) {
            kit::paint::ButtonLook look;
            look.prominent = cardButtons[i].prominent;
            // Asked on every paint, so the fix button greys out while a run is busy without
            // rebuilding anything.
            look.enabled = enabled(index, cardButtons[i].part);
            kit::paint::neonButton(*p, g.buttons[i].second, cardButtons[i].label, look, theme, z,
                                   cardButtons[i].symbol);
        }
        kit::paint::fieldLabel(*p, g.affectedLabel, kAffectedCaption, theme, z);
        const std::vector<ProblemCardModel::Line>& lines = model_.lines(row);
        for (size_t i = 0; i < g.lines.size() && i < lines.size(); ++i) {
            const QRectF& line = g.lines[i];
            const double free = std::max(0.0, g.links[i].left() - line.left() - 16 * z);
            // The name gets at most 220 points and never more than half the room left of the link,
            // minus 16 points for two 8-point gaps. The detail takes whatever lies between the
            // name and the link.
            const QRectF name(line.left(), line.top(), std::min(220 * z, free / 2), line.height());
            p->setPen(theme.text);
            p->setFont(nameFont(z));
            p->drawText(name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                        p->fontMetrics().elidedText(lines[i].name, Qt::ElideRight, int(name.width())));
            const QRectF detail(name.right() + 8 * z, line.top(),
                                std::max(0.0, g.links[i].left() - 8 * z - name.right() - 8 * z), line.height());
            p->setPen(theme.text2);
            p->setFont(noteFont(z));
            p->drawText(detail, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                        p->fontMetrics().elidedText(lines[i].detail, Qt::ElideRight, int(detail.width())));
            p->setPen(theme.accent);
            p->setFont(linkFont(z));
            p->drawText(g.links[i], Qt::AlignCenter | Qt::TextSingleLine, kFixInSong);
        }
        // g.more stays a null rect unless geometry reserved it, so this draws only for groups past
        // the limit.
        if (!g.more.isNull()) {
            p->setPen(theme.text2);
            p->setFont(noteFont(z));
            p->drawText(g.more, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                        HealthFigures::moreLine(model_.songCount(row)));
        }
    }
    paintFocus(*p, index, option.rect, *view_, theme.accent, z);
    p->restore();
}

// Returns the clickable areas from paint's layout: the header, each button under its part id, and
// each song link as firstLine plus its index, with a tooltip naming the tab. An invalid index
// yields no areas.
std::vector<CardPart> ProblemCardDelegate::parts(const QModelIndex& index, const QRect& rect) const {
    std::vector<CardPart> out;
    if (!index.isValid()) return out;
    const int row = index.row();
    const Geometry g = geometry(row, rect);
    out.push_back({g.header, header, {}});
    for (const auto& [part, at] : g.buttons) out.push_back({at, part, {}});
    const std::vector<ProblemCardModel::Line>& lines = model_.lines(row);
    for (size_t i = 0; i < g.links.size() && i < lines.size(); ++i)
        out.push_back(
            {g.links[i], firstLine + int(i),
             QStringLiteral("Opens the song on the ") + detailTabTitle(lines[i].tab) + QStringLiteral(" tab")});
    return out;
}

// Only the fix button can be disabled, and only while HealthRuns is busy.
bool ProblemCardDelegate::enabled(const QModelIndex&, int part) const {
    return part != fixButton || !HealthRuns::of(app_).busy();
}

// Ids matching none of the named parts are read as song links counted from firstLine; an invalid
// index does nothing.
void ProblemCardDelegate::activate(const QModelIndex& index, int part) {
    if (!index.isValid()) return;
    const int row = index.row();
    const HealthTally::GroupKey key = model_.key(row);
    const HealthGuideEntry guide = HealthGuide::entry(key.kind);
    switch (part) {
        case header:
            emit toggled(key);
            return;
        case fixButton:
            runFix(row);
            return;
        case jumpButton:
            if (guide.jump) app_.state().setSection(*guide.jump);
            return;
        case batchButton: {
            const QStringList ids = model_.songIds(row);
            app_.state().openBatchEdit(QSet<QString>(ids.cbegin(), ids.cend()));
            return;
        }
        default:
            break;
    }
    const std::vector<ProblemCardModel::Line>& lines = model_.lines(row);
    const size_t line = size_t(part - firstLine);
    // The part >= firstLine test matters, because a smaller id makes the subtraction negative, and
    // that wraps to a huge size_t.
    if (part >= firstLine && line < lines.size()) HealthWidgets::openSong(app_, lines[line].songId, lines[line].tab);
}

// Gathers the row's songs that the store still returns and starts the kind's auto-fix; a kind
// without one does nothing.
void ProblemCardDelegate::runFix(int row) {
    const std::optional<HealthAutoFix> fix = HealthGuide::entry(model_.key(row).kind).autoFix;
    if (!fix) return;
    // In catalogue order (the card's songs are), so that numbered codes follow the list the
    // user sees; songs deleted meanwhile are left out.
    std::vector<Song> songs;
    for (const QString& id : model_.songIds(row))
        if (std::optional<Song> song = app_.store().song(id)) songs.push_back(std::move(*song));
    // If every song was deleted meanwhile, runFix still receives an empty list.
    HealthRuns::of(app_).runFix(*fix, songs);
}
