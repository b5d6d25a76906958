// Opening the catalogue: the user's, or, when it cannot be opened or its records cannot
// be read, a temporary one in its place; and the user's again in the temporary one's place.
#include <sqlite3.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <exception>

#include "platform/parallel.h"
#include "platform/temporary_catalog_folder.h"
#include "store/backup_files.h"
#include "store/catalog_backups.h"
#include "store/catalog_file.h"
#include "store/catalog_identity.h"
#include "store/catalog_store.h"
#include "store/catalog_store_operation.h"
#include "store/failure_text.h"
#include "store/journal_files.h"
#include "store/prefs.h"
#include "store/sqlite_db.h"
#include "store/store_error.h"

namespace {

// A catalogue another program holds locked at start is waited for this long before the
// temporary one is used.
constexpr std::chrono::milliseconds kOpeningLockWait{3000};
// "Try Again" runs on the main thread: it waits only a moment.
constexpr std::chrono::milliseconds kRetryLockWait{500};
// The main connection's everyday statements run on the main thread too: a lock another
// program holds fails them soon (an edit the inspector could not save stays a draft and is
// saved later) rather than freezing the window for seconds each time.
constexpr std::chrono::milliseconds kEverydayLockWait{100};

const QString kCatalogFileName = QStringLiteral("Cadenzo.sqlite");

// Whether this process may write in the file or folder at `path`: no error, or the errno
// that says why not.
int writeDenied(const QString& path) { return ::access(QFile::encodeName(path).constData(), W_OK) == 0 ? 0 : errno; }

bool deniedAsReadOnly(int denied) { return denied == EACCES || denied == EPERM || denied == EROFS; }

// Why the catalogue file at `path` cannot be written, when it cannot: its disk or itself read-only.
std::optional<QString> fileReadOnly(const QString& path) {
    const int denied = writeDenied(path);
    if (!deniedAsReadOnly(denied)) return std::nullopt;
    return denied == EROFS ? QStringLiteral("The catalog's disk is read-only.")
                           : QStringLiteral("The catalog file is read-only.");
}

// A connection to a file found not to be the whole catalogue it should be closes without
// copying the pages its journal holds into it, or removing the journal: they may be the only
// copy of what the file lost. A journal it made itself, empty, goes as usual.
void leaveJournalAsFound(SQLiteDB& db) { db.leaveJournalOnClose(CatalogFile::journalHoldsPages(db.path())); }

QString withoutFullStop(QString text) {
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return text;
}

}  // namespace

CatalogStore::CatalogStore(Opened opened, HealthRules rules, Loading loading, QObject* parent)
    : QObject(parent),
      health_(*this, std::move(rules)),
      earnings_(*this),
      bundles_(*this),
      backups_(std::make_unique<CatalogBackups>(*this)) {
    forEachRecordType([&]<class R>() { lists_.get<R>() = std::make_shared<RecordList<R>>(); });
    // What backups and restores killed in an earlier run left behind: in the user's data folder
    // too when the temporary catalogue takes its place (a restore killed over a damaged
    // catalogue leaves its working copy there, and the catalogue still fails).
    BackupFiles::removeLeftovers(opened.folder, CatalogBackups::backupsFolderOf(opened.folder));
    if (opened.fallback)
        BackupFiles::removeLeftovers(opened.fallback->folder, CatalogBackups::backupsFolderOf(opened.fallback->folder));
    fallsBackWhenUnreadable_ = !opened.fallback;
    startedNew_ = std::move(opened.startedNew);
    take(std::move(opened));
    readRecords(loading);
    earnings_.followCurrency();
}

void CatalogStore::take(Opened&& opened) {
    folder_ = opened.folder;
    db_ = std::move(opened.db);
    judgment_ = opened.judged ? Judgment::whole : Judgment::pending;
    foundDamage_ = std::make_shared<FoundDamage>();  // a backup of another file finds nothing of this one
    temporaryFolder_ = std::move(opened.temporaryFolder);
    if (opened.fallback)
        openingFailure_ = QStringLiteral("Couldn't open your catalog (") + withoutFullStop(opened.fallback->reason) +
                          QStringLiteral("). Using a temporary catalog.");
    fallback_ = std::move(opened.fallback);
    backups_->recount();
}

CatalogStore::Opened::Opened() = default;
CatalogStore::Opened::Opened(Opened&&) noexcept = default;
CatalogStore::Opened& CatalogStore::Opened::operator=(Opened&&) noexcept = default;
CatalogStore::Opened::~Opened() = default;

