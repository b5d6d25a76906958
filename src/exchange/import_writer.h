#pragma once

#include "store/deleted_bundle.h"

class CatalogStore;

// The one way an import reaches the catalogue: a database backup with the reason
// "before-import", then every record of the bundle written by insert-or-replace on its id in
// one transaction, then the catalogue reloaded. Main thread (the store's).
namespace ImportWriter {

// Throws AppError when the backup cannot be made (nothing is written) and the store's
// error when the write fails (rolled back: the catalogue stays as it was).
void write(CatalogStore& store, const DeletedBundle& bundle);
// The same, letting go of the bundle once it is written (before the catalogue is reloaded),
// so that a large import is not held twice.
void write(CatalogStore& store, DeletedBundle&& bundle);

}  // namespace ImportWriter
