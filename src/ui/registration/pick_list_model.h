#pragma once

#include <QString>

#include "app/core/ordered_rows.h"
#include "ui/kit/ordered_rows_model.h"

class PrepSession;
struct StoreChange;

// The songs of the Copyright Prep song list: every song of the catalogue in its stored
// order, narrowed by the filter, each row telling whether the song is picked. Rows are
// the songs' slots in the catalogue's list (which ascend in its order) in the shared
// ordered rows: a new filter lists them again (a filter that only grows looks at the
// rows already listed); a change to a few songs adds, removes or updates just their
// rows; a song picked or unpicked repaints its row. Main thread only.
class PickListModel : public OrderedRowsModel {
    Q_OBJECT

public:
    enum Role {
        songIdRole = Qt::UserRole + 1,  // QString
        pickedRole,                     // bool
        publishedRole,                  // bool
        markRole,                       // QString: "registered", "filed" or empty
        writersRole,                    // QString: the writers' names joined by ", "
    };

    explicit PickListModel(PrepSession& session, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The filter as typed; blanks and tabs around it do not count.
    void setFilter(const QString& typed);
    const QString& filter() const { return filter_; }
    QString songId(int row) const;
    // The row of a listed song, or -1.
    int rowOf(const QString& songId) const;

private:
    void refilter(const std::vector<qint32>* within);
    void followStore(const StoreChange& change);
    void followPicked(const QString& songId);
    // Takes out the rows of songs that are no longer in the catalogue.
    void dropGoneRows();

    PrepSession& session_;
    QString filter_;  // effective (trimmed)
    OrderedRows<qint32> rows_{[](qint32 a, qint32 b) { return a < b; }};
};
