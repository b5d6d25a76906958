#pragma once

#include <QObject>
#include <vector>

#include "store/deleted_bundle.h"

class CatalogStore;

// Bundles of records put back into the store's catalogue: the undo of deletes (the
// store's deletions hand their records to the undo stack here) and bundles inserted
// whole (imports, the sample catalogue). Main thread only, like the store.
class RecordBundles : public QObject {
    Q_OBJECT

public:
    static constexpr int undoLimit = 20;

    explicit RecordBundles(CatalogStore& store) : store_(store) {}

    const std::vector<DeletedBundle>& undoStack() const { return undoStack_; }
    bool canUndoDelete() const { return !undoStack_.empty(); }
    // Writes the newest bundle back; it leaves the stack only once those writes committed.
    void undoLastDelete();
    // Writes every record by insert-or-replace in one transaction, then reloads (one
    // notice for the whole catalogue). Throws DBError; on failure nothing changes.
    void insert(const DeletedBundle& bundle);
    // The same, letting go of the bundle's records once they are written, before the reload:
    // a large import is not held twice.
    void insert(DeletedBundle&& bundle);

signals:
    void undoStackChanged();

private:
    friend class CatalogStore;
    friend class CatalogBackups;
    // Keeps a deletion's records; `trim` keeps only the newest undoLimit.
    void pushUndo(DeletedBundle bundle, bool trim);
    // Empties the stack: after a restore or an erase its bundles no longer apply.
    void clearUndo();

    CatalogStore& store_;
    std::vector<DeletedBundle> undoStack_;
};
