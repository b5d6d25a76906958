/*
 * Builds the library screen: a heading above a stack that shows either the table beside a side
 * pane or a panel for an empty catalogue. Inside that split, a second stack swaps the table for a
 * "no matches" notice. Search and filter changes in the app state go to the model through
 * followFilters. The model's reset, insertion and removal signals call refresh, which updates the
 * heading's counts and chooses which panels show. Showing and hiding the screen switch the model's
 * preparing on and off. install registers the screen, the multi-selection pane and the
 * hidden-count query with the app.
 */
#include "ui/library/library_screen.h"

#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/core/app_context.h"
#include "app/core/app_state.h"
#include "app/core/catalog_actions.h"
#include "store/catalog_store.h"
#include "ui/kit/display_views.h"
#include "ui/kit/panels.h"
#include "ui/kit/screen_glass.h"
#include "ui/library/adaptive_split.h"
#include "ui/library/library_filter.h"
#include "ui/library/library_heading.h"
#include "ui/library/multi_selection_panel.h"
#include "ui/library/song_table_model.h"
#include "ui/library/song_table_view.h"

namespace {

// The pane registered to stand beside the table, else an empty one.
QWidget* paneBeside(AppContext& app, const PaneFactory* pane) { return pane ? pane->make(app, nullptr) : new QWidget; }

}  // namespace

LibraryScreen::LibraryScreen(AppContext& app, QWidget* parent)
    : QWidget(parent),
      app_(app),
      model_(new SongTableModel(app.store(), this)),
      heading_(new LibraryHeading(app, this)),
      table_(new SongTableView(app, *model_)),
      noMatches_(new EmptyState(QStringLiteral("magnifyingglass"), QStringLiteral("No matches"),
                                QStringLiteral("Nothing matches your search and filters. Try a different word or "
                                               "clear the filters."),
                                nullptr,
                                {{QStringLiteral("Clear Filters"),
                                  [&app] {
                                      // This clears both the filters and the search. Each sends a
                                      // signal that followFilters listens to, so the table
                                      // refilters without further calls.
                                      app.state().clearFilters();
                                      app.state().setSearch({});
                                  }}})),
      tableStack_(new QStackedWidget),
      pane_(paneBeside(app, app.panes().find(Panes::inspector))),
      emptyCatalog_(new EmptyState(
          QStringLiteral("waveform.badge.plus"), QStringLiteral("Your catalog is empty"),
          QStringLiteral("Add your first song, scan a folder of masters to read their tags automatically, or load the "
                         "sample catalog to explore every feature."),
          nullptr,
          {{QStringLiteral("New Song"), [&app] { app.actions().newSong(); }},
           {QStringLiteral("Scan Audio Folder…"), [&app] { app.actions().importAudioFolder(); }},
           {QStringLiteral("Load Sample Data"), [&app] { app.actions().loadSampleData(); }}})),
      content_(new QStackedWidget),
      themed_(this, [this] { applyMetrics(); }) {
    tableStack_->addWidget(table_);
    tableStack_->addWidget(noMatches_);
    // The same registered pane supplies the width it needs. With no pane registered, the split
    // asks for no width at all.
    const PaneFactory* pane = app.panes().find(Panes::inspector);
    split_ = new AdaptiveSplit(ScreenGlass::around(tableStack_, 16), pane_,
                               pane ? pane->neededWidth : AdaptiveSplit::NeededWidth([](double) { return 0.0; }),
                               [this](int rows) { return table_->heightForRows(rows); });
    emptyPanel_ = ScreenGlass::around(emptyCatalog_, 20);
    content_->addWidget(split_);
    content_->addWidget(emptyPanel_);

    auto* column = new QVBoxLayout(this);
    column->addWidget(heading_);
    column->addWidget(content_, 1);

    AppState& state = app_.state();
    connect(&state, &AppState::searchChanged, this, &LibraryScreen::followFilters);
    connect(&state, &AppState::filtersChanged, this, &LibraryScreen::followFilters);
    // Refresh only on changes that can alter the counts; moves and data changes leave them as they
    // are.
    connect(model_, &QAbstractItemModel::modelReset, this, &LibraryScreen::refresh);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &LibraryScreen::refresh);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &LibraryScreen::refresh);
    connect(model_, &SongTableModel::genresChanged, this, [this] { heading_->setGenres(model_->library().genres()); });
    // The genres signal fires only on a change, so the heading takes the current list once here.
    heading_->setGenres(model_->library().genres());
    applyMetrics();
    // The filter is applied before the first refresh, so the counts and panels it shows already
    // reflect the current search.
    followFilters();
    refresh();
}

void LibraryScreen::applyMetrics() {
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->setContentsMargins(themed_.ui().pad(18, 14, 18, 10));
    column->setSpacing(themed_.zi(12));
}

void LibraryScreen::followFilters() { model_->setFilter(LibraryFilter::of(app_.state())); }

void LibraryScreen::refresh() {
    const LibraryIndex& index = model_->library();
    // While the records are read the table stands ready for them, never "empty": the
    // notice for the whole catalogue that brings them refreshes it.
    const bool opening = app_.store().isLoading();
    // While the store is loading, the heading shows its opening state instead of counts.
    if (opening)
        heading_->showOpening();
    else
        heading_->setCounts(index.rowCount(), index.total());
    // The empty-catalogue panel shows only when the index holds no songs and nothing is loading.
    // Otherwise the split shows.
    QWidget* content = index.total() == 0 && !opening ? emptyPanel_ : static_cast<QWidget*>(split_);
    if (content_->currentWidget() != content) content_->setCurrentWidget(content);
    // With songs present but none passing the filter, the notice takes the table's place inside
    // the split.
    QWidget* table = index.rowCount() == 0 && !opening ? static_cast<QWidget*>(noMatches_) : table_;
    if (tableStack_->currentWidget() != table) tableStack_->setCurrentWidget(table);
}

void LibraryScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Preparing is turned on while the screen is visible and off again in hideEvent.
    model_->setPreparing(true);
}

void LibraryScreen::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A screen replaced by another section's is hidden, then deleted a turn later: its
    // slices would only delay the new screen.
    model_->setPreparing(false);
}

bool LibraryScreen::showsEmptyCatalog() const { return content_->currentWidget() == emptyPanel_; }

bool LibraryScreen::showsNoMatches() const {
    return !showsEmptyCatalog() && tableStack_->currentWidget() == noMatches_;
}

namespace LibraryUI {

void install(AppContext& app) {
    app.screens().set(AppSection::library,
                      [](AppContext& context, QWidget* parent) { return new LibraryScreen(context, parent); });
    app.panes().set(
        Panes::multiSelection,
        {[](AppContext& context, QWidget* parent) { return new MultiSelectionPanel(context, parent); }, {}});
    // A count for a set of song ids, judged against the store with the filter built from the
    // current app state.
    app.libraryView().hiddenCount = [](AppContext& context, const QSet<QString>& ids) {
        return LibrarySearch::hiddenCount(context.store(), LibraryFilter::of(context.state()), ids);
    };
}

}  // namespace LibraryUI
