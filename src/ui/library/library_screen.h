#pragma once

#include <QWidget>

#include "ui/kit/themed.h"

class AdaptiveSplit;
class AppContext;
class EmptyState;
class InspectorPane;
class LibraryHeading;
class QStackedWidget;
class SongTableModel;
class SongTableView;

// The "Library" section: the heading with the song count and the filters, and below it
// the song table beside (or above) the inspector pane; an empty catalogue shows a panel
// that offers a first song, a folder scan or the sample catalogue instead, and a search
// that matches nothing shows "No matches" in the table's place. The table follows the
// search and filters of the application state; its sort order lives as long as the
// screen.
class LibraryScreen : public QWidget {
    Q_OBJECT

public:
    explicit LibraryScreen(AppContext& app, QWidget* parent = nullptr);

    LibraryHeading* heading() const { return heading_; }
    SongTableModel* model() const { return model_; }
    SongTableView* table() const { return table_; }
    InspectorPane* inspectorPane() const { return pane_; }
    AdaptiveSplit* split() const { return split_; }
    EmptyState* emptyCatalog() const { return emptyCatalog_; }
    EmptyState* noMatches() const { return noMatches_; }
    bool showsEmptyCatalog() const;
    bool showsNoMatches() const;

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
    InspectorPane* pane_;
    AdaptiveSplit* split_;
    EmptyState* emptyCatalog_;
    QWidget* emptyPanel_;
    QStackedWidget* content_;
    kit::Themed themed_;
};

// Hands the library screen and the inspector's own tabs (Overview, Credits & Splits,
// Publishing & ©, Lyrics & Notes) to the application's registries.
namespace LibraryUI {
void install(AppContext& app);
}
