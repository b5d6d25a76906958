#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <vector>

#include "ui/royalties/royalties_tally.h"

class CatalogReader;
struct RoyaltyEntry;

// The ledger of the "Royalties" screen: one row per royalty line in view, ordered by a list
// of columns, the first deciding first (latest period end first until a header is clicked;
// a click puts its column first, or flips it when it already is), then by store order. Rows
// are positions into the store's royalty list, so 600,000 lines cost a list of integers;
// the cells are formatted when the view asks for them.
class RoyaltyLedgerModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { periodEnd, song, source, payer, units, amount, columnTotal };
    // The line id of a row.
    static constexpr int idRole = Qt::UserRole + 1;

    explicit RoyaltyLedgerModel(const CatalogReader& catalog, QObject* parent = nullptr);

    struct SortKey {
        Column column;
        Qt::SortOrder order;
        bool operator==(const SortKey&) const = default;
    };

    // The lines in view (store positions, store order); resets the model.
    void setLines(std::vector<qsizetype> positions);
    // Follows an update of the lines in view: rows leave, move and come one by one, so the
    // selection and scroll position of the rest stay.
    void apply(const RoyaltyTally::Delta& delta);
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

    Column sortColumn() const { return sortOrder_.front().column; }
    const std::vector<SortKey>& sortOrder() const { return sortOrder_; }

private:
    void applySort();
    // Whether the line at store position `a` comes before the one at `b`.
    bool before(qsizetype a, qsizetype b) const;
    // The row a line takes among the rows (which do not hold it).
    int placeOf(qsizetype position) const;
    const QString& cachedSongTitle(const QString& songId) const;

    const CatalogReader& catalog_;
    std::vector<qsizetype> rows_;
    std::vector<SortKey> sortOrder_{{periodEnd, Qt::DescendingOrder}};
    mutable QHash<QString, QString> songTitles_;  // song id → song column text, per reset
};
