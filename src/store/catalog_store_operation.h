#pragma once

// Internal to the catalogue store's own files.

#include "store/catalog_store.h"

// One public operation of the store: what it changes in memory is gathered while it
// runs, and the outermost operation sends the one notice when it ends (also when it
// ends by an exception, for what it changed before). Operations nest: a save inside
// removeTrack, a toggle calling save, an edit inside an edit.
class CatalogStore::Operation {
public:
    explicit Operation(CatalogStore& store) : store_(store) { ++store_.operationDepth_; }
    ~Operation() {
        if (--store_.operationDepth_ == 0) store_.sendNotice();
    }
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

private:
    CatalogStore& store_;
};
