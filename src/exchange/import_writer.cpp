#include "exchange/import_writer.h"

#include "platform/error.h"
#include "store/catalog_store.h"

namespace ImportWriter {

void write(CatalogStore& store, const DeletedBundle& bundle) {
    if (!store.backupNow(QStringLiteral("before-import")))
        throw AppError(AppError::Domain::store,
                       QStringLiteral("The catalog couldn't be backed up before the import, so nothing was imported."));
    store.insert(bundle);
}

}  // namespace ImportWriter
