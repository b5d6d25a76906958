#include "ui/rights/rights_screen.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "app/core/app_context.h"
#include "app/core/app_state.h"
#include "app/core/catalog_actions.h"
#include "app/core/job_runner.h"
#include "store/catalog_store.h"
#include "ui/kit/display_views.h"
#include "ui/kit/menu_text.h"
#include "ui/kit/panels.h"
#include "ui/kit/screen_glass.h"
#include "ui/kit/screen_header.h"
#include "ui/kit/screen_page.h"
#include "ui/kit/screen_table.h"
#include "ui/kit/segmented_picker.h"
#include "ui/rights/rights_tables.h"

namespace {

QString fraction(int count, int of) { return QString::number(count) + u'/' + QString::number(of); }

// Column widths in points at zoom 1, scaled with the text; the stretching column takes the rest.
void setWidths(QTableView* table, const kit::Themed& themed, const std::vector<int>& widths, int stretch) {
    QHeaderView* header = table->horizontalHeader();
    for (size_t c = 0; c < widths.size(); ++c) {
        header->setSectionResizeMode(int(c), int(c) == stretch ? QHeaderView::Stretch : QHeaderView::Interactive);
        header->resizeSection(int(c), themed.zi(widths[c]));
    }
}

}  // namespace

RightsScreen::RightsScreen(AppContext& app, QWidget* parent, Options options, std::shared_ptr<RightsKeptRows> kept)
    : QWidget(parent),
      app_(app),
      kept_(kept ? std::move(kept) : std::make_shared<RightsKeptRows>(app, options)),
      model_(kept_->model()),
      songs_(new RightsSongsModel(model_, app.store(), app.ui(), this)),
      writers_(new RightsWritersModel(writerGroups_, app.ui(), this)),
      modes_(new SegmentedPicker({QStringLiteral("Songs"), QStringLiteral("Writers")})),
      problems_(new QCheckBox(QStringLiteral("Show only songs that need attention"))),
      songsTable_(new QTableView),
      writersTable_(new QTableView),
      writersStack_(new QStackedWidget),
      noWriters_(new EmptyState(QStringLiteral("person.crop.circle.badge.plus"), QStringLiteral("No writers yet"),
                                QStringLiteral("Writers appear here once you credit them on songs."))),
      content_(new QStackedWidget),
      figures_([this] { refreshFigures(); }),
      themed_(this, [this] { applyMetrics(); }) {
    // Header: title and the Songs/Writers choice.
    auto* header = new ScreenHeader(
        new SectionTitle(QStringLiteral("Rights & Splits"), nullptr,
                         QStringLiteral("Ownership, PRO registration and copyright status across the catalog")));
    modes_->setAccessibleName(QStringLiteral("Songs or writers"));
    header->addControl(modes_);
    connect(modes_, &SegmentedPicker::chosen, this, &RightsScreen::setMode);

    // Counters.
    tiles_ = {new StatTile(QStringLiteral("Splits at 100%"), {}, nullptr, QStringLiteral("Songs ready to register"),
                           QStringLiteral("checkmark.seal")),
              new StatTile(QStringLiteral("ISWC assigned"), {}, nullptr, QStringLiteral("Valid work codes"),
                           QStringLiteral("number")),
              new StatTile(QStringLiteral("Copyright registered"), {}, nullptr, QStringLiteral("With SR or PA numbers"),
                           QStringLiteral("c.circle")),
              new StatTile(QStringLiteral("Open clearances"), {}, nullptr, {}, QStringLiteral("scissors"))};

    // Songs page: the switch, then the table.
    ScreenTable::setUp(songsTable_);
    // The row height before the rows: set over kept rows, it is a step per row.
    rowHeights();
    songsTable_->setModel(songs_);
    songsTable_->setItemDelegate(new ScreenCellDelegate(app.ui(), songsTable_));
    songsTable_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    songsTable_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(songsTable_, &QWidget::customContextMenuRequested, this, &RightsScreen::showMenu);
    connect(songsTable_, &QAbstractItemView::activated, this,
            [this](const QModelIndex& index) { openSong(songs_->songIdAt(index.row()), DetailTab::credits); });
    connect(problems_, &QCheckBox::toggled, this, &RightsScreen::setProblemsOnly);
    songsPage_ = new QWidget;
    auto* songsColumn = new QVBoxLayout(songsPage_);
    songsColumn->setContentsMargins(0, 0, 0, 0);
    auto* switchRow = new QHBoxLayout;
    switchRow->addWidget(problems_);
    switchRow->addStretch(1);
    songsColumn->addLayout(switchRow);
    songsColumn->addWidget(ScreenGlass::around(songsTable_, 16), 1);

    // Writers page: the table, or its empty state, on one glass panel.
    ScreenTable::setUp(writersTable_);
    writersTable_->setModel(writers_);
    writersTable_->setItemDelegate(new ScreenCellDelegate(app.ui(), writersTable_));
    writersTable_->setSelectionMode(QAbstractItemView::NoSelection);
    writersTable_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    writersTable_->horizontalHeader()->setSectionResizeMode(RightsWritersModel::songs, QHeaderView::Fixed);
    writersTable_->horizontalHeader()->setSectionResizeMode(RightsWritersModel::share, QHeaderView::Fixed);
    writersStack_->addWidget(writersTable_);
    writersStack_->addWidget(noWriters_);
    writersPanel_ = ScreenGlass::around(writersStack_, 16);

    emptyPanel_ = ScreenGlass::around(
        new EmptyState(
            QStringLiteral("person.2.badge.gearshape"), QStringLiteral("Nothing to show yet"),
            QStringLiteral("Add songs and their writers to track splits, PROs and copyright registrations.")),
        20);
    content_->addWidget(emptyPanel_);
    content_->addWidget(songsPage_);
    content_->addWidget(writersPanel_);

    // At a large zoom in a small window the page scrolls rather than squeeze the table.
    auto* page = new ScreenPage;
    page->addPart(header);
    page->addPart(new TileRow(tiles_));
    page->setContent(content_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);

    CatalogStore& store = app_.store();
    connect(&store, &CatalogStore::changed, this, &RightsScreen::followStore);
    connect(&app_.state(), &AppState::searchChanged, this, &RightsScreen::followSearch);
    // Kept rows come back as a new screen starts: every song, under the window's search.
    keepingSelection([&] {
        model_.setProblemsOnly(false);
        model_.setSearch(store, app_.state().search());
    });
    kept_->show({songs_, [this](const std::function<void()>& change) { keepingSelection(change); },
                 [this] { figures_.request(); }});
    refreshFigures();
    applyMetrics();
}

