/*
 * Keeps the sidebar and status-bar figures in step with the store. Change notices, health-cache
 * changes and a change of currency only set dirty flags or collect song ids, then request one
 * coalesced recount. recount() redoes just the flagged parts and emits changed(). Health is
 * skipped until startHealth(), and its first full count waits until the store's health cache is
 * ready.
 */
#include "app/core/catalog_figures.h"

#include "model/money.h"
#include "model/money_sum.h"
#include "store/catalog_store.h"
#include "store/prefs.h"
#include "store/store_change.h"

namespace {

int countCritical(const HealthSummary& health) { return health.count(HealthIssue::Severity::critical); }

}  // namespace

CatalogFigures::CatalogFigures(CatalogStore& store, QObject* parent)
    : QObject(parent), store_(store), refresh_([this] { recount(); }) {
    connect(&store_, &CatalogStore::changed, this, &CatalogFigures::noted);
    connect(&store_.health(), &HealthCache::changed, this, [this] {
        countAllHealth_ = true;
        refresh_.request();
    });
    connect(&Prefs::shared(), &Prefs::changed, this, [this](const QString& key) {
        // Only the reporting currency matters here, since lifetime earnings are summed in it.
        if (key != QLatin1String(Prefs::currencyKey)) return;
        countRoyalties_ = true;
        refresh_.request();
    });
    // This direct count gives lists, deals and royalties their values before any notice arrives.
    recount();
}

void CatalogFigures::startHealth() {
    if (healthStarted_) return;
    healthStarted_ = true;
    countAllHealth_ = true;
    refresh_.request();
}

void CatalogFigures::noted(const StoreChange& change) {
    if (change.all) {
        countLists_ = countDeals_ = countRoyalties_ = countAllHealth_ = true;
        dirtySongs_.clear();
    } else {
        countLists_ = countLists_ || change.touches(RecordKind::songs) || change.touches(RecordKind::releases);
        countDeals_ = countDeals_ || change.touches(RecordKind::syncDeals);
        countRoyalties_ = countRoyalties_ || change.touches(RecordKind::royalties);
        // Ids are collected only while no full count is pending, because a full count covers every
        // song anyway.
        if (!countAllHealth_) dirtySongs_.unite(change.songIds);
    }
    refresh_.request();
}

int CatalogFigures::criticalOf(const QString& songId) const { return countCritical(store_.health().summary(songId)); }

void CatalogFigures::recount() {
    if (countLists_) {
        songs_ = int(store_.songs().size());
        releases_ = int(store_.releases().size());
        countLists_ = false;
    }
    if (countDeals_) {
        deals_ = int(store_.syncDeals().size());
        openDeals_ = 0;
        for (const SyncDeal& deal : store_.syncDeals())
            if (deal.stage != QLatin1String("Passed") && deal.stage != QLatin1String("Paid")) ++openDeals_;
        countDeals_ = false;
    }
    if (countRoyalties_) {
        currency_ = Prefs::currency();
        MoneySum lifetime;
        for (const RoyaltyEntry& line : store_.royalties())
            if (Money::inCurrency(line.currency, currency_)) lifetime += line.amount;
        lifetime_ = lifetime.value();
        countRoyalties_ = false;
    }
    // Until the cache is ready this only starts the warm-up; when the cache then sends changed,
    // the constructor's handler sets countAllHealth_ again and requests the full count.
    if (healthStarted_ && countAllHealth_ && !store_.health().ready()) {
        // The store works the whole catalogue out on the pool and says when it is done.
        store_.health().warm();
        dirtySongs_.clear();
    } else if (healthStarted_) {
        if (countAllHealth_) {
            criticalBySong_.clear();
            critical_ = 0;
            const HealthSummaries& all = store_.health().summaries();
            for (auto it = all.cbegin(); it != all.cend(); ++it)
                if (const int n = countCritical(it.value())) {
                    criticalBySong_.insert(it.key(), n);
                    critical_ += n;
                }
            countAllHealth_ = false;
            healthCounted_ = true;
        } else {
            // Adds only the difference to the total. Example: a song that had 2 critical issues
            // and now has 3 adds 1; a song no longer in the store counts 0, so its 2 are
            // subtracted and it leaves the map.
            for (const QString& id : std::as_const(dirtySongs_)) {
                const RecordId key(id);
                const int now = store_.song(id) ? criticalOf(id) : 0;
                critical_ += now - criticalBySong_.value(key);
                if (now)
                    criticalBySong_.insert(key, now);
                else
                    criticalBySong_.remove(key);
            }
        }
        dirtySongs_.clear();
        healthScore_ = store_.health().catalogScore();
    } else {
        // Before startHealth() the flag stays set, so the first count after it covers the whole
        // catalogue.
        countAllHealth_ = true;
        dirtySongs_.clear();
    }
    // Sent after every recount, even when no figure moved.
    emit changed();
}
