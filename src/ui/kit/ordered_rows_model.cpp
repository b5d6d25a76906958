/*
 * Wraps the row notifications of a flat list model (its rows under the root parent), one row at a
 * time, and a reset that runs the caller's replacement between beginResetModel and endResetModel.
 */
#include "ui/kit/ordered_rows_model.h"

void OrderedRowsModel::reset(const std::function<void()>& replace) {
    beginResetModel();
    replace();
    endResetModel();
    // Sent after the reset ends, so listeners already see the new rows.
    emit rowsReplaced();
}

void OrderedRowsModel::beginRemoveRow(qsizetype row) { beginRemoveRows({}, int(row), int(row)); }
void OrderedRowsModel::endRemoveRow() { endRemoveRows(); }
void OrderedRowsModel::beginInsertRow(qsizetype row) { beginInsertRows({}, int(row), int(row)); }
void OrderedRowsModel::endInsertRow() { endInsertRows(); }
void OrderedRowsModel::beginMoveRow(qsizetype from, qsizetype to) {
    // `to` is passed as Qt's destination, the row before which the moved row lands: moving row 2
    // below row 5 needs 6.
    beginMoveRows({}, int(from), int(from), {}, int(to));
}
void OrderedRowsModel::endMoveRow() { endMoveRows(); }
void OrderedRowsModel::rowChanged(qsizetype row) {
    // Covers every column of the row.
    emit dataChanged(index(int(row), 0), index(int(row), columnCount() - 1));
}
