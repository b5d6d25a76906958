#include "exchange/import_writer.h"

#include "platform/error.h"
#include "store/catalog_store.h"

namespace ImportWriter {

namespace {

void backUp(CatalogStore& store) {
    if (!store.backupNow(QStringLiteral("before-import")))
        throw AppError(AppError::Domain::store,
                       QStringLiteral("The catalog couldn't be backed up before the import, so nothing was imported."));
}

}  // namespace

void write(CatalogStore& store, const DeletedBundle& bundle) {
    backUp(store);
    store.insert(bundle);
}

void write(CatalogStore& store, DeletedBundle&& bundle) {
    backUp(store);
    store.insert(std::move(bundle));
}

}  // namespace ImportWriter