void CatalogStore::open(const QString& folder, const QString& fileName, const Untrusted* untrusted, Loading loading) {
    folder_ = folder;
    untrusted_ = untrusted != nullptr;
    forEachRecordType([&]<class R>() { lists_.get<R>() = std::make_shared<RecordList<R>>(); });
    if (!QDir().mkpath(folder)) throw StoreError(QStringLiteral("The folder “%1” could not be created.").arg(folder));
    // What backups and restores killed in an earlier run left behind.
    if (!untrusted) BackupFiles::removeLeftovers(folder, backups_->backupsFolder());
    try {
        if (untrusted) {
            CatalogBackups::requireUntrustedLength(QDir(folder).filePath(fileName), untrusted->name);
            db_ = std::make_unique<SQLiteDB>(QDir(folder).filePath(fileName));
            CatalogBackups::guardUntrusted(*db_, untrusted->name);
            prepareSchema(*db_);
        } else {
            bool judged = false;
            db_ = openDatabase(folder, fileName, kOpeningLockWait, {}, &judged);
            judgment_ = judged ? Judgment::whole : Judgment::pending;
        }
        if (!untrusted) {
            readRecords(loading);
            return;
        }
        Operation operation(*this);
        loadAll();  // a backup that does not load must not be restored
        openedRevision_ = revision_;
    } catch (const DBError&) {
        if (untrusted && db_ && db_->workLimitReached())
            throw StoreError(QStringLiteral("“%1” is not a catalog backup: reading it takes far more work than a "
                                            "catalog of its size needs.")
                                 .arg(untrusted->name));
        throw;
    }
}

void CatalogStore::readRecords(Loading loading) {
    if (loading == Loading::onPool) {
        startLoading();
        judge(loading);
        return;
    }
    {
        Operation operation(*this);
        // No one listens yet: the failure waits for whoever shows failures.
        try {
            swapIn(replacement(readLists(nullptr, db_->path(), checksIndexes()), Prefs::currency()));
        } catch (const std::exception& error) {
            if (!fallBack(error)) {
                // Its records unreadable, the file is written to only by what replaces it whole.
                judgment_ = Judgment::damaged;
                if (!openingFailure_) openingFailure_ = errorText(error);
            }
            openedRevision_ = revision_;
            return;
        }
    }
    judge(loading);
    openedRevision_ = revision_;
}

void CatalogStore::ensureIdentity() {
    try {
        if (!CatalogIdentity::of(*db_).isEmpty()) return;
        CatalogIdentity::ensure(*db_);
    } catch (const DBError&) {
        return;  // none of its backups count as its own until a start can write one
    }
    backups_->recount();
}

bool CatalogStore::fallBack(const std::exception& error) {
    if (!fallsBackWhenUnreadable_ || fallback_) return false;
    dropJudgment();  // of the file let go of
    // Closing the connection to the user's file is all that happens to it: it stays as it
    // is for a restore, or for whoever can mend it.
    Opened temporary;
    try {
        temporary = openTemporary(fallbackFor(folder_, db_->path(), error));
    } catch (const std::exception&) {
        return false;  // its records stay unreadable, which says why
    }
    leaveJournalAsFound(*db_);
    take(std::move(temporary));
    return true;
}

std::unique_ptr<SQLiteDB> CatalogStore::openDatabase(const QString& folder, const QString& fileName,
                                                     std::chrono::milliseconds lockWait,
                                                     const std::function<void()>& waiting, bool* judged) {
    const QString path = QDir(folder).filePath(fileName);
    // Nothing is written, not the file, nor the files beside it, nor where a link leads,
    // until the file has been found to be a catalogue: an open for writing sets up its
    // journal, and SQLite deletes the journal of an empty file.
    bool whole = CatalogFile::isMissing(path);
    if (whole)
        createCatalogue(folder, fileName);
    else
        CatalogFile::requireOpenable(path);
    // SQLite would open such a file for reading, making its journal and index beside it.
    if (const std::optional<QString> readOnly = fileReadOnly(path)) throw StoreError(*readOnly);
    // What must be written before the file can be read is written only into a file judged
    // whole, here and now: at most once per version, or after a refused open.
    const auto judgeNow = [&] {
        if (!whole) CatalogFile::requireWhole(path, CatalogFile::Check::full);
        whole = true;
    };
    if (JournalFiles::followingNeeded(path)) {
        judgeNow();
        JournalFiles::followDatabaseMode(path);
    }
    // The open sets write-ahead mode, which rewrites the header of a file kept with a rollback
    // journal (a backup the user copied back by hand).
    if (CatalogFile::keepsRollbackJournal(path)) judgeNow();
    // Never made here: a file gone since the check (a link that came to lead nowhere) fails.
    auto db = std::make_unique<SQLiteDB>(path, SQLiteDB::Use::sharedExisting, SQLiteDB::LockWait{lockWait, waiting});
    try {
        CatalogFile::requireCatalogue(*db);
        configureConnection(*db);
        // The catalogue must take writes: another program holding it is waited for here, as
        // long as `lockWait` says, and a journal file this user may not write fails here.
        // Taking the write lock writes nothing.
        db->exec("BEGIN IMMEDIATE; ROLLBACK;");
        if (!schemaCurrent(*db)) {
            judgeNow();
            createSchema(*db);
        }
    } catch (...) {
        leaveJournalAsFound(*db);
        throw;
    }
    // The catalogue found whole: its quit copies the journal in, as ever. Otherwise that waits
    // for the judgment (CatalogStore::afterJudged()).
    if (whole) db->leaveJournalOnClose(false);
    db->setBusyTimeout(kEverydayLockWait);
    if (judged) *judged = whole;
    return db;
}

