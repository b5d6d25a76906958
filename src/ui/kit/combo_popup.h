#pragma once

#include <QStyledItemDelegate>

class QComboBox;
class UIState;

// The rows of a combo box's drop-down list, drawn like the program's menus: the menu's
// fill, the rounded accent capsule under the row the pointer or the keys are on, the
// combo's own font with room that follows the zoom, the current entry in semibold and long
// entries elided. CadenzoStyle gives every combo box one when it polishes it, so no
// drop-down opens as a plain system list in a themed window.
class ComboPopupDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    ComboPopupDelegate(UIState& ui, QComboBox* combo);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QFont rowFont(const QModelIndex& index) const;

    UIState& ui_;
    QComboBox* combo_;  // the owner
};
