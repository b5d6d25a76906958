#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

#include "app/core/coalescer.h"
#include "model/sync_deal.h"
#include "ui/kit/themed.h"

class AppContext;
class EmptyState;
class NeonButton;
class QComboBox;
class QDialog;
class QHBoxLayout;
class QMenu;
class QScrollArea;
class QStackedWidget;
class StatTile;
class SyncColumn;

// The "Sync Pipeline" section: the deals of the catalogue in one column per stage, under
// four totals (in negotiation, licensed, paid, win rate) over the deals passing the media
// menu and the window's search. A deal moves by dragging its card onto another column or
// from the card's menu; a click opens it in the inspector's deal editor, and every column
// adds a new deal in its stage. Without any song the board offers a first song instead.
class SyncBoardScreen : public QWidget {
    Q_OBJECT

public:
    explicit SyncBoardScreen(AppContext& app, QWidget* parent = nullptr);

    QComboBox* mediaPicker() const { return media_; }
    NeonButton* showPassedButton() const { return showPassed_; }
    NeonButton* newDealButton() const { return newDeal_; }
    EmptyState* emptyState() const { return empty_; }
    bool showsEmptyState() const;
    const std::array<StatTile*, 4>& tiles() const { return tiles_; }
    const std::vector<SyncColumn*>& columns() const { return columns_; }
    // Scrolls the columns sideways when the window is narrower than their minimum widths.
    QScrollArea* boardScroller() const { return boardScroller_; }
    SyncColumn* column(const QString& stage) const;
    // The board deals (store positions, store order).
    const std::vector<qsizetype>& deals() const { return board_; }
    const std::optional<QString>& targeted() const { return targeted_; }
    QDialog* editor() const { return editor_; }

    // Opens the editor on a new deal in `stage` (nothing is stored until it saves).
    void newDeal(const QString& stage);
    void edit(const SyncDeal& deal);
    // The card menu of a deal (the caller shows it).
    QMenu* cardMenu(const SyncDeal& deal, QWidget* parent);
    // Runs a rebuild the store asked for now (tests and the benchmark).
    void flush() { refresh_.flush(); }

    // Column hover and drop, from the columns.
    void hoverEntered(const QString& stage);
    void hoverLeft(const QString& stage);
    void dropped(const QString& stage, const QString& text);
    // Moves a deal to a stage through the store (drop and menu).
    void move(const QString& dealId, const QString& stage);

private:
    void rebuild();
    void applyMetrics();
    void fitBoardHeight();

    AppContext& app_;
    QComboBox* media_;
    NeonButton* showPassed_;
    NeonButton* newDeal_;
    EmptyState* empty_;
    QWidget* emptyPanel_;
    QWidget* board_widget_;
    QScrollArea* boardScroller_;
    QHBoxLayout* columnRow_;
    QStackedWidget* content_;
    std::array<StatTile*, 4> tiles_{};
    std::vector<SyncColumn*> columns_;
    std::vector<qsizetype> board_;
    std::optional<QString> targeted_;
    QPointer<QDialog> editor_;
    Coalescer refresh_;
    kit::Themed themed_;
};

// Hands the sync board to the application's registry of section screens.
namespace SyncBoardUI {
void install(AppContext& app);
}
