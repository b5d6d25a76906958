#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>
#include <array>
#include <vector>

#include "batch/batch_row.h"
#include "ui/kit/themed.h"

class BatchSession;
class QListView;
class StatTile;

// The preview's entries: the planned rows that change something or carry a note about their
// file, in plan order.
class PreviewModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit PreviewModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    // Takes the rows of a new plan (reset: a new preview replaces the list).
    void setRows(const std::vector<BatchRow>* rows);
    const BatchRow& row(int listed) const { return (*rows_)[listed_[size_t(listed)]]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const std::vector<BatchRow>* rows_ = nullptr;
    std::vector<size_t> listed_;
};

// Paints one entry on a glass card: the title, the file's name, the file note as a pill,
// and one line per change (kind, field, old value struck through, new value).
class PreviewDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    PreviewDelegate(const PreviewModel& model, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), model_(model) {}

    // The height of an entry with this many lines at the current zoom.
    static int entryHeight(int lines);
    // The height of a row's entry at the current zoom.
    static int entryHeight(const BatchRow& row);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const PreviewModel& model_;
};

// The batch sheet's second page: the counts in five tiles and the list of changes, which keeps
// room for its first two entries as they are (the page scrolls when the sheet is shorter than
// that).
class BatchPreviewPage : public QWidget {
    Q_OBJECT

public:
    BatchPreviewPage(BatchSession& session, QWidget* parent = nullptr);

    StatTile* tile(int i) const { return tiles_[size_t(i)]; }
    QListView* list() const { return list_; }
    PreviewModel* model() const { return model_; }

private:
    void showRows();
    void applyMetrics();
    // Room for the first two entries, however many lines each has.
    void keepRoomForTwoEntries();

    BatchSession& session_;
    QWidget* content_;
    std::array<StatTile*, 5> tiles_{};
    QListView* list_;
    PreviewModel* model_;
    kit::Themed themed_;
};