RightsScreen::~RightsScreen() {
    kept_->hide(songs_);
    // The tables go with the widget, after the members: they let go of their models now,
    // while the rows those read (which may go with kept_) are still there.
    for (QTableView* table : {songsTable_, writersTable_}) table->setModel(nullptr);
}

void RightsScreen::applyMetrics() {
    // Never narrower than its words need (Writers, at a large zoom).
    modes_->setFixedWidth(std::max(themed_.zi(200), modes_->minimumSizeHint().width()));
    problems_->setFont(themed_.ui().font(12.5));
    rowHeights();
    for (QTableView* table : {songsTable_, writersTable_}) {
        table->horizontalHeader()->setFont(themed_.ui().font(10.5, kit::Weight::semibold));
        // Room for the column titles, two rows and the bar that scrolls wide columns, at least.
        table->setMinimumHeight(table->horizontalHeader()->sizeHint().height() +
                                2 * table->verticalHeader()->defaultSectionSize() +
                                table->horizontalScrollBar()->sizeHint().height() + 2 * table->frameWidth());
    }
    // Widths follow the zoom only when it changes, so a theme change keeps the user's own widths.
    if (widthsScale_ != themed_.zi(100)) {
        widthsScale_ = themed_.zi(100);
        setWidths(songsTable_, themed_, {200, 260, 70, 100, 120, 110, 70}, RightsSongsModel::writers);
        writersTable_->horizontalHeader()->resizeSection(RightsWritersModel::songs, themed_.zi(50));
        writersTable_->horizontalHeader()->resizeSection(RightsWritersModel::share, themed_.zi(100));
    }
}

void RightsScreen::rowHeights() {
    // Only when the zoom changed it: each call resizes every row the table holds.
    for (const auto& [table, height] : {std::pair{songsTable_, 42}, std::pair{writersTable_, 32}})
        if (table->verticalHeader()->defaultSectionSize() != themed_.zi(height))
            table->verticalHeader()->setDefaultSectionSize(themed_.zi(height));
}

void RightsScreen::setMode(int mode) {
    mode_ = mode == 1 ? 1 : 0;
    modes_->setCurrent(mode_);
    if (mode_ == 1 && !writersGrouped_) {
        // Grouped the first time the writers show, then kept by the notices.
        writersGrouped_ = true;
        writerGroups_.setSearch(model_.query());
        loadWriters();
    }
    refreshFigures();
}

void RightsScreen::setProblemsOnly(bool on) {
    if (problems_->isChecked() != on) problems_->setChecked(on);  // comes back here through toggled
    if (model_.problemsOnly() == on) return;
    keepingSelection([&] { model_.setProblemsOnly(on); });
}

void RightsScreen::followStore(const StoreChange& change) {
    // At once, before anything reads the lines again (the rows follow in RightsKeptRows,
    // which heard the notice first).
    if (writersGrouped_) writersRead_.follow(change, [this](const StoreChange& c) { followWriters(c); });
    figures_.request();
}

