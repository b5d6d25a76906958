#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "app/core/coalescer.h"
#include "model/detail_tab.h"
#include "store/store_change.h"
#include "ui/kit/themed.h"
#include "ui/rights/rights_kept_rows.h"
#include "ui/rights/rights_model.h"
#include "ui/rights/rights_read.h"
#include "ui/rights/rights_writers.h"

class AppContext;
class EmptyState;
class QCheckBox;
class QStackedWidget;
class QTableView;
class RightsSongsModel;
class RightsWritersModel;
class SegmentedPicker;
class StatTile;
struct StoreChange;

// The "Rights & Splits" section: four counters, then either the songs table (each song's
// writers, split total, societies, ISWC, registration and open samples, optionally only
// the songs that need attention) or the writers table (every writer once, with conflicts
// flagged). Read-only: its actions open a song in the inspector or make a split sheet.
//
// The rows follow the store's change notices record by record: the RightsModel re-places
// the rows of the songs a notice names and the RightsWriters patches the groups of their
// credits (grouped the first time the writers table shows), each telling its table model
// row by row; only a new search, the problems switch or a whole-catalogue change resets
// a table. The tiles are read from the kept counts once per turn of the event loop. The
// rows are kept by a RightsKeptRows, which the section's screens share (a screen made
// without one keeps its own), so a screen shown again has its rows at once.
class RightsScreen : public QWidget {
    Q_OBJECT

public:
    using Options = RightsScreenOptions;

    explicit RightsScreen(AppContext& app, QWidget* parent = nullptr, Options options = {},
                          std::shared_ptr<RightsKeptRows> kept = {});
    ~RightsScreen() override;

    // Whether the rows are being read in the background.
    bool loading() const { return kept_->reading() || writersRead_.reading; }

    // 0 songs, 1 writers.
    int mode() const { return mode_; }
    void setMode(int mode);
    void setProblemsOnly(bool on);

    const RightsModel& model() const { return model_; }
    // The writers' lines, grouped once the writers table has shown.
    const RightsWriters& writers() const { return writerGroups_; }
    RightsSongsModel* songsModel() const { return songs_; }
    RightsWritersModel* writersModel() const { return writers_; }
    QTableView* songsTable() const { return songsTable_; }
    QTableView* writersTable() const { return writersTable_; }
    QCheckBox* problemsSwitch() const { return problems_; }
    SegmentedPicker* modePicker() const { return modes_; }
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
    void followWriters(const StoreChange& change);
    void followSearch();
    // Groups every writer again.
    void loadWriters();
    // Runs a change that resets the songs table, keeping the selected songs selected.
    void keepingSelection(const std::function<void()>& change);
    void refreshFigures();
    void refreshContent();
    void showMenu(const QPoint& pos);
    void applyMetrics();
    void rowHeights();

    AppContext& app_;
    std::shared_ptr<RightsKeptRows> kept_;
    RightsModel& model_;
    RightsWriters writerGroups_;
    bool writersGrouped_ = false;
    RightsListRead writersRead_;
    int mode_ = 0;
    RightsSongsModel* songs_;
    RightsWritersModel* writers_;
    QList<StatTile*> tiles_;
    SegmentedPicker* modes_;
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
