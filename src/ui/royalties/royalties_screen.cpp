/*
 * Builds the royalties section: a header with period and source pickers, a statements menu and an
 * add button, above a stacked widget that shows either an empty-state panel or a scrolling page of
 * tiles, charts and the ledger table. The constructor hands the filter to a RoyaltiesKeptTally,
 * which may be shared between screens. Picker changes, the window's search and resizes come back
 * through refilter and fitWidth. Every change of the ledger's rows that the kept tally runs passes
 * through followChange, which keeps or drops the selection by store slot around it and asks the
 * coalescer to redraw the figures once. Deleting goes through the store as one edit, and editing
 * goes through the inspector's royalty line sheet.
 */
#include "ui/royalties/royalties_screen.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "app/core/app_context.h"
#include "app/core/app_state.h"
#include "app/core/catalog_actions.h"
#include "app/core/services.h"
#include "app/core/toast_board.h"
#include "model/fmt.h"
#include "store/catalog_store.h"
#include "store/prefs.h"
#include "store/store_edit.h"
#include "ui/kit/buttons.h"
#include "ui/kit/display_views.h"
#include "ui/kit/fitting_text_delegate.h"
#include "ui/kit/panels.h"
#include "ui/kit/screen_header.h"
#include "ui/royalties/ledger_columns.h"
#include "ui/royalties/royalties_charts.h"
#include "ui/royalties/royalties_ledger_model.h"

namespace {

// A glass panel (corner radius 16, no glow) with a column for its content, padded 14 at
// the zoom (see applyMetrics).
GlassPanel* glassColumn(std::vector<QBoxLayout*>& boxes) {
    auto* panel = new GlassPanel(nullptr, 16, false);
    auto* box = new QVBoxLayout(panel);
    box->setSpacing(8);
    // The box is recorded so applyMetrics can reset its margins and spacing at each zoom; the
    // spacing of 8 here holds only until then.
    boxes.push_back(box);
    return panel;
}

// Depends on glassColumn having just pushed this panel's box, so boxes.back() is the panel's own
// column.
GlassPanel* titledPanel(const QString& title, QWidget* content, std::vector<QBoxLayout*>& boxes) {
    GlassPanel* panel = glassColumn(boxes);
    boxes.back()->addWidget(new PanelTitle(title));
    boxes.back()->addWidget(content);
    return panel;
}

QComboBox* picker(const QStringList& items) {
    auto* combo = new QComboBox;
    combo->addItems(items);
    return combo;
}

}  // namespace

