/*
 * Shows SongTableModel as a read-only table that selects whole rows, and mirrors its selection to
 * and from SongSelection by song id. Two guards keep the mirror from echoing. applying_ is set
 * while the view pushes ids into the selection model, and the model's updatingRows() is set while
 * it applies per-song changes; writeSelection() ignores changes in either state. Column widths
 * come from a ColumnPlan recomputed only when the width or zoom changes, and the title column
 * stretches over the rest. Heading clicks go through SortOrders::clicked into the model, and
 * showSortIndicator() keeps the header's arrow on the first sort key.
 */
#include "ui/library/song_table_view.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "app/core/app_context.h"
#include "app/core/app_state.h"
#include "app/core/catalog_actions.h"
#include "app/core/song_selection.h"
#include "ui/kit/thumbnail_cache.h"
#include "ui/library/song_cell_delegate.h"
#include "ui/library/song_context_menu.h"
#include "ui/library/song_table_model.h"

SongTableView::SongTableView(AppContext& app, SongTableModel& model, QWidget* parent)
    : QTableView(parent),
      app_(app),
      model_(model),
      delegate_(new SongCellDelegate(model, app.ui(), app.thumbnails(), this)),
      delete_(new QAction(QStringLiteral("Delete Song…"), this)),
      themed_(
          this, [this] { applyMetrics(); }, [this] { viewport()->update(); }) {
    // setModel() comes before the selectionModel() connection below, since setting a model gives
    // the view a new selection model.
    setModel(&model_);
    setItemDelegate(delegate_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The glass panel behind shows through.
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    QPalette clear = palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    clear.setColor(QPalette::Window, Qt::transparent);
    setPalette(clear);

    verticalHeader()->hide();
    // Fixed sections make every row use the default size that applyMetrics() sets, which
    // heightForRows() relies on.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* header = horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setMinimumSectionSize(16);
    connect(header, &QHeaderView::sectionClicked, this, &SongTableView::headingClicked);

    // Delete and Ctrl+Backspace trigger the same action.
    delete_->setShortcuts({QKeySequence(Qt::Key_Delete), QKeySequence(Qt::CTRL | Qt::Key_Backspace)});
    // The shortcut fires only while focus is in the table or its children, so a text field
    // elsewhere keeps Ctrl+Backspace.
    delete_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(delete_);
    connect(delete_, &QAction::triggered, this, [this] { app_.actions().deleteSelectedSongs(); });

    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &SongTableView::writeSelection);
    // Changes the table wrote itself are not applied back. That would re-select the same rows and
    // scroll to them.
    connect(&app_.selection(), &SongSelection::changed, this, [this](bool fromTable) {
        if (!fromTable) applySelection(true);
    });
    // After a reset the rows are new, so the selection is applied again and scrolled to. After
    // per-song updates it is applied without scrolling, so the table does not jump.
    connect(&model_, &SongTableModel::rowsReplaced, this, [this] { applySelection(true); });
    connect(&model_, &SongTableModel::rowsUpdated, this, [this] { applySelection(false); });
    connect(&model_, &SongTableModel::headerDataChanged, this, &SongTableView::showSortIndicator);
    // Double click or Return replaces the selection with just this song and shows the inspector's
    // overview.
    connect(this, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        if (!index.isValid()) return;
        app_.state().setSelectedSongIDs({model_.idAt(index.row())});
        app_.state().setDetailTab(DetailTab::overview);
    });
    connect(&app_.thumbnails(), &ThumbnailCache::ready, this, &SongTableView::coverReady);

    applyMetrics();
    showSortIndicator();
    // Applied with scrolling, so a selection made before the table existed is visible when it
    // first appears.
    applySelection(true);
}

void SongTableView::applyMetrics() {
    // The headings' height follows the face the application style draws them in.
    horizontalHeader()->setFont(themed_.ui().font(10.5, kit::Weight::semibold));
    // A minimum of 1 keeps the header from refusing a small zoomed row height as the default.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(themed_.zi(SongCellDelegate::rowHeight));
    applyPlan();
    viewport()->update();
}

int SongTableView::heightForRows(int rows) const {
    // For example, a 24-pixel heading, 3 rows of 32 and no frame give 24 + 96 + 0 = 120.
    return horizontalHeader()->sizeHint().height() + rows * verticalHeader()->defaultSectionSize() + 2 * frameWidth();
}

void SongTableView::resizeEvent(QResizeEvent* event) {
    // The base class runs first, so width() already holds the new size when the plan is checked.
    QTableView::resizeEvent(event);
    applyPlan();
}

void SongTableView::applyPlan() {
    const double zoom = themed_.zoom();
    // plannedWidth_ starts at -1, so the first call always makes a plan. Later calls with the same
    // width and zoom do nothing.
    if (width() == plannedWidth_ && zoom == plannedZoom_) return;
    plannedWidth_ = width();
    plannedZoom_ = zoom;
    plan_ = ColumnPlan::make(width(), zoom);
    delegate_->setTitleShowsVersion(plan_.titleShowsVersion());
    QHeaderView* header = horizontalHeader();
    for (LibraryColumn column : kAllLibraryColumns) {
        const int section = SongColumns::index(column);
        setColumnHidden(section, !plan_.shows(column));
        // The title takes whatever width is left. Other shown columns get a fixed width. Hidden
        // columns keep the resize mode they had.
        if (column == LibraryColumn::title) {
            header->setSectionResizeMode(section, QHeaderView::Stretch);
        } else if (plan_.shows(column)) {
            header->setSectionResizeMode(section, QHeaderView::Fixed);
            // The plan's width plus padding is rounded to whole pixels. For example, 52.6 plus a
            // padding of 8 is 60.6, which becomes 61.
            header->resizeSection(section, int(std::lround(plan_.w(column) + ColumnPlan::cellPadding)));
        }
    }
}

