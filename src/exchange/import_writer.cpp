#include "exchange/import_writer.h"

#include <QFileInfo>
#include <cstdint>
#include <type_traits>
#include <variant>

#include "model/composed_texts.h"
#include "platform/error.h"
#include "platform/free_space.h"
#include "store/catalog_backups.h"
#include "store/failure_text.h"
#include "store/store_checkpoints.h"

namespace ImportWriter {

namespace {

const QString kNoBackup =
    QStringLiteral("The catalog couldn't be backed up before the import, so nothing was imported.");

AppError noBackup() { return AppError(AppError::Domain::store, kNoBackup); }

// About what a record takes in the database: its texts (a character a byte, as most are),
// eight bytes a number, and what SQLite keeps beside each row.
template <class R>
std::int64_t storedBytes(const R& record) {
    constexpr std::int64_t kPerRow = 64;
    std::int64_t bytes = kPerRow;
    for (const auto& field : R::fields()) {
        std::visit(
            [&](auto member) {
                const auto& value = record.*member;
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, CompactText> || std::is_same_v<T, RecordId>) {
                    bytes += value.size();
                } else if constexpr (std::is_same_v<T, CompactTextList>) {
                    for (const CompactText& text : value) bytes += text.size() + 3;
                } else {
                    bytes += 8;
                }
            },
            field.member);
    }
    return bytes;
}

// What an import writes: the backup before it (a copy of the database and its journal)
// and its records twice over, in the write-ahead journal and then in the database with
// their index entries.
std::int64_t importBytes(const CatalogStore::ImportTicket& import) {
    std::int64_t records = 0;
    forEachRecordType([&]<class R>() {
        for (const R& record : import.bundle.list<R>()) records += storedBytes(record);
    });
    const QString database = import.database;
    const std::int64_t backup = QFileInfo(database).size() + QFileInfo(database + QStringLiteral("-wal")).size();
    return backup + 2 * records;
}

// Throws AppError, nothing written, when the catalogue's disk lacks room for the import.
void requireRoom(const Ticket& ticket) {
    try {
        FreeSpace::require(QFileInfo(ticket.import.database).absolutePath(), importBytes(ticket.import),
                           QStringLiteral("The import"));
    } catch (const FreeSpace::NotEnoughSpace& error) {
        throw AppError(AppError::Domain::store, error.text() + QStringLiteral(" Nothing was imported."));
    }
    StoreCheckpoints::reachRoomChecked(ticket.import.checkpoints);
}

// Every imported text in one form, whatever the file wrote: a search, a match by title and
// a comparison then meet the same characters for the same letters.
void composeImportedTexts(DeletedBundle& bundle) {
    forEachRecordType([&]<class R>() {
        for (R& record : bundle.list<R>()) RecordFields::composeTexts(record);
    });
}

}  // namespace

Ticket prepare(CatalogStore& store, DeletedBundle&& bundle) {
    const std::optional<CatalogBackups::BackupTicket> backup =
        store.backups().prepareBackup(QStringLiteral("before-import"));
    if (!backup) throw noBackup();
    return Ticket{*backup, store.prepareImport(std::move(bundle))};
}

Written run(Ticket ticket) {
    requireRoom(ticket);
    Written written;
    try {
        written.backup = CatalogBackups::writeBackup(ticket.backup);
    } catch (const std::exception& error) {
        throw FailureText::failed(kNoBackup, error);  // with what stopped it: a full disk, say
    }
    try {
        composeImportedTexts(ticket.import.bundle);
        written.import = CatalogStore::writeImport(std::move(ticket.import));
    } catch (...) {
        written.failure = std::current_exception();
    }
    return written;
}

QString finish(CatalogStore& store, Written written, CatalogBackups::SetAside setAside) {
    // A write that failed says its own failure: what the prune set aside is said apart.
    store.backups().finishBackup(written.backup,
                                 written.failure ? CatalogBackups::SetAside::reported : setAside);
    if (written.failure) std::rethrow_exception(written.failure);
    store.adoptImport(std::move(written.import));
    return setAside == CatalogBackups::SetAside::leftToCaller ? CatalogBackups::setAsideWords(written.backup)
                                                              : QString();
}

void write(CatalogStore& store, const DeletedBundle& bundle) { write(store, DeletedBundle(bundle)); }

void write(CatalogStore& store, DeletedBundle&& bundle) { finish(store, run(prepare(store, std::move(bundle)))); }

}  // namespace ImportWriter
