/*
 * Draws and sizes each row of a combo box's drop-down list. Both sizeHint and paint take the row's
 * font from rowFont, so the width and height a row is measured at match what is painted. The
 * combo's current entry is set in demi-bold. The padding is in design points scaled through ui_.z,
 * so rows grow with the zoom.
 */
#include "ui/kit/combo_popup.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "ui/kit/paint.h"
#include "ui/kit/ui_state.h"

namespace {

constexpr double kRowPadX = 10;  // design points either side of the text
constexpr double kRowPadY = 5;   // above and below

}  // namespace

ComboPopupDelegate::ComboPopupDelegate(UIState& ui, QComboBox* combo)
    : QStyledItemDelegate(combo), ui_(ui), combo_(combo) {}

QFont ComboPopupDelegate::rowFont(const QModelIndex& index) const {
    QFont font = combo_->font();
    // Both the row and the parent must match: the same row number under another parent of a tree
    // model is a different entry.
    if (index.row() == combo_->currentIndex() && index.parent() == combo_->rootModelIndex())
        font.setWeight(QFont::DemiBold);
    return font;
}

QSize ComboPopupDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const QFontMetricsF metrics(rowFont(index));
    // Text width plus padding on both sides; e.g. text 80 px wide at zoom 1 gives 80 + 2 × 10 =
    // 100, rounded up.
    const double width = metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 2 * ui_.z(kRowPadX);
    return QSize(int(std::ceil(width)), int(std::ceil(metrics.height() + 2 * ui_.z(kRowPadY))));
}

void ComboPopupDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const Theme& theme = ui_.theme();
    const QRectF row(option.rect);
    // save and restore keep this row's font and pen from carrying into the next row painted.
    painter->save();
    kit::paint::menuFill(*painter, row, theme);
    // A row counts as enabled only when both the view and the item allow it; a disabled row gets
    // no highlight and text2.
    const bool enabled = option.state.testFlag(QStyle::State_Enabled) && (index.flags() & Qt::ItemIsEnabled);
    if (enabled && option.state.testFlag(QStyle::State_Selected)) kit::paint::menuHighlight(*painter, row, theme);
    painter->setFont(rowFont(index));
    painter->setPen(enabled ? theme.text : theme.text2);
    kit::paint::fittedText(*painter, row.adjusted(ui_.z(kRowPadX), 0, -ui_.z(kRowPadX), 0),
                           Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
    painter->restore();
}
