// Imports written off the main thread and patched into memory on it.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/parallel.h"
#include "store/catalog_store.h"
#include "store/catalog_store_operation.h"
#include "store/earnings.h"
#include "store/failure_text.h"
#include "store/prefs.h"
#include "store/sqlite_db.h"
#include "store/store_checkpoints.h"
#include "store/write_lock_wait.h"

namespace {

size_t recordCount(const DeletedBundle& bundle) {
    size_t count = 0;
    forEachRecordType([&]<class R>() { count += bundle.list<R>().size(); });
    return count;
}

// The order a load gives (songs newest first, a song without a usable date last;
// credits by their place), kept among equals.
double loadOrderKey(const Song& song) {
    const double at = song.addedAt.secondsSince1970;
    return std::isfinite(at) ? -at : std::numeric_limits<double>::infinity();
}
std::int64_t loadOrderKey(const Credit& credit) { return credit.sortIndex; }

// Puts the list in the order and the slots a load gives it (slots from 0, none free): a
// new list unless it has them already.
template <class R>
void sortAsLoaded(RecordList<R>& list) {
    std::vector<const R*> order = list.pointers();
    const auto before = [](const R* a, const R* b) { return loadOrderKey(*a) < loadOrderKey(*b); };
    const bool dense = list.firstSlot().value == 0 && list.freeSlots() == 0;
    if (dense && std::is_sorted(order.begin(), order.end(), before)) return;
    std::stable_sort(order.begin(), order.end(), before);
    RecordList<R> sorted;
    sorted.reserveSlots(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) sorted.putAt(RecordSlot{std::int32_t(i)}, *order[i]);
    sorted.recount();
    list = std::move(sorted);
}

}  // namespace

CatalogStore::ImportTicket CatalogStore::prepareImport(DeletedBundle bundle) {
    requireWritable();
    ImportTicket ticket;
    ticket.database = dbPath();
    ticket.currency = Prefs::currency();
    forEachRecordType([&]<class R>() { ticket.rows[CatalogRecordTypes::indexOf<R>()] = qint64(list<R>().size()); });
    if (recordCount(bundle) > patchLimit) ticket.base = snapshot();
    ticket.bundle = std::move(bundle);
    auto changed = std::make_shared<ChangedSince>();
    changedSince_.push_back(changed);
    ticket.changed = std::move(changed);
    return ticket;
}

CatalogStore::WrittenImport CatalogStore::writeImport(ImportTicket ticket) {
    WrittenImport written;
    try {
        SQLiteDB db(ticket.database);
        StoreCheckpoints::opened(ticket.checkpoints, db);
        if (ticket.base) {
            WriteLockWait::write(db, ticket.lockWait,
                                 [&] { bulkTransaction(db, [&] { writeBundle(db, ticket.bundle, ticket.rows); }); });
            // The journal is copied into the database file here, not on the next save.
            try {
                db.exec("PRAGMA wal_checkpoint(PASSIVE);");
            } catch (...) {
            }
        } else {
            WriteLockWait::write(db, ticket.lockWait,
                                 [&] { db.transaction([&] { writeBundle(db, ticket.bundle, ticket.rows); }); });
        }
    } catch (const std::exception& error) {
        throw FailureText::failed(ticket.notSaved, error);
    }
    forEachRecordType([&]<class R>() {
        const std::vector<R>& records = ticket.bundle.list<R>();
        if (records.empty()) return;
        written.notice.kinds |= recordKind<R>();
        QSet<QString>& ids = written.notice.ids(recordKind<R>());
        ids.reserve(qsizetype(records.size()));
        for (const R& record : records) ids.insert(record.id);
    });
    if (ticket.base) written.merged = merged(*ticket.base, ticket.bundle, ticket.currency);
    written.bundle = std::move(ticket.bundle);
    written.changed = std::move(ticket.changed);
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
            list = std::const_pointer_cast<RecordList<R>>(base.lists_.get<R>());
            return;
        }
        merges.push_back([&list, &adding, &base] {
            // A copy shares the base's chunks; only the chunks written are copied.
            list = std::make_shared<RecordList<R>>(base.list<R>());
            RecordPositions<R> where;
            where.build(*list);
            for (const R& record : adding) {
                if (const auto slot = where.find(*list, record.id))
                    list->writable(*slot) = record;
                else
                    where.added(record.id, list->append(record));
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

template <class R>
void CatalogStore::refreshFromDatabase(const QSet<QString>& ids) {
    std::vector<RecordSlot> gone;
    for (const QString& id : ids) {
        std::vector<R> stored = db_->allWhere<R>(QStringLiteral("id"), id);
        if (!stored.empty())
            place(std::move(stored.front()));
        else if (const auto slot = positions<R>().find(list<R>(), id))
            gone.push_back(*slot);
    }
    if (!gone.empty()) eraseAt<R>(gone);
}

void CatalogStore::adoptImport(WrittenImport written) {
    Operation operation(*this);
    // From here on the import's own changes are made: no longer noted for it.
    const std::shared_ptr<const ChangedSince> meanwhile = std::move(written.changed);
    std::erase_if(changedSince_, [&](const std::weak_ptr<ChangedSince>& watcher) {
        return watcher.expired() || watcher.lock() == meanwhile;
    });
    // Still named in a notice for the whole catalogue, for views that follow records.
    const auto nameWritten = [&] {
        pending_.kinds |= written.notice.kinds;
        forEachRecordType([&]<class R>() {
            QSet<QString>& ids = pending_.ids(recordKind<R>());
            if (ids.isEmpty())
                ids = std::move(written.notice.ids(recordKind<R>()));
            else
                ids.unite(written.notice.ids(recordKind<R>()));
        });
    };
    if (meanwhile && meanwhile->whole) {
        // The catalogue was replaced meanwhile (a reload, a restore): the database
        // alone knows which came last.
        reloadAll();
        nameWritten();
    } else {
        if (written.merged && meanwhile) {
            swapIn(std::move(*written.merged));
            nameWritten();
        } else {
            patch(written.bundle);
        }
        // Records saved or deleted while the import was written were written before or
        // after it: the database holds whichever came last, and so does memory now.
        if (meanwhile) {
            try {
                forEachRecordType(
                    [&]<class R>() { refreshFromDatabase<R>(meanwhile->ids[CatalogRecordTypes::indexOf<R>()]); });
            } catch (const std::exception&) {
                reloadAll();
            }
        }
    }
    // Let go of what the import held off the main thread.
    Parallel::detachOrRunHere([held = std::make_shared<WrittenImport>(std::move(written))]() mutable { held.reset(); });
}
