#pragma once

#include <exception>

#include "store/catalog_backups.h"
#include "store/catalog_backups.h"
#include "store/catalog_store.h"
#include "store/deleted_bundle.h"

// The one way an import reaches the catalogue: a database backup with the reason
// "before-import", then every record of the bundle written by insert-or-replace on its id in
// one transaction, then the records put into memory like any edit, with one notice.
//
// In three steps, so that the backup and the write run as a job: prepare() and finish() on
// the main thread (the store's), run() on any thread.
namespace ImportWriter {

struct Ticket {
    CatalogBackups::BackupTicket backup;
    CatalogStore::ImportTicket import;
};

struct Written {
    CatalogBackups::Made backup;
    CatalogStore::WrittenImport import;
    std::exception_ptr failure;  // the write's, after the backup was made
};

// Names the backup. Throws AppError when it cannot be made (nothing is written).
Ticket prepare(CatalogStore& store, DeletedBundle&& bundle);
// Checks that the catalogue's disk has room for the backup and the records, then makes the
// backup, throwing AppError when either fails (nothing is written, the figures or the cause
// told), then writes.
Written run(Ticket ticket);
// Records the backup, then puts the written records into memory; throws the write's
// error instead when it failed (rolled back: the catalogue stays as it was). What the backup's
// prune set aside is reported, or, `leftToCaller`, returned in words for the caller to say
// beside its own (CatalogBackups::withSetAside()); empty when it set none aside.
QString finish(CatalogStore& store, Written written,
               CatalogBackups::SetAside setAside = CatalogBackups::SetAside::reported);

// All three on the calling thread.
void write(CatalogStore& store, const DeletedBundle& bundle);
// The same, letting go of the bundle once it is in.
void write(CatalogStore& store, DeletedBundle&& bundle);

}  // namespace ImportWriter
