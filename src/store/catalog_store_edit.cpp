// Several records in one transaction with one notice.
#include "store/catalog_store.h"
#include "store/catalog_store_operation.h"
#include "store/sqlite_db.h"
#include "store/store_edit.h"

// An edit begun inside another edit's body joins the outer one: its saves and removals queue on
// the outer StoreEdit, and they reach memory only when the outer transaction has committed.
void CatalogStore::edit(const std::function<void(StoreEdit&)>& body) {
    requireWritable();
    if (edit_) {
        body(*edit_);  // joins the edit under way
        return;
    }
    StoreEdit change(*this);
    edit_ = &change;
    // edit_ is cleared on every exit: if it were left set after a throw, a later edit would join a
    // StoreEdit that no longer exists. When the body or the commit throws, no step runs, so memory
    // keeps what the database kept.
    try {
        db_->transaction([&] { body(change); });
    } catch (...) {
        edit_ = nullptr;
        throw;
    }
    edit_ = nullptr;
    Operation operation(*this);
    change.apply();
}

template <class R>
R StoreEdit::save(const R& record) {
    R stored = store_.prepared(record);
    store_.db_->save(stored);
    // A save ends the current batch of removals, so the steps keep the order of the calls. For
    // example, remove A, save B, remove C makes three steps.
    removals_.reset();
    steps_.push_back([this, stored] { store_.place(stored); });
    return stored;
}

template <class R>
void StoreEdit::remove(const R& record) {
    store_.db_->template deleteById<R>(record.id);
    // Removals of one kind in a row share one id set and one step. The step holds the set by
    // shared pointer, so ids added after it was queued are still erased by it.
    if (!removals_ || removing_ != recordKind<R>()) {
        removing_ = recordKind<R>();
        removals_ = std::make_shared<QSet<QString>>();
        steps_.push_back([this, ids = removals_] { store_.eraseIds<R>(*ids); });
    }
    removals_->insert(record.id);
}

void StoreEdit::apply() {
    for (const auto& step : steps_) step();
    steps_.clear();
}

#define CADENZO_STORE_EDIT(R)                \
    template R StoreEdit::save<R>(const R&); \
    template void StoreEdit::remove<R>(const R&);

CADENZO_STORE_EDIT(Song)
CADENZO_STORE_EDIT(Credit)
CADENZO_STORE_EDIT(Release)
CADENZO_STORE_EDIT(ReleaseTrack)
CADENZO_STORE_EDIT(SampleClearance)
CADENZO_STORE_EDIT(SyncDeal)
CADENZO_STORE_EDIT(RoyaltyEntry)
CADENZO_STORE_EDIT(FileLink)
