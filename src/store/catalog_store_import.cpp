// Imports written off the main thread and patched into memory on it.
#include "platform/parallel.h"
#include "store/catalog_store.h"
#include "store/catalog_store_operation.h"
#include "store/earnings.h"
#include "store/prefs.h"
#include "store/sqlite_db.h"

namespace {

size_t recordCount(const DeletedBundle& bundle) {
    size_t count = 0;
    forEachRecordType([&]<class R>() { count += bundle.list<R>().size(); });
    return count;
}

}  // namespace

CatalogStore::ImportTicket CatalogStore::prepareImport(DeletedBundle bundle) const {
    ImportTicket ticket;
    ticket.database = dbPath();
    ticket.currency = Prefs::currency();
    forEachRecordType([&]<class R>() { ticket.rows[CatalogRecordTypes::indexOf<R>()] = qint64(list<R>().size()); });
    if (recordCount(bundle) > patchLimit) {
        ticket.base = snapshot();
    } else {
        forEachRecordType([&]<class R>() {
            const std::vector<R>& now = list<R>();
            if (!bundle.list<R>().empty() && now.capacity() - now.size() < bundle.list<R>().size())
                ticket.growFrom.get<R>() = lists_.get<R>();
        });
    }
    ticket.bundle = std::move(bundle);
    return ticket;
}

CatalogStore::WrittenImport CatalogStore::writeImport(ImportTicket ticket) {
    WrittenImport written;
    {
        SQLiteDB db(ticket.database);
        if (ticket.base) {
            bulkTransaction(db, [&] { writeBundle(db, ticket.bundle, ticket.rows); });
            // The journal is copied into the database file here, not on the next save.
            try {
                db.exec("PRAGMA wal_checkpoint(PASSIVE);");
            } catch (...) {
            }
        } else {
            db.transaction([&] { writeBundle(db, ticket.bundle, ticket.rows); });
        }
    }
    forEachRecordType([&]<class R>() {
        const std::vector<R>& records = ticket.bundle.list<R>();
        if (records.empty()) return;
        written.notice.kinds |= recordKind<R>();
        QSet<QString>& ids = written.notice.ids(recordKind<R>());
        ids.reserve(qsizetype(records.size()));
        for (const R& record : records) ids.insert(record.id);
    });
    if (ticket.base) {
        written.baseRevision = ticket.base->revision();
        written.merged = merged(*ticket.base, ticket.bundle, ticket.currency);
    }
    forEachRecordType([&]<class R>() {
        OwnedList<R>& from = ticket.growFrom.get<R>();
        if (!from) return;
        // A little room beyond the new records, for the single saves that follow.
        auto grown = std::make_shared<std::vector<R>>();
        grown->reserve(from->size() + ticket.bundle.list<R>().size() + from->size() / 32);
        grown->insert(grown->end(), from->begin(), from->end());
        written.grown.get<R>() = std::move(grown);
        written.growFrom.get<R>() = std::move(from);
    });
    written.bundle = std::move(ticket.bundle);
    return written;
}

CatalogStore::Replacement CatalogStore::merged(const CatalogSnapshot& base, const DeletedBundle& bundle,
                                               const QString& currency) {
    Replacement made;
    std::vector<std::function<void()>> merges;
    forEachRecordType([&]<class R>() {
        OwnedList<R>& list = made.lists.get<R>();
        const std::vector<R>& adding = bundle.list<R>();
        if (adding.empty()) {
            // Shared: the store copies a list before it changes one a snapshot holds.
            list = std::const_pointer_cast<std::vector<R>>(base.lists_.get<R>());
            return;
        }
        merges.push_back([&list, &adding, &base] {
            list = std::make_shared<std::vector<R>>();
            list->reserve(base.list<R>().size() + adding.size());
            *list = base.list<R>();
            RecordPositions<R> where;
            where.build(*list);
            for (const R& record : adding) {
                if (const auto pos = where.find(*list, record.id)) {
                    (*list)[*pos] = record;
                } else {
                    list->push_back(record);
                    where.appended(*list);
                }
            }
            if constexpr (std::is_same_v<R, Song> || std::is_same_v<R, Credit>) sortAsLoaded(*list);
        });
    });
    Parallel::forEach(merges.size(), [&](size_t i) { merges[i](); });
    made.earnings =
        bundle.royalties.empty() ? base.earnings() : Earnings::of(*made.lists.get<RoyaltyEntry>(), currency);
    indexed(made);
    return made;
}

void CatalogStore::patch(const DeletedBundle& bundle) {
    Operation operation(*this);
    forEachRecordType([&]<class R>() {
        for (const R& record : bundle.list<R>()) place(record);
    });
}

void CatalogStore::adoptImport(WrittenImport written) {
    Operation operation(*this);
    if (written.merged && written.baseRevision == revision_) {
        swapIn(std::move(*written.merged));
        // Still named, for views that follow records rather than the whole catalogue.
        pending_.kinds |= written.notice.kinds;
        forEachRecordType([&]<class R>() {
            QSet<QString>& ids = pending_.ids(recordKind<R>());
            if (ids.isEmpty())
                ids = std::move(written.notice.ids(recordKind<R>()));
            else
                ids.unite(written.notice.ids(recordKind<R>()));
        });
    } else {
        // Small, or the catalogue changed while the import was written: record by record,
        // into the larger blocks made for them where the lists are still those copied.
        forEachRecordType([&]<class R>() {
            if (written.grown.get<R>() && lists_.get<R>() == written.growFrom.get<R>())
                lists_.get<R>() = std::move(written.grown.get<R>());
        });
        patch(written.bundle);
    }
    // Let go of what the import held off the main thread.
    Parallel::detach([held = std::make_shared<WrittenImport>(std::move(written))]() mutable { held.reset(); });
}
