#include "ui/royalties/royalties_kept_tally.h"

#include "app/core/app_context.h"
#include "app/core/services.h"
#include "store/catalog_store.h"
#include "store/prefs.h"
#include "store/store_change.h"

RoyaltiesKeptTally::RoyaltiesKeptTally(AppContext& app) : app_(app), ledger_(app.store(), tally_) {
    connect(&app_.store(), &CatalogStore::changed, this, &RoyaltiesKeptTally::followStore);
    connect(&Prefs::shared(), &Prefs::changed, this, [this](const QString& key) {
        if (key == QLatin1String(Prefs::currencyKey)) followCurrency();
    });
}

RoyaltyClock RoyaltiesKeptTally::clock() const { return RoyaltyClock::current(app_.services().now()); }

void RoyaltiesKeptTally::show(const QObject* screen, const RoyaltyFilter& filter, Changing changing) {
    screen_ = screen;
    changing_ = std::move(changing);
    take(filter, true);
}

void RoyaltiesKeptTally::hide(const QObject* screen) {
    if (screen_ != screen) return;
    screen_ = nullptr;
    changing_ = nullptr;
}

void RoyaltiesKeptTally::refilter(const RoyaltyFilter& filter) { take(filter, false); }

void RoyaltiesKeptTally::take(const RoyaltyFilter& filter, bool firstOrder) {
    const RoyaltyClock now = clock();
    if (!kept_ || filter.currency != tally_.filter().currency || !tally_.reckonsAs(now)) {
        kept_ = true;
        tally_.rebuild(app_.store(), filter, now);
        ledger_.reload(firstOrder);
        return;
    }
    // The period's start moves with the clock between visits.
    if (!(filter == tally_.filter()) || RoyaltyAnalysis::startDate(filter.period, now) != tally_.start()) {
        tally_.refilter(filter, now);
        ledger_.refilter();
    }
    if (firstOrder) ledger_.restoreFirstOrder();
}

void RoyaltiesKeptTally::changing(Selection selection, const std::function<void()>& change) {
    if (changing_)
        changing_(selection, change);
    else
        change();
}

void RoyaltiesKeptTally::readAgain(Selection selection) {
    if (screen_) {
        changing(selection, [&] {
            RoyaltyFilter filter = tally_.filter();
            filter.currency = Prefs::currency();
            tally_.rebuild(app_.store(), std::move(filter), clock());
            ledger_.reload();
        });
        return;
    }
    // Read again when the section next shows; meanwhile the lines take no room.
    kept_ = false;
    ledger_.clear();
    tally_.clear();
}

// At once, before anything reads the ledger's rows again: its rows are store slots of
// lines, read whenever the table paints, and a paint may come before the next turn of the
// event loop (a job's result is taken inside another job's wait; posted paints go before
// timers).
void RoyaltiesKeptTally::followStore(const StoreChange& change) {
    if (!kept_) return;
    if (change.all) {
        // A slot may hold another line now: the old rows' selection means nothing.
        readAgain(Selection::dropped);
        return;
    }
    const bool lines = change.touches(RecordKind::royalties);
    const bool songs = change.touches(RecordKind::songs);
    if (!lines && !songs) return;
    const QSet<QString> none;
    RoyaltyTally::Delta delta = tally_.update(app_.store(), lines ? change.royaltyIds() : none,
                                              lines ? change.songIds : none, songs ? change.idsOf<Song>() : none);
    if (delta.reload) {
        readAgain(Selection::reselected);
        return;
    }
    // The view follows single rows that move, come or go. Rows taken out and placed again
    // (several at once, or those of songs renamed while the order reads their names) lose
    // their selection, which comes back by line.
    const bool placedAgain = delta.lines.size() > 1 || (!delta.songs.empty() && ledger_.ordersBySong());
    changing(placedAgain ? Selection::reselected : Selection::followed, [&] { ledger_.apply(delta); });
}

void RoyaltiesKeptTally::followCurrency() {
    // The store's notice of the currency may have come first and read everything again.
    if (kept_ && tally_.filter().currency != Prefs::currency()) readAgain(Selection::reselected);
}
