// The judgment of the user's catalogue file that its first write waits for.
#include <QDir>
#include <exception>
#include <stop_token>

#include "platform/parallel.h"
#include "store/catalog_file.h"
#include "store/catalog_store.h"
#include "store/failure_text.h"
#include "store/pool_arrival.h"
#include "store/prefs.h"
#include "store/sqlite_db.h"
#include "store/store_error.h"

namespace {

const QString kJudgingCause =
    QStringLiteral("The catalog is still being checked for damage, as at every start: nothing is written to it until "
                   "the check ends.");

// What a backup that found the open catalogue at `path` damaged (`cause`) says: the catalogue
// was open and in use (it did not fail to open), the backup made nothing and changed nothing,
// and the file is written to no more, the temporary catalogue in its place once `replaced`.
QString damagedAsBackedUp(const QString& path, const QString& cause, bool replaced) {
    return QStringLiteral(
               "The backup couldn't be saved: your catalog “%1” was found damaged as it was backed up. %2 "
               "Nothing was changed: no backup was made, ")
               .arg(QDir::toNativeSeparators(path), cause) +
           (replaced ? QStringLiteral("nothing more is written into the catalog, and a temporary catalog takes its "
                                      "place until Restore from Backup… puts one of its backups there.")
                     : QStringLiteral("and nothing more is written into the catalog until Restore from Backup… puts "
                                      "one of its backups in its place."));
}

}  // namespace

struct CatalogStore::PendingJudgment : PoolArrival {
    QString path;  // the file judged
};

QString CatalogStore::judgingRefusal() { return kJudgingCause; }

void CatalogStore::dropJudgment() {
    if (!pendingJudgment_) return;
    const std::shared_ptr<PendingJudgment> pending = std::exchange(pendingJudgment_, nullptr);
    pending->stop.request_stop();
    pending->wait();  // its arrival, posted already, goes unheard
}

void CatalogStore::judge(Loading loading) {
    dropJudgment();
    if (judgment_ == Judgment::damaged) return;
    if (judgment_ == Judgment::whole) {
        afterJudged();
        return;
    }
    auto pending = std::make_shared<PendingJudgment>();
    pending->path = db_->path();
    if (loading == Loading::now) {
        try {
            CatalogFile::requireWhole(pending->path, CatalogFile::Check::full);
        } catch (...) {
            fallBackAfterJudging(std::current_exception());
            return;
        }
        afterJudged();
        return;
    }
    pendingJudgment_ = pending;
    // The check reads every page and matches every index against its table: some seconds
    // at 100,000 songs, on a read-only connection of its own, beside the reading of the records.
    Parallel::detach([this, pending] {
        std::exception_ptr failure;
        try {
            CatalogFile::requireWhole(pending->path, CatalogFile::Check::full, pending->stop.get_token());
        } catch (...) {
            failure = std::current_exception();
        }
        pending->failure = failure;
        pending->arrive(this, [this, arrived = pending.get()] {
            if (pendingJudgment_.get() == arrived) finishJudging();
        });
    });
}

void CatalogStore::finishJudging() {
    if (!pendingJudgment_) return;
    // The records first: a judgment is of the file whose records the store holds.
    joinLoad();
    if (!pendingJudgment_) return;  // the store fell back meanwhile
    const std::shared_ptr<PendingJudgment> pending = std::exchange(pendingJudgment_, nullptr);
    pending->wait();
    // Of a file let go of since, its result says nothing.
    if (!db_ || db_->path() != pending->path) return;
    // The records could not be read: written to only by what replaces it whole.
    if (recordsUnreadable_) {
        judgment_ = Judgment::damaged;
        return;
    }
    if (pending->failure) {
        fallBackAfterJudging(pending->failure);
        return;
    }
    afterJudged();
    emit judged();
}

void CatalogStore::wholeAgain() {
    dropJudgment();
    judgment_ = Judgment::whole;
    // What was found in the file before it was written anew is of no file there now.
    foundDamage_ = std::make_shared<FoundDamage>();
}

void CatalogStore::afterJudged() {
    judgment_ = Judgment::whole;
    // Whole: its quit copies the journal in, as ever.
    db_->leaveJournalOnClose(false);
    ensureIdentity();
    backups_->verifyChanged();
}

void CatalogStore::fallBackAfterJudging(const std::exception_ptr& failure, bool byBackup) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        const QString path = db_->path();
        if (fallBack(error)) {
            // The records shown were the user's file's: the temporary catalogue's (none) take
            // their place, with a notice for the whole catalogue.
            swapIn(replacement({}, Prefs::currency()));
            openedRevision_ = revision_;
            emit catalogFileChanged();
            emit loadFailed(byBackup ? damagedAsBackedUp(path, FailureText::causeOf(error), true) : *openingFailure_);
            return;
        }
        // No temporary catalogue to be had: the file stays open for reading, and nothing is
        // written into it.
        judgment_ = Judgment::damaged;
        recordsUnreadable_ = true;
        if (!openingFailure_) openingFailure_ = errorText(error);
        emit loadFailed(byBackup ? damagedAsBackedUp(path, FailureText::causeOf(error), false) : errorText(error));
    }
}

bool CatalogStore::noticeDamage() {
    const std::exception_ptr damage = foundDamage_->take();
    if (!damage) return false;
    // Of the file a backup was made of: the user's catalogue, as long as it is open.
    if (fallback_ || judgment_ == Judgment::damaged) return false;
    dropJudgment();
    fallBackAfterJudging(damage, true);
    return true;
}

bool CatalogStore::mayWrite(const QString& whatFailed) {
    noticeDamage();
    if (!joinLoad()) return false;
    if (!judging()) return true;
    report(StoreError((whatFailed.isEmpty() ? QStringLiteral("Nothing was changed.") : whatFailed) +
                      QLatin1Char(' ') + kJudgingCause));
    return false;
}

void CatalogStore::requireWritable() {
    noticeDamage();
    requireRecords();
    if (judging()) throw StoreError(kJudgingCause);
}
