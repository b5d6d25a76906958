#pragma once

#include <QDialog>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "app/core/coalescer.h"
#include "ui/kit/themed.h"
#include "ui/royalties/royalties_analysis.h"
#include "ui/royalties/royalties_kept_tally.h"

class AppContext;
class EmptyState;
class MonthlySourceChart;
class NeonButton;
class QBoxLayout;
class QComboBox;
class QLabel;
class QMenu;
class QStackedWidget;
class QTableView;
class RankingChart;
class SectionTitle;
class RoyaltyLedgerModel;
class StatTile;
struct RoyaltyEntry;

// The "Royalties" section: the period and source filters with the statement actions, then
// either a panel inviting a first statement (no royalty line at all) or the figure tiles,
// the monthly, source and song charts and the ledger of the lines in view. Everything shown
// comes from the RoyaltyTally, which follows the filters, the window's search and the
// store's changes of lines and songs from what it keeps; the reporting currency works it
// out afresh (never in paint). The tally and the ledger are kept between visits by a
// RoyaltiesKeptTally, which the section's screens share (a screen made without one keeps
// its own), so a screen shown again has its figures and rows at once. They take a change
// as the store announces it, so the ledger's rows never name a line the store no longer
// holds; the tiles and charts follow once per turn.
//
// The ledger acts only on the lines in view: rows that leave view leave the selection, and
// deleting counts and deletes only the selected rows. Lines are added and edited in the
// royalty line editor the inspector provides (AppContext::recordSheets).
class RoyaltiesScreen : public QWidget {
    Q_OBJECT

public:
    explicit RoyaltiesScreen(AppContext& app, QWidget* parent = nullptr,
                             std::shared_ptr<RoyaltiesKeptTally> kept = {});
    ~RoyaltiesScreen() override;

    const RoyaltyFigures& figures() const { return kept_->tally().figures(); }
    // The filter the figures are for.
    const RoyaltyFilter& filter() const { return kept_->tally().filter(); }

    QComboBox* periodPicker() const { return period_; }
    QComboBox* sourcePicker() const { return source_; }
    NeonButton* statementsButton() const { return statements_; }
    QMenu* statementsMenu() const { return statementsMenu_; }
    NeonButton* addButton() const { return add_; }
    EmptyState* emptyState() const { return empty_; }
    bool showsEmptyState() const;
    const std::array<StatTile*, 4>& tiles() const { return tiles_; }
    MonthlySourceChart* monthlyChart() const { return monthly_; }
    RankingChart* sourceChart() const { return bySource_; }
    RankingChart* songChart() const { return topSongs_; }
    QTableView* ledger() const { return table_; }
    RoyaltyLedgerModel* ledgerModel() const { return model_; }
    QLabel* ledgerCount() const { return count_; }
    NeonButton* deleteButton() const { return delete_; }
    QDialog* editor() const { return editor_; }

    // The ids of the selected ledger rows (all of them in view), in row order.
    QStringList selectedIds() const;
    // Opens the editor on a new line (nothing is stored until the editor saves).
    void addEntry();
    // Opens the editor on a line.
    void edit(const RoyaltyEntry& line);
    // Asks "Delete n income lines?" for the selected rows and deletes them when confirmed.
    void deleteSelection();
    // The context menu for rows (the caller shows it).
    QMenu* contextMenu(const QStringList& ids, QWidget* parent);
    // Brings the figures up to date now, as the next turn would (tests and the benchmark).
    void flush() { refresh_.flush(); }

    // Whether the screen lays itself out for a narrow window: the charts one above the other.
    bool narrow() const { return narrow_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeForWidth(bool narrow);
    void fitWidth();
    QWidget* buildPage();
    QWidget* buildLedger();
    // The period and source picked, the window's search and the reporting currency.
    RoyaltyFilter wantedFilter() const;
    void refilter();
    std::vector<RecordSlot> selectedSlots() const;
    // Selects the rows of these lines still in view, and only those.
    void reselect(const std::vector<RecordSlot>& lineSlots);
    // A change of the ledger's rows the kept tally runs; the figures follow once per turn.
    void followChange(RoyaltiesKeptTally::Selection selection, const std::function<void()>& change);
    void showFigures();
    void followSelection();
    void select(const QStringList& ids);
    void applyMetrics();
    void showMenuAt(const QPoint& pos);

    AppContext& app_;
    RoyaltyFilter filter_;  // the period and source picked
    std::shared_ptr<RoyaltiesKeptTally> kept_;
    QBoxLayout* charts_ = nullptr;
    bool narrow_ = false;
    QComboBox* period_;
    QComboBox* source_;
    NeonButton* statements_;
    QMenu* statementsMenu_;
    NeonButton* add_;
    SectionTitle* title_;
    EmptyState* empty_;
    QWidget* emptyPanel_;
    QWidget* page_;
    QStackedWidget* content_;
    std::array<StatTile*, 4> tiles_{};
    MonthlySourceChart* monthly_ = nullptr;
    RankingChart* bySource_ = nullptr;
    RankingChart* topSongs_ = nullptr;
    QWidget* sourcePanel_ = nullptr;
    QTableView* table_ = nullptr;
    RoyaltyLedgerModel* model_ = nullptr;
    QLabel* count_ = nullptr;
    NeonButton* delete_ = nullptr;
    std::vector<QBoxLayout*> panelBoxes_;
    QPointer<QDialog> editor_;
    Coalescer refresh_;
    kit::Themed themed_;
};

// Hands the royalties screen to the application's registry of section screens.
namespace RoyaltiesUI {
void install(AppContext& app);
}
