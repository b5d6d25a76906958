#pragma once

#include <QColor>
#include <QStyledItemDelegate>

class QTableView;
class UIState;

// What the tables of these screens share: a see-through table on a glass panel, and a
// delegate that paints a model's cells through the kit, with no widget per cell.
namespace ScreenTable {

// Roles a model answers beside the display text.
enum Role {
    colorRole = Qt::UserRole + 1,  // QColor of the text (or of the pill); default text
    pillRole,                      // true: the text is drawn as an outlined pill
    subtitleRole,                  // a second, smaller line under the text (text2)
    boldRole,                      // true: the text in semibold
    linesRole,                     // how many lines the text may take (default 1)
};

// Transparent background, no grid, rows selected whole, fixed row height, the header
// left-aligned; widths are the caller's.
void setUp(QTableView* table);

}  // namespace ScreenTable

class ScreenCellDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr double cellInset = 8;

    ScreenCellDelegate(UIState& ui, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    UIState& ui_;
};
