/*
 * Shows a batch log as a list view over a private list model that holds a BatchLogLines and a
 * Theme. setLines replaces both in one model reset and scrolls back to the top. The model gives
 * each line as its display text and tooltip, and takes its colour from LogColors. Copy collects
 * the selected rows in row order and puts them on the clipboard joined by line feeds.
 */
#include "ui/batch/batch_log_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <algorithm>

#include "ui/batch/batch_result_page.h"

class BatchLogView::Lines : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // Both the lines and the theme change inside one reset, so the view drops every cached row and
    // colour together.
    void set(const BatchLogLines& lines, const Theme& theme) {
        beginResetModel();
        lines_ = lines;
        theme_ = theme;
        endResetModel();
    }
    const BatchLogLines& lines() const { return lines_; }

    // A flat list: a valid parent has no children.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(lines_.size()); }
    QVariant data(const QModelIndex& index, int role) const override {
        // Rows beyond the lines, which can be asked for during a reset, yield an empty value.
        if (!index.isValid() || index.row() >= lines_.size()) return {};
        switch (role) {
            case Qt::DisplayRole:
            case Qt::ToolTipRole:
                return lines_.at(index.row());
            case Qt::ForegroundRole:
                return LogColors::of(lines_.at(index.row()), theme_);
            default:
                return {};
        }
    }

private:
    BatchLogLines lines_;
    Theme theme_;
};

BatchLogView::BatchLogView(QWidget* parent) : QListView(parent), lines_(new Lines(this)) {
    setModel(lines_);
    // One line each, all of one height: the view places a line by its number alone.
    setUniformItemSizes(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void BatchLogView::setLines(const BatchLogLines& lines, const Theme& theme) {
    lines_->set(lines, theme);
    scrollToTop();
}

const BatchLogLines& BatchLogView::lines() const { return lines_->lines(); }

// shownText covers every row, not only those on screen, and reads them through data(), so it
// matches what the view displays.
QString BatchLogView::shownText() const {
    QStringList shown;
    for (int row = 0; row < lines_->rowCount({}); ++row)
        shown.append(lines_->data(lines_->index(row), Qt::DisplayRole).toString());
    return shown.join(QLatin1Char('\n'));
}

void BatchLogView::keyPressEvent(QKeyEvent* event) {
    if (!event->matches(QKeySequence::Copy)) {
        QListView::keyPressEvent(event);
        return;
    }
    // selectedIndexes comes in no guaranteed order, so it is sorted by row to copy in log order.
    QModelIndexList selected = selectionModel()->selectedIndexes();
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList copied;
    for (const QModelIndex& index : selected) copied.append(lines().at(index.row()));
    // An empty selection leaves the clipboard untouched. The event is accepted either way, so Copy
    // goes no further.
    if (!copied.isEmpty()) QGuiApplication::clipboard()->setText(copied.join(QLatin1Char('\n')));
    event->accept();
}
