#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "ui/rights/rights_model.h"

class UIState;

// The songs table of the rights screen: one row per RightsRow (held by the RightsModel,
// which outlives every row list handed in here). Every cell reads the row; nothing is
// computed in data() beyond formatting.
class RightsSongsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { song, writers, splits, pros, iswc, registration, samples, columns };

    explicit RightsSongsModel(UIState& ui, QObject* parent = nullptr);

    // New rows: a reset only when the list differs from the one shown; otherwise the
    // rows named (or all when none are) are announced as changed.
    void setRows(std::vector<const RightsRow*> rows, const std::vector<int>* changed = nullptr);
    const std::vector<const RightsRow*>& rows() const { return rows_; }
    QString songIdAt(int row) const;
    int rowOf(const QString& songId) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The texts of the cells (tests read them too).
    static QString writersText(const RightsRow& row);
    static QString prosText(const RightsRow& row);
    static QString registrationText(const RightsRow& row);

private:
    UIState& ui_;
    std::vector<const RightsRow*> rows_;
};

// The writers table: one row per WriterSummary.
class RightsWritersModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { writer, songs, share, pro, ipi, publishers, columns };

    explicit RightsWritersModel(UIState& ui, QObject* parent = nullptr);
    void setWriters(std::vector<WriterSummary> writers);
    const std::vector<WriterSummary>& writers() const { return writers_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The average share as shown: rounded to two decimals (halves away from zero).
    static QString shareText(double avgShare);

private:
    UIState& ui_;
    std::vector<WriterSummary> writers_;
};
