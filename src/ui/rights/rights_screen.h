#pragma once

#include <QWidget>

#include "app/core/coalescer.h"
#include "model/detail_tab.h"
#include "ui/kit/themed.h"
#include "ui/rights/rights_model.h"

class AppContext;
class EmptyState;
class NeonButton;
class QCheckBox;
class QStackedWidget;
class QTableView;
class RightsSongsModel;
class RightsWritersModel;
class StatTile;
struct StoreChange;

// The "Rights & Splits" section: four counters, then either the songs table (each song's
// writers, split total, societies, ISWC, registration and open samples, optionally only
// the songs that need attention) or the writers table (every writer once, with conflicts
// flagged). Read-only: its actions open a song in the inspector or make a split sheet.
//
// The rows follow the store's change notices through the RightsModel (only the songs a
// notice names are recomputed); the tiles and the writers table are recomputed once per
// turn of the event loop after a notice, never while painting.
class RightsScreen : public QWidget {
    Q_OBJECT

public:
    explicit RightsScreen(AppContext& app, QWidget* parent = nullptr);

    // 0 songs, 1 writers.
    int mode() const { return mode_; }
    void setMode(int mode);
    void setProblemsOnly(bool on);

    const RightsModel& model() const { return model_; }
    RightsSongsModel* songsModel() const { return songs_; }
    RightsWritersModel* writersModel() const { return writers_; }
    QTableView* songsTable() const { return songsTable_; }
    QTableView* writersTable() const { return writersTable_; }
    QCheckBox* problemsSwitch() const { return problems_; }
    NeonButton* modeButton(int mode) const { return mode == 0 ? songsButton_ : writersButton_; }
    const QList<StatTile*>& tiles() const { return tiles_; }
    // What the content area shows: "empty", "songs", "writers" or "noWriters".
    QString showing() const;
    // Runs waiting recounts now (tests).
    void flush() { figures_.flush(); }
    // The song ids the table's actions would use.
    QStringList selectedSongIds() const;
    // The context menu's items for a row (the right-clicked row's song, or the selection).
    void openSong(const QString& songId, DetailTab tab);

private:
    void followStore(const StoreChange& change);
    void followSearch();
    void showRows(const std::vector<int>* changed);
    void refreshFigures();
    void refreshContent();
    void showMenu(const QPoint& pos);
    void applyMetrics();

    AppContext& app_;
    RightsModel model_;
    int mode_ = 0;
    bool problemsOnly_ = false;
    RightsSongsModel* songs_;
    RightsWritersModel* writers_;
    QList<StatTile*> tiles_;
    NeonButton* songsButton_;
    NeonButton* writersButton_;
    QCheckBox* problems_;
    QTableView* songsTable_;
    QTableView* writersTable_;
    QWidget* emptyPanel_;
    QWidget* songsPage_;
    QWidget* writersPanel_;
    QStackedWidget* writersStack_;
    EmptyState* noWriters_;
    QStackedWidget* content_;
    Coalescer figures_;
    kit::Themed themed_;
    int widthsScale_ = 0;  // the zoom the column widths were set for
};

// Hands the rights screen to the application's registry.
namespace RightsUI {
void install(AppContext& app);
}
