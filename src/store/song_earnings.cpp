/*
 * Keeps the store's per-song royalty totals in the reporting currency: a currency change
 * recomputes them all, refresh() redoes only named songs, and replace() swaps in totals built
 * elsewhere.
 */
#include "store/song_earnings.h"

#include "store/catalog_store.h"
#include "store/catalog_store_operation.h"
#include "store/earnings.h"
#include "store/prefs.h"

// The store is the context object of the connection, so the lambda stops being called once the
// store is destroyed; any other preference key is ignored.
void SongEarnings::followCurrency() {
    QObject::connect(&Prefs::shared(), &Prefs::changed, &store_, [this](const QString& key) {
        if (key == QLatin1String(Prefs::currencyKey)) recompute();
    });
}

// It waits for the store's load to finish first, then rebuilds every total under a store
// operation, bumps the revision and announces a change to the whole catalogue.
void SongEarnings::recompute() {
    store_.joinLoad();  // their totals were made in the currency as it was
    CatalogStore::Operation operation(store_);
    totals_ = Earnings::of(store_.royalties(), Prefs::currency());
    ++store_.revision_;
    store_.changedWhole();
}

void SongEarnings::refresh(const QSet<QString>& songIds) {
    Earnings::refresh(totals_, songIds, store_.royalties(), store_.index(), Prefs::currency());
}

QHash<QString, double> SongEarnings::replace(QHash<QString, double> totals) {
    return std::exchange(totals_, std::move(totals));
}