RoyaltiesScreen::RoyaltiesScreen(AppContext& app, QWidget* parent, std::shared_ptr<RoyaltiesKeptTally> kept)
    : QWidget(parent),
      app_(app),
      kept_(kept ? std::move(kept) : std::make_shared<RoyaltiesKeptTally>(app)),
      period_(picker(RoyaltyAnalysis::periods())),
      source_(picker(RoyaltyAnalysis::sourceChoices())),
      statements_(NeonButton::make(QStringLiteral("Statements"), false, QStringLiteral("doc.text.magnifyingglass"))),
      statementsMenu_(new QMenu(this)),
      add_(NeonButton::make(QStringLiteral("Add Income"), true, QStringLiteral("plus"))),
      title_(new SectionTitle(QStringLiteral("Royalties"))),
      empty_(new EmptyState(
          QStringLiteral("chart.bar.xaxis"), QStringLiteral("No income recorded yet"),
          QStringLiteral("Import a royalty statement CSV from your distributor, PRO, The MLC or SoundExchange, or add "
                         "income lines by hand."),
          nullptr,
          {{QStringLiteral("Import Statement CSV…"), [&app] { app.actions().importRoyaltiesCSV(); }},
           {QStringLiteral("Add Income"), [this] { addEntry(); }},
           {QStringLiteral("Load Sample Data"), [&app] { app.actions().loadSampleData(); }}})),
      content_(new QStackedWidget),
      refresh_([this] { showFigures(); }),
      themed_(this, [this] { fitWidth(); }) {
    // Before the ledger is built on its rows.
    kept_->show(this, wantedFilter(),
                [this](RoyaltiesKeptTally::Selection selection, const std::function<void()>& change) {
                    // Each change of the ledger's rows that the kept tally runs comes back through
                    // here, so the screen can save and restore the selection around it.
                    followChange(selection, change);
                });

    statementsMenu_->addAction(QStringLiteral("Import Statement CSV…"), this,
                               [this] { app_.actions().importRoyaltiesCSV(); });
    statementsMenu_->addAction(QStringLiteral("Export Ledger CSV…"), this,
                               [this] { app_.actions().exportRoyaltiesCSV(); });
    // The menu pops up at the button's bottom-left corner, mapped to global coordinates, so it
    // drops just below the button.
    connect(statements_, &QAbstractButton::clicked, this,
            [this] { statementsMenu_->popup(statements_->mapToGlobal(QPoint(0, statements_->height()))); });
    connect(add_, &QAbstractButton::clicked, this, [this] { addEntry(); });

    auto* header = new ScreenHeader(title_);
    for (QWidget* control : std::initializer_list<QWidget*>{period_, source_, statements_, add_})
        header->addControl(control);

    emptyPanel_ = new GlassPanel(nullptr, 20, false);
    (new QVBoxLayout(emptyPanel_))->addWidget(empty_);
    // Built before placeForWidth and applyMetrics run, because both dereference charts_,
    // sourcePanel_, table_ and count_.
    page_ = buildPage();
    // showFigures switches between these two widgets by pointer, so the order they are added in
    // does not matter.
    content_->addWidget(emptyPanel_);
    content_->addWidget(page_);

    auto* column = new QVBoxLayout(this);
    column->addWidget(header);
    column->addWidget(content_, 1);

    // Only the period and source are stored in filter_; wantedFilter reads the search and the
    // currency afresh each time.
    connect(period_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        filter_.period = text;
        refilter();
    });
    connect(source_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        filter_.source = text;
        refilter();
    });
    connect(&app_.state(), &AppState::searchChanged, this, [this] { refilter(); });

    // Starts in the wide layout; the first resizeEvent calls fitWidth, which switches to narrow
    // when the window is below the threshold.
    placeForWidth(false);
    showFigures();
}

// Pairs with the show() in the constructor, so the kept tally stops calling back into this screen.
RoyaltiesScreen::~RoyaltiesScreen() { kept_->hide(this); }

void RoyaltiesScreen::placeForWidth(bool narrow) {
    // Set before applyMetrics, which reads narrow_ to choose between a fixed and a free width for
    // the source panel.
    narrow_ = narrow;
    // Charts: side by side, or the source chart under the monthly one at full width.
    charts_->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    applyMetrics();
}

void RoyaltiesScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitWidth();
}

void RoyaltiesScreen::fitWidth() {
    if (!charts_) return;  // still being built
    // Below this width the source chart beside the monthly one is cut short.
    const bool narrow = width() < themed_.zi(1100);
    // For example, where zi(1100) is 1100, a width of 1099 is narrow. Only a change of state moves
    // the charts; otherwise the metrics are still reapplied, because the themed_ callback also
    // arrives here on a zoom change.
    if (narrow != narrow_)
        placeForWidth(narrow);
    else
        applyMetrics();
}

// Returns the scroll area rather than the inner page, so page_ and the stack hold the scroll area.
QWidget* RoyaltiesScreen::buildPage() {
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(12);

    // The tiles' order is the order showFigures fills them in: total, monthly average, top source,
    // top song.
    const std::array<std::pair<const char*, const char*>, 4> specs{{{"Total earned", "dollarsign.circle"},
                                                                    {"Monthly average", "calendar"},
                                                                    {"Top source", "crown"},
                                                                    {"Top song", "music.note"}}};
    for (size_t i = 0; i < specs.size(); ++i) {
        tiles_[i] =
            new StatTile(QString::fromUtf8(specs[i].first), {}, nullptr, {}, QString::fromUtf8(specs[i].second));
    }
    box->addWidget(new TileRow(QList<StatTile*>(tiles_.begin(), tiles_.end())));

    monthly_ = new MonthlySourceChart;
    bySource_ = new RankingChart(RankingChart::Fill::accentGradient, 3);
    topSongs_ = new RankingChart(RankingChart::Fill::accent2ToAccent, 4);
    // Once this is set, fitWidth stops returning early.
    charts_ = new QHBoxLayout;
    charts_->setSpacing(12);
    // Stretch 1 gives the monthly chart the width left over, while the source panel (stretch 0)
    // keeps the width applyMetrics gives it.
    charts_->addWidget(titledPanel(QStringLiteral("Monthly earnings by source"), monthly_, panelBoxes_), 1,
                       Qt::AlignTop);
    sourcePanel_ = titledPanel(QStringLiteral("By source"), bySource_, panelBoxes_);
    charts_->addWidget(sourcePanel_, 0, Qt::AlignTop);
    box->addLayout(charts_);
    box->addWidget(titledPanel(QStringLiteral("Top earning songs"), topSongs_, panelBoxes_));
    box->addWidget(buildLedger());
    box->addStretch(1);

    // widgetResizable keeps the page as wide as the viewport, so only vertical scrolling appears;
    // backgrounds are switched off so the glass panels show through.
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(page);
    page->setAutoFillBackground(false);  // after setWidget(), which switches it on
    return scroll;
}

