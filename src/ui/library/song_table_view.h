#pragma once

#include <QSet>
#include <QTableView>

#include "ui/kit/themed.h"
#include "ui/library/column_plan.h"

class AppContext;
class QMenu;
class SongCellDelegate;
class SongTableModel;

// The library's song table: fixed-height rows painted by SongCellDelegate, the columns
// of the tier the column plan picks for the table's width and the zoom, a multi-column
// sort driven by heading clicks, and the selection kept by id in SongSelection.
//
// - Selecting rows writes SongSelection as the table's own write (the model is never
//   touched); a selection made elsewhere (a reveal, a menu) is applied by id and
//   scrolled to. After the rows are replaced (filter, sort, many changes) the selection
//   is applied again by id. Ids the filter hides stay selected.
// - A right click opens the context menu without changing the selection.
// - Double click or Return selects only that song and opens the inspector's "Overview".
// - Delete and Ctrl+Backspace ask to delete the selection, only while the table has
//   the focus (a text field keeps Ctrl+Backspace for deleting a word).
class SongTableView : public QTableView {
    Q_OBJECT

public:
    SongTableView(AppContext& app, SongTableModel& model, QWidget* parent = nullptr);

    SongTableModel& songModel() const { return model_; }
    const ColumnPlan& plan() const { return plan_; }
    // The songs a context menu opened at this point of the viewport acts on.
    QSet<QString> menuSongs(const QPoint& viewportPos) const;
    QAction* deleteAction() const { return delete_; }
    // The height that shows the headings and `rows` whole rows at the current zoom.
    int heightForRows(int rows) const;

signals:
    // The context menu just opened (for tests; it closes itself).
    void contextMenuOpened(QMenu* menu);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void applyMetrics();
    void applyPlan();
    void writeSelection();
    // Selects the rows of SongSelection's ids; scrolls to the first of them when asked.
    void applySelection(bool scroll);
    void headingClicked(int section);
    void showSortIndicator();
    void coverReady(const QString& key);

    AppContext& app_;
    SongTableModel& model_;
    SongCellDelegate* delegate_;
    QAction* delete_;
    ColumnPlan plan_;
    int plannedWidth_ = -1;
    double plannedZoom_ = 0;
    bool applying_ = false;
    kit::Themed themed_;
};
