#include "ui/rights/rights_kept_rows.h"

#include "app/core/app_context.h"
#include "app/core/ordered_rows.h"
#include "store/catalog_store.h"

RightsKeptRows::RightsKeptRows(AppContext& app, Options options) : app_(app), options_(options) {
    connect(&app_.store(), &CatalogStore::changed, this, &RightsKeptRows::followStore);
}

void RightsKeptRows::show(Shown shown) {
    shown_ = std::move(shown);
    if (!kept_) load();
}

void RightsKeptRows::hide(const RowListener* table) {
    if (shown_.table == table) shown_ = {};
}

void RightsKeptRows::followStore(const StoreChange& change) {
    // At once, before anything reads the rows again: the table hears of every row that
    // changes, and a whole-catalogue change replaces the rows inside a reset.
    if (kept_) read_.follow(change, [this](const StoreChange& c) { followRows(c); });
}

void RightsKeptRows::followRows(const StoreChange& change) {
    if (!model_.wantsRebuild(change)) {
        model_.apply(app_.store(), change, shown_.table ? *shown_.table : RowListener::none());
    } else if (shown_.table) {
        load();
    } else {
        // Read again when next shown; meanwhile the rows take no room.
        kept_ = false;
        model_.adopt({}, app_.store());
    }
}

void RightsKeptRows::load() {
    kept_ = true;
    const QString query = model_.query();
    read_.start(
        app_, this, QStringLiteral("rights.rows"), options_.readInBackgroundFrom,
        [query](const CatalogReader& catalog) { return RightsModel::load(catalog, query); },
        [this](RightsModel::Loaded loaded) {
            resetting([&] { model_.adopt(std::move(loaded), app_.store()); });
            if (read_.reading) read_.caughtUp([this](const StoreChange& c) { followRows(c); });
            if (shown_.read) shown_.read();
        });
}

void RightsKeptRows::resetting(const std::function<void()>& change) {
    if (shown_.resetting)
        shown_.resetting(change);
    else
        change();
}
