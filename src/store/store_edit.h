#pragma once

#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "model/record_set.h"

class CatalogStore;

// The writes of one CatalogStore::edit() body (batch apply, imports, bulk edits,
// duplicates, split changes, track moves): each row is written at once inside the
// edit's transaction, and memory follows only after the transaction committed, in
// the order of the calls. Reads through store() therefore see the catalogue as it was
// before the edit. Each call throws DBError when its row cannot be written, which
// ends the edit with nothing changed. Only valid inside the body.
class StoreEdit {
public:
    StoreEdit(const StoreEdit&) = delete;
    StoreEdit& operator=(const StoreEdit&) = delete;

    // Insert-or-replace by id. A song gets updatedAt = now and its key normalised, a
    // sync deal updatedAt = now, exactly as the single saves do; a file link's path is
    // forgotten by the file-existence cache. Returns the record as it is stored.
    template <class R>
    R save(const R& record);
    // Deletes the record's row by id (only that row: a song's children stay).
    template <class R>
    void remove(const R& record);

    const CatalogStore& store() const { return store_; }

private:
    friend class CatalogStore;
    explicit StoreEdit(CatalogStore& store) : store_(store) {}
    // Puts every write into memory, in order; runs after the commit.
    void apply();

    CatalogStore& store_;
    std::vector<std::function<void()>> steps_;
    // Removals of one type that follow one another are taken out in one pass.
    RecordKind removing_{};
    std::shared_ptr<QSet<QString>> removals_;
};