QWidget* RoyaltiesScreen::buildLedger() {
    // The model belongs to the kept tally, not to this screen, and it holds its rows from earlier
    // visits.
    model_ = &kept_->ledger();
    table_ = new LedgerTable;
    // The rows' height before the rows: the ledger kept between visits has its rows already,
    // and set afterwards every row would be resized one by one.
    table_->verticalHeader()->setDefaultSectionSize(themed_.zi(26));
    table_->setModel(model_);
    table_->setItemDelegateForColumn(RoyaltyLedgerModel::amount, new FittingTextDelegate(table_));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setShowGrid(false);
    table_->setWordWrap(false);
    table_->setFrameShape(QFrame::NoFrame);
    table_->setSortingEnabled(true);
    // Sets the header's indicator and asks the model to sort by latest period end first, which is
    // the order a ledger starts in.
    table_->sortByColumn(RoyaltyLedgerModel::periodEnd, Qt::DescendingOrder);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->viewport()->setAutoFillBackground(false);
    table_->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* remove = new QAction(table_);
    remove->setShortcuts({QKeySequence::Delete, QKeySequence(Qt::Key_Backspace)});
    // Limited to the table and its children, so Delete or Backspace typed in a field elsewhere
    // never deletes lines.
    remove->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(remove, &QAction::triggered, this, [this] { deleteSelection(); });
    table_->addAction(remove);
    connect(table_, &QTableView::activated, this, [this](const QModelIndex& index) {
        // Activation of a valid row opens the editor on a copy of that row's line.
        if (index.isValid()) edit(model_->line(index.row()));
    });
    connect(table_, &QWidget::customContextMenuRequested, this, &RoyaltiesScreen::showMenuAt);
    // The selection model exists only after setModel, so this connection has to follow it.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { followSelection(); });

    count_ = new QLabel;
    delete_ = NeonButton::make(QStringLiteral("Delete"), false, QStringLiteral("trash"));
    // Hidden, it keeps its room: the heading's height stays, so a row selected by a click
    // does not move the table down under the pointer as the button appears.
    QSizePolicy keepsRoom = delete_->sizePolicy();
    keepsRoom.setRetainSizeWhenHidden(true);
    delete_->setSizePolicy(keepsRoom);
    delete_->hide();
    connect(delete_, &QAbstractButton::clicked, this, [this] { deleteSelection(); });
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(new PanelTitle(QStringLiteral("Ledger")));
    heading->addWidget(count_);
    heading->addStretch(1);
    heading->addWidget(delete_);

    // The ledger's panel is built from glassColumn directly because its title is a row holding the
    // count and the Delete button, not a single PanelTitle.
    GlassPanel* panel = glassColumn(panelBoxes_);
    panelBoxes_.back()->addLayout(heading);
    panelBoxes_.back()->addWidget(table_);
    return panel;
}

