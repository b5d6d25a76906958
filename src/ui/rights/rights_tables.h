#pragma once

#include <QList>

#include "model/credit.h"
#include "ui/kit/ordered_rows_model.h"
#include "ui/rights/rights_model.h"
#include "ui/rights/rights_writers.h"

class CatalogReader;
class UIState;

// The songs table of the rights screen: the rows of a RightsModel, read through it at
// each call (the screen passes this model to the RightsModel as its RowListener, so every
// row that comes, goes, moves or changes is announced). A cell reads its row, and the
// writers' cells the song's writer credits from the catalogue; nothing is kept here.
class RightsSongsModel : public OrderedRowsModel {
    Q_OBJECT

public:
    enum Column { song, writers, splits, pros, iswc, registration, samples, columns };

    RightsSongsModel(const RightsModel& rows, const CatalogReader& catalog, UIState& ui, QObject* parent = nullptr);

    // The song id of a row; empty outside the rows.
    QString songIdAt(int row) const;
    int rowOf(const QString& songId) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The texts of the cells (tests read them too); `writers` are the song's writer credits.
    static QString writersText(const QList<Credit>& writers);
    static QString prosText(const QList<Credit>& writers);
    static QString registrationText(const RightsRow& row);

private:
    const RightsModel& rows_;
    const CatalogReader& catalog_;
    UIState& ui_;
};

// The writers table: the lines of a RightsWriters, read through it at each call (it is
// the RightsWriters' RowListener, as above).
class RightsWritersModel : public OrderedRowsModel {
    Q_OBJECT

public:
    enum Column { writer, songs, share, pro, ipi, publishers, columns };

    RightsWritersModel(const RightsWriters& writers, UIState& ui, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The average share as shown: rounded to two decimals (halves away from zero).
    static QString shareText(double avgShare);

private:
    const RightsWriters& writers_;
    UIState& ui_;
};
