#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <vector>

class CatalogReader;
struct RoyaltyEntry;

// The ledger of the "Royalties" screen: one row per royalty line in view, in a sort order
// of one column (latest period end first until a header is clicked). Rows are positions
// into the store's royalty list, so 600,000 lines cost a list of integers; the cells are
// formatted when the view asks for them.
class RoyaltyLedgerModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { periodEnd, song, source, payer, units, amount, columnTotal };
    // The line id of a row.
    static constexpr int idRole = Qt::UserRole + 1;

    explicit RoyaltyLedgerModel(const CatalogReader& catalog, QObject* parent = nullptr);

    // The lines in view (store positions, store order); resets the model.
    void setLines(std::vector<qsizetype> positions);
    const std::vector<qsizetype>& rows() const { return rows_; }
    const RoyaltyEntry& line(int row) const;
    QString lineId(int row) const;
    // The song column's text of a row ("Unassigned", "Unknown" or the song's name).
    QString songTitle(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order) override;

    Column sortColumn() const { return sortColumn_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }

private:
    void applySort();

    const CatalogReader& catalog_;
    std::vector<qsizetype> rows_;
    Column sortColumn_ = periodEnd;
    Qt::SortOrder sortOrder_ = Qt::DescendingOrder;
    mutable QHash<QString, QString> songTitles_;  // song id → song column text, per reset
};
