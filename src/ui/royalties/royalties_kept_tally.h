#pragma once

#include <QObject>
#include <functional>

#include "ui/royalties/royalties_analysis.h"
#include "ui/royalties/royalties_ledger_model.h"
#include "ui/royalties/royalties_tally.h"

class AppContext;
struct StoreChange;

// The tally and the ledger of the royalties section, kept from the first time it shows
// for as long as the program runs, so that coming back to the section shows its figures
// and rows at once rather than reading, summing and sorting every royalty line again (at
// 600,000 lines that was most of a switch, on every core of the pool). While no screen
// shows them they still follow the store's notices record by record, unheard: lines
// saved, added and removed, songs saved and removed. A change of the whole catalogue (a
// restore, sample data, a new reporting currency) lets go of them instead, to be read
// when the section next shows; so does a change too tangled to follow line by line.
//
// Each screen starts as a new screen does: its period and source the first ones, the
// window's search, the ledger latest first. show() brings what is kept to that filter and
// order, which costs a new filter or a sort only when the screen before left others.
// The shown screen (one at a time: the latest shown) lends a way to run a change of the
// ledger's rows that keeps its selection, and hears of every change through it. Main
// thread.
class RoyaltiesKeptTally : public QObject {
    Q_OBJECT

public:
    explicit RoyaltiesKeptTally(AppContext& app);

    const RoyaltyTally& tally() const { return tally_; }
    RoyaltyLedgerModel& ledger() { return ledger_; }
    // Whether the tally stands for the catalogue (read, and followed since).
    bool kept() const { return kept_; }

    // How the selected ledger rows come through a change of the rows.
    enum class Selection {
        followed,    // the view follows the rows itself (one row moved, inserted or removed)
        reselected,  // rows were placed afresh: the selected lines still in view get theirs back
        dropped,     // the lines are another catalogue's
    };
    // What a shown screen lends: runs a change of the ledger's rows, minding the selection.
    using Changing = std::function<void(Selection selection, const std::function<void()>& change)>;

    // A screen shows the tally with its filter: read now unless kept, else brought to the
    // filter and to the ledger's first order.
    void show(const QObject* screen, const RoyaltyFilter& filter, Changing changing);
    // That screen goes; a later screen's loan stays.
    void hide(const QObject* screen);
    // Another period, source, search or currency for the shown screen.
    void refilter(const RoyaltyFilter& filter);

private:
    // Brings the tally to the filter, read afresh when it must be; the ledger to its first
    // order when `firstOrder`.
    void take(const RoyaltyFilter& filter, bool firstOrder);
    void followStore(const StoreChange& change);
    void followCurrency();
    // The whole catalogue again: read at once while shown, else let go of.
    void readAgain(Selection selection);
    void changing(Selection selection, const std::function<void()>& change);
    RoyaltyClock clock() const;

    AppContext& app_;
    RoyaltyTally tally_;
    RoyaltyLedgerModel ledger_;  // reads the tally: goes first
    bool kept_ = false;
    const QObject* screen_ = nullptr;
    Changing changing_;
};
