// The undo of deletes, and bundles of records inserted whole.
#include "store/record_bundles.h"

#include "store/catalog_store.h"
#include "store/sqlite_db.h"

void RecordBundles::pushUndo(DeletedBundle bundle, bool trim) {
    undoStack_.push_back(std::move(bundle));
    // With trim set, the oldest bundle at the front is dropped once the stack passes undoLimit, so
    // a 21st push keeps the newest 20. Without trim, the stack grows past the limit.
    if (trim && undoStack_.size() > size_t(undoLimit)) undoStack_.erase(undoStack_.begin());
    emit undoStackChanged();
}

void RecordBundles::clearUndo() {
    undoStack_.clear();
    emit undoStackChanged();
}

void RecordBundles::undoLastDelete() {
    if (undoStack_.empty() || !store_.mayWrite()) return;
    const DeletedBundle& bundle = undoStack_.back();
    SQLiteDB& db = store_.db();
    try {
        // Every record type's list in the bundle is saved inside one db.transaction call.
        db.transaction([&] { forEachRecordType([&]<class R>() { db.saveAll(bundle.list<R>()); }); });
    } catch (const std::exception& error) {
        store_.report(error);  // the bundle stays on the stack, so the undo can be tried again
        return;
    }
    // The label is copied first because `bundle` refers to the back element, which pop_back
    // destroys.
    const QString label = bundle.label;
    undoStack_.pop_back();
    emit undoStackChanged();
    // The writes have already committed, so the bundle stays popped even if the reload fails. In
    // that case only the error is reported and no "Restored" notice is sent.
    try {
        store_.loadAll();
    } catch (const std::exception& error) {
        store_.report(error);
        return;
    }
    store_.notify(QStringLiteral("Restored ") + label);
}

void RecordBundles::insert(const DeletedBundle& bundle) {
    store_.requireWritable();
    store_.bulkTransaction([&] { store_.writeBundle(bundle); });
    store_.besideCheckpoint([this] { store_.reloadAll(); });
}

void RecordBundles::insert(DeletedBundle&& bundle) {
    store_.requireWritable();
    store_.bulkTransaction([&] { store_.writeBundle(bundle); });
    { const DeletedBundle written = std::move(bundle); }
    store_.besideCheckpoint([this] { store_.reloadAll(); });
}