void SongTableView::headingClicked(int section) {
    const LibraryColumn column = SongColumns::at(section);
    // A column that cannot sort leaves the order unchanged, and the model emits nothing in that
    // case. The header still moves its own arrow on a click, so showSortIndicator() runs every
    // time to put it back.
    if (SongColumns::sortable(column)) model_.setSortOrder(SortOrders::clicked(model_.sortOrder(), column));
    showSortIndicator();
}

void SongTableView::showSortIndicator() {
    const SortOrder& order = model_.sortOrder();
    QHeaderView* header = horizontalHeader();
    // The header's signals are blocked while its indicator is set from the model.
    const QSignalBlocker block(header);
    if (order.isEmpty())
        header->setSortIndicator(-1, Qt::AscendingOrder);
    else
        header->setSortIndicator(SongColumns::index(order.front().column),
                                 order.front().ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// ---- Selection -----------------------------------------------------------------------

void SongTableView::writeSelection() {
    // Rows leaving with a change of their song stay selected by id.
    if (applying_ || model_.updatingRows()) return;
    // Each row inside every selected range contributes its song id.
    QSet<QString> ids;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row) ids.insert(model_.idAt(row));
    SongSelection& selection = app_.selection();
    // Adding with Ctrl keeps the selected songs the filter hides.
    if (QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier))
        for (const QString& id : selection.ids())
            if (!model_.library().rowOf(id)) ids.insert(id);
    // setIds() runs while a TableWrite on the selection is held. The handler set up in the
    // constructor skips changes that are the table's own.
    const SongSelection::TableWrite write(selection);
    selection.setIds(ids);
}

void SongTableView::applySelection(bool scroll) {
    const QSet<QString>& ids = app_.selection().ids();
    std::vector<int> rows;
    const LibraryIndex& index = model_.library();
    // Below 256 ids, each id is looked up and the rows are then sorted. From 256 on, one pass over
    // all rows collects the matches already in order. For example, 10,000 ids in 50,000 rows cost
    // one scan rather than 10,000 lookups and a sort.
    if (ids.size() < 256) {
        for (const QString& id : ids)
            if (const auto row = index.rowOf(id)) rows.push_back(int(*row));
        std::sort(rows.begin(), rows.end());
    } else {
        QSet<RecordId> wanted;
        wanted.reserve(ids.size());
        for (const QString& id : ids) wanted.insert(RecordId(id));
        for (qsizetype row = 0; row < index.rowCount(); ++row)
            if (wanted.contains(index.row(row).id)) rows.push_back(int(row));
    }
    QItemSelection selection;
    const int lastColumn = model_.columnCount() - 1;
    // Runs of consecutive rows become single ranges across all columns. For example, rows 2, 3, 4
    // and 7 become the ranges 2 to 4 and 7 to 7.
    for (size_t i = 0; i < rows.size();) {
        size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
        selection.select(model_.index(rows[i], 0), model_.index(rows[j], lastColumn));
        i = j + 1;
    }
    // The selectionChanged this causes reaches writeSelection(), which returns early while
    // applying_ is set.
    applying_ = true;
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // The current index moves to the first selected row without changing the selection, so
    // keyboard movement starts from there.
    if (!rows.empty()) selectionModel()->setCurrentIndex(model_.index(rows.front(), 0), QItemSelectionModel::NoUpdate);
    applying_ = false;
    // Scrolling happens after the guard is cleared, and only when some id has a visible row.
    if (scroll && !rows.empty()) scrollTo(model_.index(rows.front(), 0), QAbstractItemView::EnsureVisible);
}

// ---- Mouse ---------------------------------------------------------------------------

void SongTableView::mousePressEvent(QMouseEvent* event) {
    // The context menu acts on the row under the pointer without selecting it.
    if (event->button() == Qt::RightButton) {
        // The press is accepted without passing it to the base class, so the selection stays as it
        // is. The context menu event follows.
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

QSet<QString> SongTableView::menuSongs(const QPoint& viewportPos) const {
    const int row = rowAt(viewportPos.y());
    // rowAt() returns -1 on empty space, and the empty set that results gives an empty menu.
    if (row < 0) return {};
    const QString id = model_.idAt(row);
    const QSet<QString>& selected = app_.selection().ids();
    // A clicked row inside the selection acts on the whole selection, hidden ids included. Any
    // other row acts on that song alone.
    return selected.contains(id) ? selected : QSet<QString>{id};
}

void SongTableView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = SongContextMenu::create(app_, menuSongs(event->pos()), this);
    // A menu with no items is deleted at once and not shown.
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    // The menu deletes itself when closed, since nothing else keeps it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    emit contextMenuOpened(menu);
}

void SongTableView::coverReady(const QString& key) {
    // Only visible rows are scanned. An empty table gives -1, which is clamped to 0.
    const int first = std::max(0, rowAt(0));
    int last = rowAt(viewport()->height() - 1);
    // When the viewport extends past the last row, rowAt() is -1 and the scan runs to the model's
    // last row.
    if (last < 0) last = model_.rowCount() - 1;
    const int px = delegate_->coverPixels();
    for (int row = first; row <= last && row < model_.rowCount(); ++row)
        if (ThumbnailCache::key(model_.row(row).artworkPath, px) == key)
            viewport()->update(visualRect(model_.index(row, SongColumns::index(LibraryColumn::title))));
}
