// The judgment of the user's catalogue file that its first write waits for.
#include <QMetaObject>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stop_token>

#include "platform/parallel.h"
#include "store/catalog_file.h"
#include "store/catalog_store.h"
#include "store/prefs.h"
#include "store/sqlite_db.h"
#include "store/store_error.h"

namespace {

const QString kJudgingCause =
    QStringLiteral("The catalog is still being checked for damage, as at every start: nothing is written to it until "
                   "the check ends.");

}  // namespace

struct CatalogStore::PendingJudgment {
    QString path;  // the file judged
    std::stop_source stop;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::exception_ptr failure;

    void wait() {
        std::unique_lock lock(mutex);
        ended.wait(lock, [&] { return done; });
    }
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
        std::lock_guard lock(pending->mutex);
        pending->failure = failure;
        // Posted before `done`, as the records' arrival is: the store waits for it before it goes.
        QMetaObject::invokeMethod(
            this,
            [this, arrived = pending.get()] {
                if (pendingJudgment_.get() == arrived) finishJudging();
            },
            Qt::QueuedConnection);
        pending->done = true;
        pending->ended.notify_all();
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

void CatalogStore::fallBackAfterJudging(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        if (fallBack(error)) {
            // The records shown were the user's file's: the temporary catalogue's (none) take
            // their place, with a notice for the whole catalogue.
            swapIn(replacement({}, Prefs::currency()));
            openedRevision_ = revision_;
            emit catalogFileChanged();
            emit loadFailed(*openingFailure_);
            return;
        }
        // No temporary catalogue to be had: the file stays open for reading, and nothing is
        // written into it.
        judgment_ = Judgment::damaged;
        recordsUnreadable_ = true;
        if (!openingFailure_) openingFailure_ = errorText(error);
        emit loadFailed(errorText(error));
    }
}

void CatalogStore::noticeDamage() {
    const std::exception_ptr damage = foundDamage_->take();
    if (!damage) return;
    // Of the file a backup was made of: the user's catalogue, as long as it is open.
    if (fallback_ || judgment_ == Judgment::damaged) return;
    dropJudgment();
    fallBackAfterJudging(damage);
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
