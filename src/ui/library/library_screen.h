#pragma once

#include <QWidget>

#include "ui/kit/themed.h"

class AdaptiveSplit;
class AppContext;
class EmptyState;
class LibraryHeading;
class QStackedWidget;
class SongTableModel;
class SongTableView;

// The "Library" section: the heading with the song count and the filters, and below it
// the song table beside (or above) the inspector pane (the pane registered as
// Panes::inspector); an empty catalogue shows a panel
// that offers a first song, a folder scan or the sample catalogue instead, and a search
// that matches nothing shows "No matches" in the table's place. While the catalogue's
// records are still being read the heading says "Opening your catalog…" over the
// table, which fills when they arrive. The table follows the
// search and filters of the application state; its sort order lives as long as the
// screen.
class LibraryScreen : public QWidget {
    Q_OBJECT

public:
    explicit LibraryScreen(AppContext& app, QWidget* parent = nullptr);

    LibraryHeading* heading() const { return heading_; }
    SongTableModel* model() const { return model_; }
    SongTableView* table() const { return table_; }
    // The pane beside the table (the inspector, when one is registered).
    QWidget* inspectorPane() const { return pane_; }
    AdaptiveSplit* split() const { return split_; }
    EmptyState* emptyCatalog() const { return emptyCatalog_; }
    EmptyState* noMatches() const { return noMatches_; }
    bool showsEmptyCatalog() const;
    bool showsNoMatches() const;

protected:
    // The table's idle preparation runs only while the screen shows.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void followFilters();
    void refresh();
    void applyMetrics();

    AppContext& app_;
    SongTableModel* model_;
    LibraryHeading* heading_;
    SongTableView* table_;
    EmptyState* noMatches_;
    QStackedWidget* tableStack_;
    QWidget* pane_;
    AdaptiveSplit* split_;
    EmptyState* emptyCatalog_;
    QWidget* emptyPanel_;
    QStackedWidget* content_;
    kit::Themed themed_;
};

// Hands the library screen, and the panel for several selected songs that the inspector's
// place shows, to the application's registries.
namespace LibraryUI {
void install(AppContext& app);
}