void RightsScreen::followWriters(const StoreChange& change) {
    if (model_.wantsRebuild(change))
        loadWriters();
    else
        writerGroups_.apply(app_.store(), change, *writers_);
}

void RightsScreen::loadWriters() {
    writersRead_.start(
        app_, this, QStringLiteral("rights.writers"), kept_->options().readInBackgroundFrom,
        [](const CatalogReader& catalog) { return RightsWriters::group(catalog); },
        [this](std::shared_ptr<RightsWriters::Groups> groups) {
            writers_->reset([&] { writerGroups_.adopt(std::move(groups)); });
            if (writersRead_.reading) writersRead_.caughtUp([this](const StoreChange& c) { followWriters(c); });
            figures_.request();
        });
}

void RightsScreen::followSearch() {
    const QString search = app_.state().search();
    keepingSelection([&] { model_.setSearch(app_.store(), search); });
    if (writersGrouped_) writers_->reset([&] { writerGroups_.setSearch(model_.query()); });
    figures_.request();
}

void RightsScreen::keepingSelection(const std::function<void()>& change) {
    // Read while the rows are still those the selection names.
    const QStringList selected = selectedSongIds();
    songs_->reset(change);
    if (selected.isEmpty()) return;
    QItemSelection selection;
    for (const QString& id : selected)
        if (const int row = songs_->rowOf(id); row >= 0)
            selection.select(songs_->index(row, 0), songs_->index(row, RightsSongsModel::columns - 1));
    songsTable_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void RightsScreen::refreshFigures() {
    const RightsCounts& counts = model_.counts();
    // Until the rows are in, the figures are not known: a dash, not a count of nothing.
    const bool reading = kept_->reading();
    const auto shown = [reading](const QString& value) { return reading ? QStringLiteral("—") : value; };
    tiles_[0]->setValue(shown(fraction(counts.balanced, counts.songs)));
    tiles_[1]->setValue(shown(fraction(counts.validIswc, counts.songs)));
    tiles_[2]->setValue(shown(QString::number(counts.registered)));
    tiles_[3]->setValue(shown(QString::number(counts.openClearances)));
    tiles_[3]->setDetail(reading                      ? QString()
                         : counts.openClearances == 0 ? QStringLiteral("All samples cleared")
                                                      : QStringLiteral("Samples need clearing"));
    refreshContent();
}

void RightsScreen::refreshContent() {
    QWidget* page = app_.store().songs().empty() ? emptyPanel_ : mode_ == 0 ? songsPage_ : writersPanel_;
    if (content_->currentWidget() != page) content_->setCurrentWidget(page);
    // "No writers yet" only once the writers are grouped: while they are, the table waits.
    const bool none = writers_->rowCount() == 0 && !writersRead_.reading;
    QWidget* writers = none ? static_cast<QWidget*>(noWriters_) : writersTable_;
    if (writersStack_->currentWidget() != writers) writersStack_->setCurrentWidget(writers);
}

QString RightsScreen::showing() const {
    if (content_->currentWidget() == emptyPanel_) return QStringLiteral("empty");
    if (content_->currentWidget() == songsPage_) return QStringLiteral("songs");
    return writersStack_->currentWidget() == noWriters_ ? QStringLiteral("noWriters") : QStringLiteral("writers");
}

QStringList RightsScreen::selectedSongIds() const {
    QStringList ids;
    for (const QModelIndex& index : songsTable_->selectionModel()->selectedRows())
        ids.append(songs_->songIdAt(index.row()));
    return ids;
}

void RightsScreen::openSong(const QString& songId, DetailTab tab) {
    if (songId.isEmpty()) return;
    app_.state().reveal(songId, tab);
}

void RightsScreen::showMenu(const QPoint& pos) {
    const QModelIndex index = songsTable_->indexAt(pos);
    if (!index.isValid()) return;
    // The right-clicked row, or the selection it belongs to: one id of that set acts.
    const QString songId = songs_->songIdAt(index.row());
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(kit::menuText(QStringLiteral("Edit Credits & Splits")), this,
                    [this, songId] { openSong(songId, DetailTab::credits); });
    menu->addAction(kit::menuText(QStringLiteral("Edit Publishing & Copyright")), this,
                    [this, songId] { openSong(songId, DetailTab::publishing); });
    menu->addAction(QStringLiteral("Create Split Sheet PDF…"), this,
                    [this, songId] { app_.actions().exportSplitSheet(songId); });
    menu->popup(songsTable_->viewport()->mapToGlobal(pos));
}

namespace RightsUI {

void install(AppContext& app) {
    app.screens().set(AppSection::rights,
                      // The rows, kept from the first time the section shows.
                      [kept = std::shared_ptr<RightsKeptRows>()](AppContext& context, QWidget* parent) mutable {
                          if (!kept) kept = std::make_shared<RightsKeptRows>(context);
                          return new RightsScreen(context, parent, {}, kept);
                      });
}

}  // namespace RightsUI