void RoyaltiesScreen::applyMetrics() {
    // layout() is the QVBoxLayout made on this widget in the constructor, so the cast holds.
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->setContentsMargins(themed_.ui().pad(18, 14, 18, 10));
    column->setSpacing(themed_.zi(12));
    // The pickers give way before they overlap in a narrow window at a large zoom.
    period_->setMaximumWidth(themed_.zi(175));
    period_->setMinimumWidth(themed_.zi(80));
    source_->setMaximumWidth(themed_.zi(170));
    source_->setMinimumWidth(themed_.zi(90));
    // When narrow, the source panel sits under the monthly chart and is freed to take the full
    // width; when wide, it is fixed at 330 scaled by zoom.
    if (narrow_) {
        sourcePanel_->setMinimumWidth(0);
        sourcePanel_->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        sourcePanel_->setFixedWidth(themed_.zi(330));
    }
    for (QBoxLayout* box : panelBoxes_) {
        box->setContentsMargins(themed_.ui().pad(14));
        box->setSpacing(themed_.zi(8));
    }
    static_cast<QBoxLayout*>(emptyPanel_->layout())->setContentsMargins(0, 0, 0, 0);
    // A fixed height means the table scrolls its own rows, so the page's height does not grow with
    // the number of lines.
    table_->setFixedHeight(themed_.zi(320));
    // Repeated here so the row height follows later zoom changes, not only the one at build time.
    table_->verticalHeader()->setDefaultSectionSize(themed_.zi(26));
    count_->setFont(themed_.ui().font(11));
    kit::setTextColor(count_, themed_.theme().text2);
    // Reapplied at each metrics pass because the design heights depend on the zoom as well as on
    // the song count.
    topSongs_->setDesignHeight(topSongsHeight(size_t(figures().songCount)));
    bySource_->setDesignHeight(240);
}

RoyaltyFilter RoyaltiesScreen::wantedFilter() const {
    RoyaltyFilter filter = filter_;
    filter.search = app_.state().search();
    filter.currency = Prefs::currency();
    return filter;
}

void RoyaltiesScreen::refilter() {
    // The selection is saved as store slots because row numbers change once the filter does.
    const std::vector<RecordSlot> selected = selectedSlots();
    kept_->refilter(wantedFilter());
    reselect(selected);  // rows that left view leave the selection
    // Called directly, unlike followChange, so the tiles match the new filter immediately.
    showFigures();
}

void RoyaltiesScreen::followChange(RoyaltiesKeptTally::Selection selection, const std::function<void()>& change) {
    using Selection = RoyaltiesKeptTally::Selection;
    // With reselected, the slots are saved and restored. With followed, nothing is touched and the
    // selection rides on the model's row signals. Any other value passes an empty list, so
    // reselect clears the selection.
    const std::vector<RecordSlot> selected =
        selection == Selection::reselected ? selectedSlots() : std::vector<RecordSlot>();
    change();
    if (selection != Selection::followed) reselect(selected);
    // Coalesced: several changes in one turn redraw the tiles and charts once.
    refresh_.request();
}

void RoyaltiesScreen::showFigures() {
    const QString& currency = filter().currency;
    title_->setSubtitle(QStringLiteral("Statements and income from every source, in ") + currency);
    // The empty state depends on whether the store holds any royalty line at all. A filter that
    // hides every line still shows the page, with zero figures.
    QWidget* shown = app_.store().royalties().empty() ? emptyPanel_ : page_;
    if (content_->currentWidget() != shown) content_->setCurrentWidget(shown);

    tiles_[0]->setValue(Fmt::money(figures().total, currency));
    tiles_[0]->setDetail(filter().period);
    tiles_[1]->setValue(Fmt::money(figures().monthlyAverage, currency));
    tiles_[1]->setDetail(Fmt::count(figures().monthsWithIncome, QStringLiteral("month"), QStringLiteral("months")) +
                         QStringLiteral(" with income"));
    // An empty ranking shows an em dash with no detail; otherwise the ranking's front entry is
    // used, since the rankings are largest first.
    const auto top = [&](StatTile* tile, const std::vector<NamedAmount>& ranking) {
        tile->setValue(ranking.empty() ? QStringLiteral("—") : ranking.front().name);
        tile->setDetail(ranking.empty() ? QString() : Fmt::money(ranking.front().amount, currency));
    };
    top(tiles_[2], figures().sources);
    top(tiles_[3], figures().songs);

    monthly_->setSeries(figures().monthly, currency);
    bySource_->setBars(figures().sources, currency);
    topSongs_->setBars(figures().songs, currency, RoyaltyFigures::topSongs);
    // Repeated here because the song count changes with the filter, not only with the zoom.
    topSongs_->setDesignHeight(topSongsHeight(size_t(figures().songCount)));
    count_->setText(Fmt::count(model_->rowCount(), QStringLiteral("line"), QStringLiteral("lines")));
    // Rows may have left view, so the Delete button's count is refreshed.
    followSelection();
}

