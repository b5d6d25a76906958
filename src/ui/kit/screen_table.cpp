/*
 * Configures tables as read-only, row-selecting and transparent over glass, and paints their cells
 * from model roles. A selected row gets an accent tint. A pill cell draws only its pill. A cell
 * with a subtitle draws two single lines. Any other cell draws up to linesRole wrapped lines,
 * eliding the last one.
 */
#include "ui/kit/screen_table.h"

#include <QHeaderView>
#include <QPainter>
#include <QTableView>
#include <QTextLayout>

#include "ui/kit/paint.h"
#include "ui/kit/ui_state.h"

namespace ScreenTable {

void setUp(QTableView* table) {
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setShowGrid(false);
    // Wrapping is off because the delegate lays out its own lines.
    table->setWordWrap(false);
    table->setCornerButtonEnabled(false);
    table->setFrameShape(QFrame::NoFrame);
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The glass panel behind shows through.
    table->setAttribute(Qt::WA_TranslucentBackground);
    table->viewport()->setAutoFillBackground(false);
    table->setAutoFillBackground(false);
    QPalette clear = table->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    clear.setColor(QPalette::Window, Qt::transparent);
    table->setPalette(clear);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed mode with a minimum of 1 lets code set row heights as small as needed, and the user
    // cannot drag them.
    table->verticalHeader()->setMinimumSectionSize(1);
    QHeaderView* header = table->horizontalHeader();
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setMinimumSectionSize(16);
}

}  // namespace ScreenTable

namespace {

// Up to `lines` lines of text in `rect`, the last one shortened; a figure on one line is
// drawn smaller instead, for a figure is never shortened.
void drawLines(QPainter& p, const QRectF& rect, const QString& text, int lines) {
    // These metrics come from the font before a figure can shrink it; only the multi-line branch
    // uses them.
    const QFontMetricsF metrics(p.font());
    if (lines <= 1) {
        if (kit::paint::isFigure(text)) p.setFont(kit::paint::shrunkToFit(p.font(), text, rect.width()));
        kit::paint::fittedText(p, rect, Qt::AlignLeft | Qt::AlignVCenter, text);
        return;
    }
    QTextLayout layout(text, p.font());
    layout.beginLayout();
    QStringList shown;
    int start = 0;
    // Layout continues until `lines` lines are filled; the final slot takes all text remaining
    // from `start`, elided to the width. With lines = 2, the first line is what QTextLayout fits
    // and the second is the fitted rest.
    while (shown.size() < lines) {
        QTextLine line = layout.createLine();
        // An invalid line means the text ran out before `lines` was reached.
        if (!line.isValid()) break;
        line.setLineWidth(rect.width());
        if (shown.size() == lines - 1) {
            shown.append(kit::paint::fitted(text.mid(start), p.font(), rect.width()));
            break;
        }
        shown.append(text.mid(line.textStart(), line.textLength()));
        start = line.textStart() + line.textLength();
    }
    layout.endLayout();
    // The block is centred vertically: two lines of spacing 16 in a rect centred at 50 start at y
    // = 34.
    const double height = metrics.lineSpacing() * double(shown.size());
    double y = rect.center().y() - height / 2;
    for (const QString& line : shown) {
        p.drawText(QRectF(rect.left(), y, rect.width(), metrics.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter,
                   line.trimmed());
        y += metrics.lineSpacing();
    }
}

}  // namespace

ScreenCellDelegate::ScreenCellDelegate(UIState& ui, QObject* parent) : QStyledItemDelegate(parent), ui_(ui) {}

void ScreenCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QPainter& p = *painter;
    const Theme& theme = ui_.theme();
    const double zoom = ui_.zoom();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_Selected) {
        QColor fill = theme.accent;
        fill.setAlphaF(0.18);
        p.fillRect(option.rect, fill);
    }
    // The horizontal inset scales with zoom on both sides.
    const QRectF rect = QRectF(option.rect).adjusted(ui_.z(cellInset), 0, -ui_.z(cellInset), 0);
    const QString text = index.data(Qt::DisplayRole).toString();
    const QVariant color = index.data(ScreenTable::colorRole);
    const QColor ink = color.isValid() ? color.value<QColor>() : theme.text;
    // A pill is clipped to the cell width and ends painting early, so the painter is restored
    // before the return.
    if (index.data(ScreenTable::pillRole).toBool()) {
        const QSizeF size = kit::paint::pillSize(text, zoom);
        const QRectF pill(rect.left(), rect.center().y() - size.height() / 2, std::min(size.width(), rect.width()),
                          size.height());
        kit::paint::pill(p, pill, text, {.color = ink, .filled = false}, theme, zoom);
        p.restore();
        return;
    }
    const bool bold = index.data(ScreenTable::boldRole).toBool();
    const QString subtitle = index.data(ScreenTable::subtitleRole).toString();
    p.setPen(ink);
    // Only a null subtitle takes the plain path; an empty but non-null one still gets the two-line
    // layout.
    if (!subtitle.isNull()) {
        const QFont top = ui_.font(13, bold ? kit::Weight::semibold : kit::Weight::regular);
        const QFont bottom = ui_.font(10);
        const double h1 = QFontMetricsF(top).height(), h2 = QFontMetricsF(bottom).height();
        const double y = rect.center().y() - (h1 + h2) / 2;
        p.setFont(top);
        drawLines(p, QRectF(rect.left(), y, rect.width(), h1), text, 1);
        p.setFont(bottom);
        // The subtitle always uses text2, ignoring colorRole.
        p.setPen(theme.text2);
        drawLines(p, QRectF(rect.left(), y + h1, rect.width(), h2), subtitle, 1);
    } else {
        p.setFont(ui_.font(12.5, bold ? kit::Weight::semibold : kit::Weight::regular));
        // A missing or zero linesRole means one line.
        drawLines(p, rect, text, std::max(1, index.data(ScreenTable::linesRole).toInt()));
    }
    p.restore();
}
