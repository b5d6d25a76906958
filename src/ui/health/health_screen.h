#pragma once

#include <QSet>
#include <QWidget>
#include <array>
#include <vector>

#include "app/core/coalescer.h"
#include "model/record_id.h"
#include "store/health_issue.h"
#include "ui/health/health_tally.h"
#include "ui/kit/themed.h"

class AppContext;
class CardList;
class ClickPanel;
class EmptyState;
class HealthRing;
class LinkButton;
class MarkTile;
class NeonButton;
class Pill;
class ProblemCardDelegate;
class ProblemCardModel;
class SegmentedPicker;
class QGridLayout;
class QLabel;
class QMenu;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class SongHealthList;
class SwitchToggle;
struct StoreChange;

// The "Catalog Health" section: the catalogue's score and verdict, the issues per severity
// as tiles that narrow the screen to one level, the issues by problem (painted cards with
// guides and fixes) or song by song, the two reports and a re-check of the linked files.
//
// Its figures and groups (HealthTally) are taken from the store's kept health results when
// the screen is shown and patched from the songs each store notice names; a focus or a
// search narrows the kept groups. All of it at most once per turn of the event loop. The
// first pass over a large catalogue runs on the pool (the tiles show dashes until it is in).
//
// The whole screen scrolls: when the header, score and controls leave the list less than
// room for two cards (a large zoom, a small window), they scroll away above a list as high
// as the view.
class HealthScreen : public QWidget, private HealthTally::Follower {
    Q_OBJECT

public:
    enum class Page { emptyCatalog, allClear, problems, songs, waiting };
    using GroupKey = HealthTally::GroupKey;

    explicit HealthScreen(AppContext& app, QWidget* parent = nullptr);
    ~HealthScreen() override;

    Page page() const;
    bool byProblem() const { return byProblem_; }
    void setByProblem(bool on);
    bool hidePerfect() const { return hidePerfect_; }
    void setHidePerfect(bool on);
    // Opens or closes a problem card.
    void toggleCard(GroupKey key);
    bool isOpen(GroupKey key) const;
    // Derives everything due now (tests; the screen does it on the next turn itself).
    void refreshNow();

    const HealthTally& tally() const { return tally_; }
    QScrollArea* pageArea() const { return pageArea_; }
    ClickPanel* scoreCard() const { return scoreCard_; }
    HealthRing* ring() const { return ring_; }
    QLabel* verdictLabel() const { return verdict_; }
    QLabel* averageLabel() const { return average_; }
    MarkTile* tile(HealthIssue::Severity severity) const { return tiles_[size_t(severity)]; }
    Pill* focusPill() const { return focusPill_; }
    LinkButton* showAllButton() const { return showAll_; }
    SwitchToggle* hidePerfectToggle() const { return hidePerfectToggle_; }
    // "By problem" or "By song".
    SegmentedPicker* viewPicker() const { return viewPicker_; }
    QWidget* controlsRow() const { return controlsBox_; }
    NeonButton* guideButton() const { return guideButton_; }
    NeonButton* reportsButton() const { return reportsButton_; }
    QMenu* reportsMenu() const { return reportsMenu_; }
    NeonButton* drivesButton() const { return drivesButton_; }
    EmptyState* emptyCatalog() const { return emptyCatalog_; }
    EmptyState* allClear() const { return allClear_; }
    CardList* problemList() const { return problemList_; }
    ProblemCardModel* problemModel() const { return problemModel_; }
    ProblemCardDelegate* problemDelegate() const { return problemDelegate_; }
    SongHealthList* songList() const { return songList_; }

    // Whether the tiles stand under the score card rather than beside it.
    bool scoresStacked() const { return scoresStacked_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Building, top to bottom.
    QWidget* buildHeader();
    QWidget* buildScores();
    QWidget* buildControls();
    QWidget* buildContent();
    void connectSources();
    void applyMetrics();
    void placeScores(bool stacked);
    // Gives the list room for two cards, or the whole view when the rows above leave less.
    void fitContent();

    // What changed since the last refresh is gathered here and taken in one go.
    void noteChange(const StoreChange& change);
    void refresh();
    void refreshControls();
    void refreshFigures();
    void showContent();
    void showAllClear(const QString& message);
    void exportMissingMetadata();

    void songChanging(HealthTally::Slot slot) override;
    void songChanged(HealthTally::Slot slot, bool present) override;

    AppContext& app_;
    HealthTally tally_;
    bool byProblem_ = true;
    bool hidePerfect_ = true;
    std::vector<GroupKey> openCards_;
    QSet<RecordId> expandedSongs_;
    // Pending for the next refresh.
    bool reloadDue_ = true;
    bool filterDue_ = false;
    bool songsListed_ = false;  // the song list follows the tally (else listed when shown)
    QSet<QString> changedSongs_;

    QScrollArea* pageArea_ = nullptr;
    QVBoxLayout* pageColumn_ = nullptr;
    QWidget* top_ = nullptr;
    QVBoxLayout* topColumn_ = nullptr;
    QGridLayout* scores_ = nullptr;
    bool scoresStacked_ = false;
    QWidget* controlsBox_ = nullptr;
    ClickPanel* scoreCard_ = nullptr;
    HealthRing* ring_ = nullptr;
    QLabel* verdict_ = nullptr;
    QLabel* average_ = nullptr;
    std::array<MarkTile*, 3> tiles_{};
    SegmentedPicker* viewPicker_ = nullptr;
    Pill* focusPill_ = nullptr;
    LinkButton* showAll_ = nullptr;
    SwitchToggle* hidePerfectToggle_ = nullptr;
    NeonButton* guideButton_ = nullptr;
    NeonButton* reportsButton_ = nullptr;
    QMenu* reportsMenu_ = nullptr;
    NeonButton* drivesButton_ = nullptr;
    QStackedWidget* content_ = nullptr;
    EmptyState* emptyCatalog_ = nullptr;
    QWidget* allClearPanel_ = nullptr;
    EmptyState* allClear_ = nullptr;
    QString allClearMessage_;
    CardList* problemList_ = nullptr;
    ProblemCardModel* problemModel_ = nullptr;
    ProblemCardDelegate* problemDelegate_ = nullptr;
    SongHealthList* songList_ = nullptr;
    QWidget* waiting_ = nullptr;
    Coalescer refresh_;
    kit::Themed themed_;
};

// Hands the "Catalog Health" and "Catalog Tools" screens to the application's registries.
namespace HealthUI {
void install(AppContext& app);
}
