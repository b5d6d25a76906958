#include "exchange/import_writer.h"

#include "platform/error.h"
#include "store/failure_text.h"

namespace ImportWriter {

namespace {

const QString kNoBackup =
    QStringLiteral("The catalog couldn't be backed up before the import, so nothing was imported.");

AppError noBackup() { return AppError(AppError::Domain::store, kNoBackup); }

}  // namespace

Ticket prepare(CatalogStore& store, DeletedBundle&& bundle) {
    const std::optional<CatalogBackups::BackupTicket> backup =
        store.backups().prepareBackup(QStringLiteral("before-import"));
    if (!backup) throw noBackup();
    return Ticket{*backup, store.prepareImport(std::move(bundle))};
}

Written run(Ticket ticket) {
    try {
        CatalogBackups::writeBackup(ticket.backup);
    } catch (const std::exception& error) {
        throw FailureText::failed(kNoBackup, error);  // with what stopped it: a full disk, say
    }
    Written written;
    written.backup = ticket.backup;
    try {
        written.import = CatalogStore::writeImport(std::move(ticket.import));
    } catch (...) {
        written.failure = std::current_exception();
    }
    return written;
}

void finish(CatalogStore& store, Written written) {
    store.backups().finishBackup(written.backup);
    if (written.failure) std::rethrow_exception(written.failure);
    store.adoptImport(std::move(written.import));
}

void write(CatalogStore& store, const DeletedBundle& bundle) { write(store, DeletedBundle(bundle)); }

void write(CatalogStore& store, DeletedBundle&& bundle) { finish(store, run(prepare(store, std::move(bundle)))); }

}  // namespace ImportWriter
