#pragma once

#include <QAbstractTableModel>
#include <functional>

#include "app/core/ordered_rows.h"

// The item model side of OrderedRows: a table (or list) model whose rows a list keeps in
// its own order. Passed as the RowListener of OrderedRows::place(), it hands each
// reported step on to the views as Qt's begin/end calls (beginInsertRows,
// beginRemoveRows, beginMoveRows, dataChanged over every column); reset() is the one way
// to replace the rows, for a new filter, a new order or a whole reload.
//
// A subclass gives rowCount(), columnCount() and data(), reading the list's rows through
// their keys at the time of the call; it keeps no copies of rows or pointers into them.
// Main thread.
class OrderedRowsModel : public QAbstractTableModel, public RowListener {
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces the rows: `replace` changes them between the begin and end of a reset;
    // rowsReplaced() follows.
    void reset(const std::function<void()>& replace);

    void beginRemoveRow(qsizetype row) override;
    void endRemoveRow() override;
    void beginInsertRow(qsizetype row) override;
    void endInsertRow() override;
    void beginMoveRow(qsizetype from, qsizetype to) override;
    void endMoveRow() override;
    void rowChanged(qsizetype row) override;

signals:
    // After a reset: views re-apply their selection by key.
    void rowsReplaced();
};