void CatalogStore::createCatalogue(const QString& folder, const QString& fileName) {
    // Made whole in the working folder and only then named: a start killed under way leaves
    // no empty file behind, and an empty file is never taken for a new catalogue.
    const BackupFiles::WorkingCopyFolder working(folder, QStringLiteral("No new catalog was made"));
    const QString made = QDir(working.path()).filePath(fileName);
    {
        SQLiteDB db(made);
        prepareSchema(db);
        CatalogIdentity::ensure(db);
    }  // closed: its journal is in the file
    const QString path = QDir(folder).filePath(fileName);
    // Never over a file that appeared meanwhile: that one is opened instead.
    if (!QFile::rename(made, path) && CatalogFile::isMissing(path))
        throw StoreError(QStringLiteral("No new catalog could be made in “%1”.").arg(QDir::toNativeSeparators(folder)));
}

CatalogStore::Fallback CatalogStore::fallbackFor(const QString& folder, const QString& path,
                                                 const std::exception& error) {
    const auto because = [&](const QString& reason) { return Fallback{folder, path, reason}; };
    const auto* database = dynamic_cast<const DBError*>(&error);
    if (database && database->isBusy()) return because(database->cause());
    // The write-ahead journal needs files of its own beside the database: a folder that
    // takes no new files keeps the catalogue closed, even with the file itself writable.
    if (const int denied = writeDenied(folder); deniedAsReadOnly(denied))
        return because(denied == EROFS ? QStringLiteral("The catalog's disk is read-only.")
                                       : QStringLiteral("The catalog's folder is read-only."));
    if (QFileInfo::exists(path))
        if (const std::optional<QString> readOnly = fileReadOnly(path)) return because(*readOnly);
    // The open gave the journal files the file's mode where it could (openDatabase()): one
    // still closed to this user (another user's) is what keeps the catalogue shut.
    if (const std::optional<QString> journal = JournalFiles::notWritable(path))
        return because(QStringLiteral("The file “%1” beside the catalog is read-only.").arg(*journal));
    Fallback fallback = because(FailureText::causeOf(error));
    // A file emptied, or whose pages cannot be read as a database: a backup can take its place.
    fallback.restorable = dynamic_cast<const CatalogFile::Emptied*>(&error) || (database && database->isDamage());
    return fallback;
}

std::unique_ptr<CatalogStore> CatalogStore::openOrFallback(const QString& folder, HealthRules rules, Loading loading) {
    return std::make_unique<CatalogStore>(openFiles(folder), std::move(rules), loading);
}

CatalogStore::Opened CatalogStore::openFiles(const QString& folder, const std::function<void()>& waiting) {
    Opened opened;
    try {
        if (!QDir().mkpath(folder))
            throw StoreError(QStringLiteral("The folder “%1” could not be created.").arg(folder));
        const QString path = QDir(folder).filePath(kCatalogFileName);
        const bool missing = CatalogFile::isMissing(path);
        opened.db = openDatabase(folder, kCatalogFileName, kOpeningLockWait, waiting, &opened.judged);
        opened.folder = folder;
        opened.startedNew = startedBesideBackups(folder, path, *opened.db, missing);
        return opened;
    } catch (const std::exception& error) {
        return openTemporary(fallbackFor(folder, QDir(folder).filePath(kCatalogFileName), error));
    }
}

