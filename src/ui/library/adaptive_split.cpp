/*
 * Places a table and an inspector in one splitter. It is horizontal when the inspector's needed
 * width plus zoomed room for the table fits, otherwise stacked vertically. arrange() runs on every
 * resize, and on each themed callback with arranged_ cleared. It resets minimums, maximums and
 * sizes only on a flip or after such a callback, while a stacked layout is resized every time. A
 * table height the user dragged is remembered only while stacked and is dropped at each flip.
 */
#include "ui/library/adaptive_split.h"

#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

AdaptiveSplit::AdaptiveSplit(QWidget* table, QWidget* inspector, NeededWidth neededWidth, RowsHeight rowsHeight,
                             QWidget* parent)
    : QWidget(parent),
      table_(table),
      inspector_(inspector),
      neededWidth_(std::move(neededWidth)),
      rowsHeight_(std::move(rowsHeight)),
      splitter_(new QSplitter(Qt::Horizontal, this)),
      themed_(this, [this] {
          arranged_ = false;
          arrange();
      }) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(splitter_);
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(table_);
    splitter_->addWidget(inspector_);
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    connect(splitter_, &QSplitter::splitterMoved, this, [this] {
        // Only a drag while stacked is remembered; side by side, the splitter keeps its own sizes.
        if (!sideBySide_) usersTable_ = splitter_->sizes().value(0);
    });
}

double AdaptiveSplit::inspectorWidth(double zoom) const { return neededWidth_(zoom) + 2; }

bool AdaptiveSplit::sideBySide(double available, double zoom) const {
    return inspectorWidth(zoom) + tableRoom * zoom <= available;
}

// 42% of the height, at least 150: a height of 1000 gives 420, and 300 gives 150.
int AdaptiveSplit::stackedTableHeight(int height) { return std::max(int(std::lround(0.42 * height)), 150); }

void AdaptiveSplit::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void AdaptiveSplit::arrange() {
    const double zoom = themed_.zoom();
    const bool side = sideBySide(width(), zoom);
    // A cleared arranged_ forces a full re-setup even when the orientation stays the same.
    const bool changed = !arranged_ || side != sideBySide_;
    sideBySide_ = side;
    arranged_ = true;
    if (side) {
        const int w = int(std::ceil(inspectorWidth(zoom)));
        if (changed) {
            usersTable_.reset();
            splitter_->setOrientation(Qt::Horizontal);
            splitter_->setHandleWidth(themed_.zi(8));
            splitter_->handle(1)->setEnabled(true);
            table_->setMinimumSize(300, 0);
            inspector_->setMinimumSize(w, 0);
            inspector_->setMaximumSize(std::max(themed_.zi(700), w), QWIDGETSIZE_MAX);
            // The table takes what the inspector and handle leave, never less than its 300
            // minimum.
            splitter_->setSizes({std::max(300, width() - w - splitter_->handleWidth()), w});
        }
        // Side by side, later resizes leave the sizes to the splitter, whose stretch factors give
        // all growth to the table.
        return;
    }
    if (changed) {
        splitter_->setOrientation(Qt::Vertical);
        splitter_->setHandleWidth(themed_.zi(8));
        splitter_->handle(1)->setEnabled(true);
        table_->setMinimumSize(0, tableLeast());
        inspector_->setMinimumSize(0, inspectorLeast);
        inspector_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        usersTable_.reset();
    }
    const int tableHeight = stackedTable();
    // The inspector gets the rest after the handle, at least inspectorLeast.
    splitter_->setSizes({tableHeight, std::max(height() - tableHeight - themed_.zi(8), inspectorLeast)});
}

int AdaptiveSplit::stackedTable() const {
    int wanted = stackedTableHeight(height());
    if (rowsHeight_) wanted = std::max(wanted, rowsHeight_(leastRows));
    // A height the user dragged overrides both the share of the height and the row-based wish, and
    // stays bounded below.
    if (usersTable_) wanted = *usersTable_;
    const int most = height() - themed_.zi(8) - inspectorLeast;
    // At most what leaves room for the handle and inspectorLeast, and at least tableLeast, which
    // wins when the two conflict.
    return std::max(tableLeast(), std::min(wanted, most));
}

// At least 150, or two rows' height when that is more.
int AdaptiveSplit::tableLeast() const { return std::max(150, rowsHeight_ ? rowsHeight_(2) : 0); }
