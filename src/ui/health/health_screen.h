#pragma once

#include <QSet>
#include <QWidget>
#include <array>
#include <set>

#include "app/core/coalescer.h"
#include "store/health_issue.h"
#include "ui/kit/themed.h"

class AppContext;
class ClickPanel;
class EmptyState;
class HealthRing;
class LinkButton;
class MarkTile;
class NeonButton;
class Pill;
class ProblemCard;
class QCheckBox;
class QGridLayout;
class QLabel;
class QMenu;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class SongHealthList;

// The "Catalog Health" section: the catalogue's score and verdict, the issues per severity
// as tiles that narrow the screen to one level, the issues by problem (cards with guides
// and fixes) or song by song, the two reports and a re-check of the linked files.
//
// Everything shown is derived from the store's cached health results, at most once per turn
// of the event loop after a change, a focus or a search; the first pass over a large
// catalogue runs on the pool (the tiles show dashes until it is in).
class HealthScreen : public QWidget {
    Q_OBJECT

public:
    enum class Page { emptyCatalog, allClear, problems, songs, waiting };

    explicit HealthScreen(AppContext& app, QWidget* parent = nullptr);

    Page page() const;
    bool byProblem() const { return byProblem_; }
    void setByProblem(bool on);
    bool hidePerfect() const { return hidePerfect_; }
    void setHidePerfect(bool on);
    // Opens or closes the card of a kind.
    void toggleKind(HealthKind kind);
    // Derives everything again now (tests; the screen does it on the next turn itself).
    void refreshNow();

    ClickPanel* scoreCard() const { return scoreCard_; }
    HealthRing* ring() const { return ring_; }
    QLabel* verdictLabel() const { return verdict_; }
    QLabel* averageLabel() const { return average_; }
    MarkTile* tile(HealthIssue::Severity severity) const { return tiles_[size_t(severity)]; }
    Pill* focusPill() const { return focusPill_; }
    LinkButton* showAllButton() const { return showAll_; }
    QCheckBox* hidePerfectToggle() const { return hidePerfectToggle_; }
    NeonButton* byProblemButton() const { return byProblemButton_; }
    NeonButton* bySongButton() const { return bySongButton_; }
    NeonButton* guideButton() const { return guideButton_; }
    NeonButton* reportsButton() const { return reportsButton_; }
    QMenu* reportsMenu() const { return reportsMenu_; }
    NeonButton* drivesButton() const { return drivesButton_; }
    EmptyState* emptyCatalog() const { return emptyCatalog_; }
    EmptyState* allClear() const { return allClear_; }
    QList<ProblemCard*> cards() const;
    SongHealthList* songList() const { return songList_; }

    // Whether the tiles stand under the score card rather than beside it.
    bool scoresStacked() const { return scoresStacked_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeScores(bool stacked);
    void refresh();
    void rebuildCards(const std::vector<const HealthIssue*>& issues);
    void showAllClear(const QString& message);
    void exportMissingMetadata();

    AppContext& app_;
    bool byProblem_ = true;
    bool hidePerfect_ = true;
    bool countsDirty_ = true;  // the store changed since the tiles were counted
    std::set<HealthKind> expandedKinds_;
    QSet<QString> expandedSongs_;

    QGridLayout* scores_;
    bool scoresStacked_ = false;
    ClickPanel* scoreCard_;
    HealthRing* ring_;
    QLabel* verdict_;
    QLabel* average_;
    std::array<MarkTile*, 3> tiles_{};
    NeonButton* byProblemButton_;
    NeonButton* bySongButton_;
    Pill* focusPill_;
    LinkButton* showAll_;
    QCheckBox* hidePerfectToggle_;
    NeonButton* guideButton_;
    NeonButton* reportsButton_;
    QMenu* reportsMenu_;
    NeonButton* drivesButton_;
    QStackedWidget* content_;
    EmptyState* emptyCatalog_;
    QWidget* allClearPanel_;
    EmptyState* allClear_ = nullptr;
    QString allClearMessage_;
    QScrollArea* problemScroll_;
    QWidget* problemBox_;
    QVBoxLayout* problemLayout_;
    SongHealthList* songList_;
    QWidget* waiting_;
    Coalescer refresh_;
    kit::Themed themed_;
};

// Hands the "Catalog Health" and "Catalog Tools" screens to the application's registries.
namespace HealthUI {
void install(AppContext& app);
}