std::optional<CatalogStore::StartedNew> CatalogStore::startedBesideBackups(const QString& folder, const QString& path,
                                                                           SQLiteDB& db, bool made) {
    if (!made && !CatalogIdentity::startedBesideBackups(db)) return std::nullopt;
    const QString identity = CatalogIdentity::of(db);
    std::vector<CatalogBackups::Listed> others = CatalogBackups::listIn(CatalogBackups::backupsFolderOf(folder));
    std::erase_if(others, [&](const CatalogBackups::Listed& backup) { return backup.facts.catalogue == identity; });
    if (others.empty()) return std::nullopt;
    if (made) {
        try {
            CatalogIdentity::noteStartedBesideBackups(db);
        } catch (const DBError&) {
            // Said at this start all the same; only not again at the next.
        }
    }
    return StartedNew{path, QFileInfo(others.front().path).fileName(), others.front().at, qsizetype(others.size())};
}

void CatalogStore::dismissStartedNew() {
    startedNew_.reset();
    if (db_) CatalogIdentity::forgetStartedBesideBackups(*db_);
}

CatalogStore::Opened CatalogStore::openTemporary(Fallback why) {
    Opened opened;
    opened.fallback = std::move(why);
    // A folder of its own each time: what an earlier temporary catalogue held is not kept,
    // as its bar said, and must not come back in this one.
    opened.temporaryFolder = TemporaryCatalogFolder::make();
    if (!opened.temporaryFolder) throw StoreError(QStringLiteral("No private temporary folder is available."));
    opened.folder = opened.temporaryFolder->path();
    opened.db = openDatabase(opened.folder, kCatalogFileName, kOpeningLockWait, {}, &opened.judged);
    return opened;
}

void CatalogStore::openOwnCatalog() {
    if (!fallback_) return;
    joinLoad();  // the temporary catalogue's records must not arrive after the user's
    openOwnCatalog(std::nullopt);
}

void CatalogStore::openOwnCatalog(std::optional<Replacement> records) {
    if (!fallback_) return;
    const QString folder = fallback_->folder;
    std::unique_ptr<SQLiteDB> db;
    // A restore that wrote the records wrote a whole file.
    bool judged = records.has_value();
    try {
        if (!QDir().mkpath(folder))
            throw StoreError(QStringLiteral("The folder “%1” could not be created.").arg(folder));
        bool madeWhole = false;
        db = openDatabase(folder, QFileInfo(fallback_->path).fileName(), kRetryLockWait, {}, &madeWhole);
        if (!records) {
            // Judged here, beside the reading of its records, before the temporary catalogue is
            // let go of: a file that still fails is said to fail at once, and nothing of it is taken.
            CatalogLoad::Loaded loaded;
            Parallel::forEach(2, [&](std::size_t which) {
                if (which == 0)
                    loaded = readLists(nullptr, db->path(), true);
                else if (!madeWhole)
                    CatalogFile::requireWhole(db->path(), CatalogFile::Check::full);
            });
            records = replacement(std::move(loaded), Prefs::currency());
            judged = true;
        }
        judged = judged || madeWhole;
    } catch (const std::exception& error) {
        if (db) leaveJournalAsFound(*db);
        fallback_ = fallbackFor(folder, fallback_->path, error);
        throw StoreError(fallback_->reason);
    }
    std::unique_ptr<SQLiteDB> temporary = std::exchange(db_, std::move(db));
    folder_ = folder;
    BackupFiles::removeLeftovers(folder_, backups_->backupsFolder());
    fallback_.reset();
    openingFailure_.reset();
    bundles_.clearUndo();  // deletions in the temporary catalogue cannot be undone in this one
    swapIn(std::move(*records));
    // The user's catalogue, which falls back again should its file fail the judgment.
    fallsBackWhenUnreadable_ = true;
    judgment_ = judged ? Judgment::whole : Judgment::pending;
    foundDamage_ = std::make_shared<FoundDamage>();
    judge(Loading::onPool);
    openedRevision_ = revision_;
    // Closed first: then its folder goes.
    temporary.reset();
    temporaryFolder_.reset();
    backups_->recount();
    emit catalogFileChanged();
}

bool CatalogStore::fallBackAfterLoading(const std::exception_ptr& failure) {
    try {
        if (failure) std::rethrow_exception(failure);
        return false;  // the records were read, and it was taking them in that failed
    } catch (const std::exception& error) {
        if (!fallBack(error)) return false;
    }
    // The screens waited for the user's records: the temporary catalogue's (none) take
    // their place, with a notice for the whole catalogue, and the window goes on.
    swapIn(replacement({}, Prefs::currency()));
    openedRevision_ = revision_;
    emit catalogFileChanged();
    emit loadFailed(*openingFailure_);
    emit loaded();
    return true;
}
