/*
 * Swaps a cell's display text for the model's shortTextRole text inside initStyleOption. Both
 * painting and shownText go through that method, so they agree on the text. The swap happens only
 * when the display text is wider than the room textWidth computes.
 */
#include "ui/kit/fitting_text_delegate.h"

#include <QApplication>
#include <QStyle>

int FittingTextDelegate::textWidth(const QStyleOptionViewItem& option) {
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // The item view styles keep this margin on either side of a cell's text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, widget) + 1;
    int width = option.rect.width() - 2 * margin;
    // An icon takes its own width plus a margin on each side away from the text.
    if (option.features & QStyleOptionViewItem::HasDecoration) width -= option.decorationSize.width() + 2 * margin;
    return width;
}

QString FittingTextDelegate::shownText(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    return cell.text;
}

void FittingTextDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Empty text, or text that fits, keeps the display text. When the model gives no short text,
    // the long text stays as it is.
    if (option->text.isEmpty() || option->fontMetrics.horizontalAdvance(option->text) <= textWidth(*option)) return;
    const QVariant shorter = index.data(shortTextRole);
    if (shorter.isValid()) option->text = shorter.toString();
}