QStringList RoyaltiesScreen::selectedIds() const {
    QStringList ids;
    if (!table_->selectionModel()) return ids;
    // selectedRows does not return rows in row order, so they are sorted. For example, rows 7 and
    // 2 selected give the ids of row 2 first, then row 7.
    QModelIndexList rows = table_->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& row : rows) ids.append(model_->lineId(row.row()));
    return ids;
}

// Slots rather than rows, so they can be matched again after a re-sort or refilter. No ordering is
// needed, because reselect sorts the rows.
std::vector<RecordSlot> RoyaltiesScreen::selectedSlots() const {
    std::vector<RecordSlot> lineSlots;
    if (!table_->selectionModel()) return lineSlots;
    for (const QModelIndex& row : table_->selectionModel()->selectedRows())
        lineSlots.push_back(kept_->tally().slotOf(model_->keyAt(row.row())));
    return lineSlots;
}

void RoyaltiesScreen::reselect(const std::vector<RecordSlot>& lineSlots) {
    std::vector<int> rows;
    // Each slot becomes a tally key only if the tally still holds the line, and a row only if the
    // line is in view; any other line drops out.
    for (const RecordSlot slot : lineSlots)
        if (const auto key = kept_->tally().keyOf(slot))
            if (const auto row = model_->rowOf(*key)) rows.push_back(*row);
    std::sort(rows.begin(), rows.end());
    QItemSelection selection;
    const int last = RoyaltyLedgerModel::columnTotal - 1;
    // Consecutive rows are merged into ranges across every column. For example, rows 3, 4, 5 and 9
    // become two ranges, 3–5 and 9–9, instead of four.
    for (size_t first = 0, end = 0; first < rows.size(); first = end) {
        for (end = first + 1; end < rows.size() && rows[end] == rows[end - 1] + 1;) ++end;
        selection.select(model_->index(rows[first], 0), model_->index(rows[end - 1], last));
    }
    // With nothing to select and nothing selected, there is nothing to change.
    if (selection.isEmpty() && !table_->selectionModel()->hasSelection()) return;
    table_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void RoyaltiesScreen::select(const QStringList& ids) {
    QItemSelectionModel* selection = table_->selectionModel();
    if (ids.isEmpty()) {
        if (selection->hasSelection()) selection->clearSelection();
        return;
    }
    const QSet<QString> wanted(ids.begin(), ids.end());
    QItemSelection rows;
    const int last = RoyaltyLedgerModel::columnTotal - 1;
    int runStart = -1;
    // The loop runs one step past the last row, where in is false, to close a run that reaches the
    // end. For example, with 5 rows and rows 3–4 wanted, the run 3–4 closes at row 5.
    for (int row = 0; row <= model_->rowCount(); ++row) {
        const bool in = row < model_->rowCount() && wanted.contains(model_->lineId(row));
        if (in && runStart < 0) runStart = row;
        if (!in && runStart >= 0) {
            rows.select(model_->index(runStart, 0), model_->index(row - 1, last));
            runStart = -1;
        }
    }
    selection->select(rows, QItemSelectionModel::ClearAndSelect);
}

void RoyaltiesScreen::followSelection() {
    // When n is 0 the button hides but keeps its room (see buildLedger).
    const qsizetype n = table_->selectionModel()->selectedRows().size();
    delete_->setText(QStringLiteral("Delete ") + QString::number(n));
    delete_->setVisible(n > 0);
}

void RoyaltiesScreen::addEntry() {
    const Date now = app_.services().now();
    RoyaltyEntry line;
    line.currency = Prefs::currency();
    // The line takes the primary song if there is one, otherwise no song.
    line.songId = app_.state().primarySongID().value_or(QString());
    line.periodEnd = now;
    const QDateTime monthBefore = now.toQDateTime().addMonths(-1);
    // The period runs from one month before now to now, and starts at now when that earlier date
    // is invalid.
    line.periodStart = monthBefore.isValid() ? Date::fromQDateTime(monthBefore) : now;
    edit(line);
}

void RoyaltiesScreen::edit(const RoyaltyEntry& line) {
    const auto& make = app_.recordSheets().royaltyLine;
    // Without an editor factory, nothing opens.
    if (!make) return;
    // Any editor already open is closed first. editor_ is a QPointer, so it reads null once its
    // dialog is deleted.
    if (editor_) editor_->close();
    editor_ = make(app_, line, this);
    if (editor_) editor_->open();
}

void RoyaltiesScreen::deleteSelection() {
    const QStringList ids = selectedIds();
    if (ids.isEmpty()) return;
    Alert alert;
    // For example, 1 selected row gives "Delete 1 income line?" and 3 give "Delete 3 income
    // lines?".
    alert.message = QStringLiteral("Delete ") + QString::number(ids.size()) + QStringLiteral(" income line") +
                    (ids.size() == 1 ? QString() : QStringLiteral("s")) + QLatin1Char('?');
    alert.acceptText = QStringLiteral("Delete");
    alert.destructive = true;
    if (!app_.services().confirm(alert)) return;

    // Copies first: the removal changes the list.
    const QSet<QString> wanted(ids.begin(), ids.end());
    std::vector<RoyaltyEntry> doomed;
    for (const RoyaltyEntry& line : app_.store().royalties())
        if (wanted.contains(line.id)) doomed.push_back(line);
    // Cleared before the store changes, so the ledger follows the removal with none of the removed
    // rows selected.
    table_->selectionModel()->clearSelection();
    // One operation: one notice for the ledger to follow, and a failed write removes none.
    try {
        app_.store().edit([&](StoreEdit& edit) {
            for (const RoyaltyEntry& line : doomed) edit.remove(line);
        });
    } catch (const std::exception& error) {
        // A failed write is reported as a toast rather than thrown to the caller; the selection
        // stays cleared.
        app_.toasts().report(error);
    }
}

QMenu* RoyaltiesScreen::contextMenu(const QStringList& ids, QWidget* parent) {
    auto* menu = new QMenu(parent);
    if (ids.size() == 1) {
        const auto& lines = app_.store().royalties();
        // Only a single id gets Edit and Open Song. The line is copied into the action, so the
        // action does not point into the store's list, which later edits change.
        const auto it = std::find_if(lines.begin(), lines.end(), [&](const RoyaltyEntry& l) { return l.id == ids[0]; });
        if (it != lines.end()) {
            const RoyaltyEntry line = *it;
            menu->addAction(QStringLiteral("Edit…"), this, [this, line] { edit(line); });
            if (!line.songId.isEmpty())
                menu->addAction(QStringLiteral("Open Song"), this,
                                [this, songId = line.songId] { app_.state().reveal(songId, DetailTab::royalties); });
        }
    }
    if (!ids.isEmpty())
        menu->addAction(QStringLiteral("Delete…"), this, [this, ids] {
            // deleteSelection works from the table's selection, so the menu's ids are selected
            // first.
            select(ids);
            deleteSelection();
        });
    return menu;
}

void RoyaltiesScreen::showMenuAt(const QPoint& pos) {
    // The position is in viewport coordinates, as indexAt expects; a click below the last row
    // shows no menu.
    const QModelIndex at = table_->indexAt(pos);
    if (!at.isValid()) return;
    QStringList ids = selectedIds();
    const QString clicked = model_->lineId(at.row());
    // A click inside the selection acts on the whole selection; a click outside it acts on the
    // clicked row alone, without changing the selection until Delete is chosen.
    if (!ids.contains(clicked)) ids = QStringList{clicked};
    QMenu* menu = contextMenu(ids, this);
    // The menu deletes itself once closed, so each right-click does not leave a menu behind.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(table_->viewport()->mapToGlobal(pos));
}

bool RoyaltiesScreen::showsEmptyState() const { return content_->currentWidget() == emptyPanel_; }

namespace RoyaltiesUI {

void install(AppContext& app) {
    app.screens().set(AppSection::royalties,
                      // The tally and ledger, kept from the first time the section shows.
                      [kept = std::shared_ptr<RoyaltiesKeptTally>()](AppContext& context, QWidget* parent) mutable {
                          // The kept tally is made on the first call and captured by the mutable
                          // lambda, so each later screen for the section gets the same tally and
                          // ledger, with their figures and rows already in place.
                          if (!kept) kept = std::make_shared<RoyaltiesKeptTally>(context);
                          return new RoyaltiesScreen(context, parent, kept);
                      });
}

}  // namespace RoyaltiesUI
