#pragma once

#include <QHash>
#include <optional>
#include <vector>

#include "app/core/ordered_rows.h"
#include "ui/kit/ordered_rows_model.h"
#include "ui/royalties/royalties_tally.h"

class CatalogReader;
struct RoyaltyEntry;

// The ledger of the "Royalties" screen: one row per royalty line in view, ordered by a list
// of columns, the first deciding first (latest period end first until a header is clicked;
// a click puts its column first, or flips it when it already is), then by store order.
//
// Rows are the tally's keys, so 600,000 lines cost a list of integers and the cells are
// formatted when the view asks for them. Every line in the reporting currency is kept in
// the ledger's order whatever the filter, so a new filter picks the rows in view out of it
// without sorting; a saved line is re-placed by binary search among both. The song column's
// texts are kept per song of the tally once shown or ordered by, and read again for the
// songs a change names.
class RoyaltyLedgerModel : public OrderedRowsModel {
    Q_OBJECT

public:
    using Key = RoyaltyTally::Key;
    enum Column { periodEnd, song, source, payer, units, amount, columnTotal };
    // The line id of a row.
    static constexpr int idRole = Qt::UserRole + 1;

    RoyaltyLedgerModel(const CatalogReader& catalog, const RoyaltyTally& tally, QObject* parent = nullptr);

    struct SortKey {
        Column column;
        Qt::SortOrder order;
        bool operator==(const SortKey&) const = default;
    };

    // Every line afresh from the tally (after its rebuild): sorts, in the first order when
    // `firstOrder`, then shows those in view.
    void reload(bool firstOrder = false);
    // The lines in view after the tally's new filter, in the kept order.
    void refilter();
    // Follows the tally's update line by line, so the selection and scroll position of the
    // other rows stay; a change of more lines than is worth following row by row resets
    // the rows instead (OrderedRows::prefersReload).
    void apply(const RoyaltyTally::Delta& delta);
    // The order a ledger starts in (latest period end first), sorted again unless it is
    // the order already.
    void restoreFirstOrder();
    // No rows (the tally was let go of).
    void clear();

    // The store slots of the rows, in row order.
    std::vector<RecordSlot> rows() const;
    Key keyAt(int row) const { return shown_[row]; }
    // The row of a line in view.
    std::optional<int> rowOf(Key key) const;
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
    // Whether the song column's texts take part in the order.
    bool ordersBySong() const;

private:
    // Where a column's cells and heading stand: figures on the right, words on the left.
    static Qt::Alignment alignmentOf(int column);
    const RoyaltyEntry& lineOf(Key key) const;
    // Whether line `a` comes before line `b` (both stored).
    bool before(Key a, Key b) const;
    // Every listed line in the ledger's order.
    std::vector<Key> sortedLines() const;
    std::vector<Key> shownOf(const std::vector<Key>& listed) const;
    // Sorts every listed line again and shows those in view, inside a reset.
    void resort();
    // The song column's text of the line's song.
    const QString& cachedSongTitle(Key key) const;
    // The songs of the tally's change: the texts of those shown or ordered by are read
    // again, and the rows of songs whose text changed are repainted (or placed again when
    // the order reads them).
    void followSongs(const std::vector<qint32>& songs);

    const CatalogReader& catalog_;
    const RoyaltyTally& tally_;
    OrderedRows<Key> listed_;  // every line in the reporting currency
    OrderedRows<Key> shown_;   // the lines in view: the rows
    std::vector<SortKey> sortOrder_;
    mutable QHash<qint32, QString> songTitles_;  // the tally's song slot → song column text
};
