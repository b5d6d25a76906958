/*
 * Turns the ledger's row width and the zoom into column widths, then applies them to the table.
 * LedgerColumnPlan::make tries the tiers of columns from the widest. In each tier it narrows the
 * source and payer before giving the tier up, and the song gets whatever remains. LedgerTable runs
 * applyPlan on resizes, theme changes and model resets. It remembers the width and zoom it last
 * planned for, and replan clears that memory so the next call plans afresh.
 */
#include "ui/royalties/ledger_columns.h"

#include <QHeaderView>
#include <QList>
#include <QScrollBar>
#include <cmath>

#include "ui/kit/ui_state.h"

namespace {

// The columns a tier shows besides the period end, the song and the amount, widest first.
struct LedgerTier {
    bool units, payer, source;
};
constexpr LedgerTier ledgerTiers[] = {
    {true, true, true}, {false, true, true}, {false, false, true}, {false, false, false}};

}  // namespace

LedgerColumnPlan LedgerColumnPlan::make(double width, double zoom) {
    const double wanted = songWanted * zoom;
    LedgerColumnPlan plan;
    for (const LedgerTier& tier : ledgerTiers) {
        // Each tier starts from an empty plan, so widths set by a tier that was given up do not
        // carry into the next one.
        plan = {};
        plan.widths[Column::periodEnd] = std::round(dateWidth * zoom);
        plan.widths[Column::amount] = std::round(amountWidth * zoom);
        if (tier.units) plan.widths[Column::units] = std::round(unitsWidth * zoom);
        QList<Column> words;
        if (tier.source) words << Column::source;
        if (tier.payer) words << Column::payer;
        for (const Column column : words) plan.widths[column] = std::round(wordsWidth * zoom);
        double taken = 0;
        for (const std::optional<double>& w : plan.widths) taken += w.value_or(0);
        // This is how far the song falls short of its wanted width once the other columns are
        // placed. At width 600 and zoom 1 the widest tier takes 530 and leaves 70, which is short
        // by 90; the two word columns can give only 80, so that tier is passed over.
        const double shortBy = wanted - (width - taken);
        // The source and payer give way first, each as much, down to their least.
        const double canGive = double(words.size()) * (wordsWidth - wordsLeast) * zoom;
        // The last tier has no word columns to narrow, so it is kept even when the song is short;
        // the song then gets what is left, possibly zero.
        const bool last = &tier == &ledgerTiers[std::size(ledgerTiers) - 1];
        if (shortBy > 0 && shortBy <= canGive) {
            // Both word columns lose an equal share, floored so the song gets at least its wanted
            // width. In the second tier 450 is taken and the song is short by 10, so each word
            // column narrows from 130 to 125 and the song gets 160.
            const double narrowed = std::floor(wordsWidth * zoom - shortBy / double(words.size()));
            for (const Column column : words) plan.widths[column] = narrowed;
            taken -= double(words.size()) * (std::round(wordsWidth * zoom) - narrowed);
        } else if (shortBy > 0 && !last) {
            continue;
        }
        plan.widths[Column::song] = std::max(0.0, width - taken);
        return plan;
    }
    return plan;
}

LedgerTable::LedgerTable(QWidget* parent) : QTableView(parent), themed_(this, [this] { applyPlan(); }) {}

void LedgerTable::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    if (!model) return;
    // The song's column takes what the others leave.
    horizontalHeader()->setSectionResizeMode(RoyaltyLedgerModel::song, QHeaderView::Stretch);
    connect(model, &QAbstractItemModel::modelReset, this, &LedgerTable::replan);
    replan();
}

void LedgerTable::replan() {
    plannedWidth_ = -1;
    applyPlan();
}

void LedgerTable::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    applyPlan();
}

void LedgerTable::applyPlan() {
    if (!model()) return;
    const double zoom = themed_.zoom();
    // The rows' width, room kept for the bar that scrolls them.
    const int rows = width() - 2 * frameWidth() - verticalScrollBar()->sizeHint().width();
    // When the width and zoom have not changed, the work is skipped, so repeated resize events at
    // one width cost nothing.
    if (rows == plannedWidth_ && zoom == plannedZoom_) return;
    plannedWidth_ = rows;
    plannedZoom_ = zoom;
    plan_ = LedgerColumnPlan::make(rows, zoom);
    horizontalHeader()->setMinimumSectionSize(themed_.zi(50));
    for (int c = 0; c < RoyaltyLedgerModel::columnTotal; ++c) {
        const auto column = LedgerColumnPlan::Column(c);
        setColumnHidden(c, !plan_.shows(column));
        if (plan_.shows(column) && column != RoyaltyLedgerModel::song) setColumnWidth(c, int(plan_.width(column)));
    }
}
