#pragma once

#include <QStyledItemDelegate>

// Paints a cell as QStyledItemDelegate does, but shows the model's shorter text for the cell
// (shortTextRole) when the display text would not fit its width: a figure then reads in its
// short form ("$1.0T") rather than with its digits cut ("$999,999,99…"). Cells without a
// shorter text are painted as they are.
class FittingTextDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The role a model answers with the shorter text of a cell.
    static constexpr int shortTextRole = Qt::UserRole + 40;

    // The width a cell's text has within `option`'s rectangle, as the style lays it out.
    static int textWidth(const QStyleOptionViewItem& option);
    // The text the cell shows in `option` (the view's options for the cell): the display
    // text when it fits, else the shorter one the model gives, if any.
    QString shownText(const QStyleOptionViewItem& option, const QModelIndex& index) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
