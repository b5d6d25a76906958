#pragma once

#include <QTableView>
#include <array>
#include <optional>

#include "ui/kit/themed.h"
#include "ui/royalties/royalties_ledger_model.h"

// Which columns the royalty ledger shows and how wide, from the width its rows have and the
// interface zoom. The period end and the amount always show at their widths (a date and a
// figure are never shortened); the song takes what the others leave and wants at least
// songWanted × zoom. To give it that, the source and payer first narrow from their design
// width down to their least, then the columns go, least needed first: units, then payer,
// then source. So the song's name is never shortened while a payer's column has room to
// spare, and the ledger never scrolls sideways while its three kept columns fit. Widths
// are logical pixels; design widths are at zoom 1.
struct LedgerColumnPlan {
    using Column = RoyaltyLedgerModel::Column;

    static constexpr double dateWidth = 100, unitsWidth = 80, amountWidth = 90;
    static constexpr double wordsWidth = 130, wordsLeast = 90;  // source and payer
    static constexpr double songWanted = 160;

    // The width of each shown column; none for a hidden one. The song's is what is left.
    std::array<std::optional<double>, RoyaltyLedgerModel::columnTotal> widths{};

    static LedgerColumnPlan make(double width, double zoom);

    bool shows(Column column) const { return widths[size_t(column)].has_value(); }
    double width(Column column) const { return widths[size_t(column)].value_or(0); }
};

// The ledger's table: the plan applied whenever its width or the zoom changes, the song's
// column stretching over what the plan leaves it.
class LedgerTable : public QTableView {
    Q_OBJECT

public:
    explicit LedgerTable(QWidget* parent = nullptr);

    const LedgerColumnPlan& plan() const { return plan_; }
    // A new model (or a reset of it) gets the plan afresh.
    void setModel(QAbstractItemModel* model) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Applies the plan for the width and zoom, when either changed since the last time.
    void applyPlan();
    void replan();

    LedgerColumnPlan plan_;
    int plannedWidth_ = -1;
    double plannedZoom_ = 0;
    kit::Themed themed_;
};
