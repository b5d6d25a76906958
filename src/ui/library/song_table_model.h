#pragma once

#include <QTimer>
#include <memory>

#include "ui/kit/ordered_rows_model.h"
#include "ui/library/library_index.h"

class CatalogStore;
struct StoreChange;

// The song table's model: the visible rows of the library index, one column per
// LibraryColumn. data() only reads the rows the index formatted. A change of a few songs
// arrives as row changes, moves, insertions and removals; only a change of the whole
// catalogue (or of many songs), a new filter or a new sort replaces the rows (a reset,
// announced after with rowsReplaced()). Search texts and sort ranks are made in short
// slices while the program is idle. Main thread only.
class SongTableModel : public OrderedRowsModel {
    Q_OBJECT

public:
    enum Role { IdRole = Qt::UserRole + 1 };
    // How long one idle slice may take.
    static constexpr std::chrono::milliseconds sliceBudget{8};

    explicit SongTableModel(CatalogStore& store, QObject* parent = nullptr);
    ~SongTableModel() override;

    const LibraryIndex& library() const { return *index_; }
    const LibraryRow& row(int row) const { return index_->row(row); }
    QString idAt(int row) const { return index_->row(row).id; }
    CatalogStore& store() const { return store_; }

    // True while a change of single songs is being applied; selection changes the view
    // sees then are the model's doing, not the user's.
    bool updatingRows() const { return updatingRows_; }

    void setFilter(const LibraryFilter& filter);
    void setSortOrder(const SortOrder& order);
    const SortOrder& sortOrder() const { return index_->sortOrder(); }
    // Reloads every song (tests and the first fill).
    void reload();
    // Whether the idle slices run. Off while the table is not shown (a screen replaced and
    // waiting to be deleted, the window minimised): what a search or a sort needs is made
    // on first need anyway.
    void setPreparing(bool on);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // After single songs changed, moved, appeared or left.
    void rowsUpdated();
    // After the store changed the genres the songs carry.
    void genresChanged();

private:
    void storeChanged(const StoreChange& change);
    void replace(const std::function<void()>& change);
    void prepareSlice();
    // Starts the next idle slice if there is work left and slices may run.
    void prepareLater();

    CatalogStore& store_;
    // On the heap, so that a model going away leaves its index to be freed on the pool.
    std::unique_ptr<LibraryIndex> index_;
    QTimer idle_;
    bool updatingRows_ = false;
    bool preparing_ = true;
};
