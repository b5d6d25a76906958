#pragma once

#include <exception>

#include "platform/toast_sink.h"
#include "store/catalog_store.h"
#include "store/store_edit.h"

// Single-record writes that tell the caller whether they took: the record editors stay
// open when their save fails, so nothing typed is lost. A failure is shown as an error
// toast and leaves the catalogue as it was.
namespace RecordWrite {

template <class R>
bool save(CatalogStore& store, ToastSink& toasts, const R& record) {
    try {
        store.edit([&](StoreEdit& edit) { edit.save(record); });
        return true;
    } catch (const std::exception& error) {
        toasts.report(error);
        return false;
    }
}

template <class R>
bool remove(CatalogStore& store, ToastSink& toasts, const R& record) {
    try {
        store.edit([&](StoreEdit& edit) { edit.remove(record); });
        return true;
    } catch (const std::exception& error) {
        toasts.report(error);
        return false;
    }
}

// Whether the store's list of R holds a record with this id (exact text). Records of
// the songs named first are looked at before the whole list.
template <class R>
bool stored(const CatalogStore& store, const QString& id, std::initializer_list<QString> likelySongs = {}) {
    for (const QString& songId : likelySongs)
        for (const auto at : store.index().positionsOf<R>(songId))
            if (store.list<R>()[at].id == id) return true;
    for (const R& record : store.list<R>())
        if (record.id == id) return true;
    return false;
}

}  // namespace RecordWrite
