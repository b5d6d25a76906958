#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "ui/kit/themed.h"

class QSplitter;

// The song table and the inspector pane: side by side (the user may move the divider)
// when the inspector's needed width plus 340 × zoom fits, else stacked, z8 apart: the table
// taking 42 % of the height (at least 150), but never fewer than three whole rows while the
// inspector keeps 120 under it. Stacked too the user may move the divider, down to two rows
// of the table; the table keeps the height the user gave it (within the same bounds) until
// the layout changes.
class AdaptiveSplit : public QWidget {
    Q_OBJECT

public:
    // The least room the table keeps beside the inspector, at zoom 1.
    static constexpr double tableRoom = 340;

    // The rows the stacked table shows at the least, and the inspector's least height.
    static constexpr int leastRows = 3, inspectorLeast = 120;

    // The width the inspector needs at a zoom to show its forms whole.
    using NeededWidth = std::function<double(double zoom)>;
    // The table's height that shows this many whole rows (none: the 42 % alone).
    using RowsHeight = std::function<int(int rows)>;

    AdaptiveSplit(QWidget* table, QWidget* inspector, NeededWidth neededWidth, RowsHeight rowsHeight = {},
                  QWidget* parent = nullptr);

    // The inspector's width in the side-by-side layout.
    double inspectorWidth(double zoom) const;
    bool sideBySide(double available, double zoom) const;
    // The table's height in the stacked layout for a content height, before rows are counted.
    static int stackedTableHeight(int height);

    bool isSideBySide() const { return sideBySide_; }
    QSplitter* splitter() const { return splitter_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();
    // The stacked table's height: the user's, else the rule's, within its bounds.
    int stackedTable() const;
    // The least the stacked table may be dragged to: two whole rows, and 150 at the least.
    int tableLeast() const;

    QWidget* table_;
    QWidget* inspector_;
    NeededWidth neededWidth_;
    RowsHeight rowsHeight_;
    QSplitter* splitter_;
    bool sideBySide_ = true;
    bool arranged_ = false;
    // The stacked table's height the user dragged the divider to, until the layout changes.
    std::optional<int> usersTable_;
    kit::Themed themed_;
};
