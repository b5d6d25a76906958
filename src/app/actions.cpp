// The catalogue commands that need no file of the user's: new records, deletion, the
// sample catalogue, backups, restore, erase, reveal and the web site; and the running
// of long operations under the busy overlay.
#include "app/actions.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "app/app_shell.h"
#include "app/catalog_opening.h"
#include "app/core/app_state.h"
#include "app/core/inspector_draft.h"
#include "app/core/song_selection.h"
#include "app/core/toast_board.h"
#include "app/website.h"
#include "model/fmt.h"
#include "store/catalog_backups.h"
#include "store/catalog_file.h"
#include "store/catalog_store.h"
#include "store/sample_data.h"
#include "store/write_lock_wait.h"

namespace {

QString fileName(const QString& path) { return QFileInfo(path).fileName(); }

// What a restore on the temporary catalogue does: it replaces the user's own catalogue
// and opens it in the temporary one's place.
QString replacingOwnCatalog(const CatalogStore& store) {
    const QString& path = store.fallback()->path;
    QString text =
        QStringLiteral("Your catalog “%1” will be replaced by this backup and opened in place of the temporary one. ")
            .arg(path);
    text += CatalogFile::holdsNothing(path)
                ? QStringLiteral("Its file holds nothing, so there is nothing of it to keep.")
                : QStringLiteral("A copy of your catalog as it is now is kept first.");
    if (store.changedSinceOpened()) text += QStringLiteral(" What you changed in the temporary catalog is not kept.");
    return text;
}

}  // namespace

Actions::Actions(AppShell& app) : QObject(nullptr), app_(app) {
    connect(&app_.jobs(), &JobRunner::finished, this, [this](JobRunner::JobId id) {
        // A job that was cancelled (or failed to start its callbacks) ends here too.
        if (id == running_) settle();
    });
    connect(&app_.jobs(), &JobRunner::progressed, this, [this](JobRunner::JobId id, double fraction) {
        if (id != running_) return;
        app_.state().setBusyProgress(fraction);
        if (progressText_)
            if (std::optional<QString> text = progressText_(fraction)) app_.state().setBusy(*text);
    });
    connect(&app_.state(), &AppState::busyCancelRequested, this, &Actions::cancelRunning);
}

Actions::~Actions() = default;

QString Actions::stamp(const Date& day) { return Fmt::day(day); }

QString Actions::stamp() const { return stamp(app_.services().now()); }

bool Actions::canStart() const { return running_ == 0; }

JobRunner& Actions::jobs() { return app_.jobs(); }

bool Actions::begin() {
    if (!canStart()) {
        app_.services().beep();
        return false;
    }
    app_.flushDraft();
    return true;
}

void Actions::started(JobRunner::JobId id, bool cancellable,
                      std::function<std::optional<QString>(double)> progressText) {
    running_ = id;
    progressText_ = std::move(progressText);
    for (const JobRunner::Info& info : app_.jobs().jobs())
        if (info.id == id) app_.state().setBusy(info.title);
    app_.state().setBusyCancellable(cancellable);
}

void Actions::settle() {
    if (running_ == 0) return;
    running_ = 0;
    progressText_ = {};
    stopWaiting_.reset();
    app_.state().setBusy(std::nullopt);
    emit operationFinished();
}

void Actions::cancelRunning() {
    if (running_ == 0) return;
    if (stopWaiting_)
        stopWaiting_->request_stop();
    else
        app_.jobs().cancel(running_);
}

void Actions::runWaitingForLock(const QString& message, LockWaitingWrite write) {
    auto stopWaiting = std::make_shared<std::stop_source>();
    runLong(
        message, false,
        [this, message, stopWaiting, write = std::move(write)](const JobContext& job) {
            // Cancel ends the wait, and so does the job's own stop (the program ending).
            std::stop_source stop;
            const std::stop_callback cancelled(stopWaiting->get_token(), [&stop] { stop.request_stop(); });
            const std::stop_callback ending(job.stop, [&stop] { stop.request_stop(); });
            const WriteLockWait::Wait wait{stop.get_token(), [this, &job, message](bool waiting) {
                                               job.post([this, message, waiting] { showLockWait(message, waiting); });
                                           }};
            return write(wait);
        },
        [](const std::function<void()>& apply) { apply(); });
    stopWaiting_ = std::move(stopWaiting);
}

void Actions::showLockWait(const QString& message, bool waiting) {
    if (running_ == 0) return;
    app_.state().setBusy(waiting ? CatalogOpening::waitingText() : message);
    app_.state().setBusyCancellable(waiting);
}

bool Actions::waitForIdle(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (running_ != 0) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

void Actions::showError(const QString& text) { app_.toasts().showError(text); }

void Actions::notify(const QString& text) { app_.toasts().notify(text); }

void Actions::say(const QString& word, const QString& setAside) {
    if (setAside.isEmpty())
        notify(word);
    else
        showError(CatalogBackups::withSetAside(word, setAside));
}

// ---- New records ----

void Actions::newSong() {
    if (!begin()) return;
    // A failed write has shown its error toast.
    if (const std::optional<Song> song = app_.store().newSong()) app_.state().reveal(song->id, DetailTab::overview);
}

void Actions::newRelease() {
    if (!begin()) return;
    if (const std::optional<Release> release = app_.store().newRelease()) app_.state().revealRelease(release->id);
}

// ---- Deleting songs ----

void Actions::deleteSelectedSongs() {
    if (!begin()) return;
    if (app_.selection().isEmpty()) {
        app_.services().beep();
        return;
    }
    app_.state().setConfirmDeleteSongs(true);
}

void Actions::confirmDeleteSelected() {
    if (!begin()) return;
    const QSet<QString> ids = app_.selection().ids();
    if (ids.isEmpty()) return;
    CatalogStore& store = app_.store();
    store.deleteSongs(ids);
    // A failed deletion (error toast) removed nothing and keeps the selection.
    if (std::none_of(ids.cbegin(), ids.cend(), [&](const QString& id) { return store.song(id).has_value(); }))
        app_.selection().clear();
}

// ---- Data ----

void Actions::loadSampleData() {
    if (!begin()) return;
    // A failed backup has shown its toast; the load goes on.
    backUpThen(QStringLiteral("before-sample"),
               [this](const std::optional<QString>&, const QString& setAside) { addSampleCatalog(setAside); });
}

void Actions::addSampleCatalog(const QString& setAside) {
    auto ticket = std::make_shared<CatalogStore::ImportTicket>();
    try {
        *ticket = app_.store().prepareImport(SampleData::build(app_.services().now()));
    } catch (const std::exception& error) {
        app_.toasts().report(error);
        return;
    }
    ticket->notSaved = QStringLiteral("The sample catalog wasn't loaded. Nothing was added.");
    runWaitingForLock(
        QStringLiteral("Loading the sample catalog…"), [this, ticket, setAside](const WriteLockWait::Wait& wait) {
            ticket->lockWait = &wait;
            auto written = std::make_shared<CatalogStore::WrittenImport>(CatalogStore::writeImport(std::move(*ticket)));
            return std::function<void()>([this, written, setAside] {
                app_.store().adoptImport(std::move(*written));
                say(QStringLiteral("Sample catalog loaded — explore every screen, then delete what you don't need."),
                    setAside);
                app_.state().setSection(AppSection::library);
            });
        });
}

void Actions::backUpThen(const QString& reason, AfterBackup then) {
    const std::optional<CatalogBackups::BackupTicket> ticket = app_.store().backups().prepareBackup(reason);
    if (!ticket) {
        then(std::nullopt, {});  // the store has shown why
        return;
    }
    const JobRunner::JobId id = jobs().run(
        JobRunner::Spec{QStringLiteral("Backing up the catalog…"), QStringLiteral("catalog-command"), this},
        [ticket = *ticket](const JobContext& ctx) { return CatalogBackups::writeBackup(ticket, ctx.stop); },
        [this, then](const CatalogBackups::Made& made) {
            settle();
            // What the prune set aside is said with the word of what the backup was for, which
            // would otherwise take its place.
            then(app_.store().backups().finishBackup(made, CatalogBackups::SetAside::leftToCaller),
                 CatalogBackups::setAsideWords(made));
        },
        [this, then](const QString& error) {
            settle();
            // A catalogue its backup found damaged is written to no more, and the words of that
            // take the place of the backup's own.
            if (!app_.store().noticeDamage()) showError(error);
            then(std::nullopt, {});
        });
    started(id, false, {});
}

void Actions::backupNow() {
    if (!begin()) return;
    backUpThen(QStringLiteral("manual"), [this](const std::optional<QString>& path, const QString& setAside) {
        if (!path) return;
        // The temporary catalogue's backup goes with it, as everything in it does: said so, and
        // no plain success.
        if (app_.store().backups().backupsAreTemporary()) {
            const QString saved = QStringLiteral(
                                      "Temporary backup saved: “%1”. It is in the temporary catalog's folder, and is "
                                      "deleted when the temporary catalog closes.")
                                      .arg(fileName(*path));
            if (setAside.isEmpty())
                app_.toasts().notifyProvisional(saved);
            else
                say(saved, setAside);
            return;
        }
        say(QStringLiteral("Backup saved: ") + fileName(*path), setAside);
    });
}

void Actions::autoBackupIfDue() {
    if (app_.dataFolderGiven() || !app_.store().backups().autoBackupDue()) return;
    const std::optional<CatalogBackups::BackupTicket> ticket =
        app_.store().backups().prepareBackup(QStringLiteral("auto"));
    if (!ticket) return;
    // Quietly in the background: no overlay, no toast unless it fails.
    app_.jobs().run(
        JobRunner::Spec{QStringLiteral("Automatic backup"), QStringLiteral("auto-backup"), this},
        [ticket = *ticket](const JobContext& ctx) { return CatalogBackups::writeBackup(ticket, ctx.stop); },
        [this](const CatalogBackups::Made& made) { app_.store().backups().finishBackup(made); },
        [this](const QString& error) {
            if (!app_.store().noticeDamage()) showError(error);
        });
}

void Actions::revealDatabase() { app_.services().revealInFiles(app_.store().dbPath()); }

void Actions::revealBackups() {
    const QString folder = app_.store().backups().backupsFolder();
    QDir().mkpath(folder);  // a failure is ignored: the folder is asked for all the same
    app_.services().openUrl(QUrl::fromLocalFile(folder));
}

void Actions::restoreBackup() {
    if (!begin()) return;
    CatalogStore& store = app_.store();
    // The title promises nothing of the catalogue replaced: whether a copy of it is kept depends
    // on what it is (one emptied, damaged or missing makes no safety backup), which the
    // question after the choice says.
    OpenSpec spec{{FileType{QStringLiteral("Cadenzo Backup"), {QStringLiteral("sqlite")}}},
                  false,
                  QStringLiteral("Choose a Cadenzo backup to restore."),
                  store.backups().restoreFolder()};
    // Two backups of one day differ only in the time near the end of their names.
    spec.wholeNames = true;
    const std::optional<QString> path = app_.services().openFile(spec);
    if (!path) return;
    Alert alert;
    alert.message = QStringLiteral("Restore “") + fileName(*path) + QStringLiteral("”?");
    alert.informative = store.fallback() ? replacingOwnCatalog(store)
                                         : QStringLiteral(
                                               "Your current catalog will be replaced by this backup. A safety "
                                               "backup of the current catalog is made first.");
    alert.acceptText = QStringLiteral("Restore");
    if (!app_.services().confirm(alert)) return;
    // The dialogs may have let a late edit through: written now, before the restore.
    app_.flushDraft();
    // Checking and reading the backup, the safety backup, the writing and the reading
    // back run as a job; the catalogue is swapped in on the main thread.
    runLong(
        QStringLiteral("Restoring the catalog…"), false,
        [ticket = store.backups().prepareRestore(*path)](const JobContext&) {
            return CatalogBackups::readRestore(ticket);
        },
        [this](CatalogBackups::RestoredCatalog restored) {
            app_.store().backups().adoptRestore(std::move(restored));  // shows "Restored catalog from …"
            app_.selection().clear();
        });
}

void Actions::eraseCatalog() {
    if (!begin()) return;
    Alert alert;
    alert.message = QStringLiteral("Erase the entire catalog?");
    alert.informative = QStringLiteral(
        "All songs, releases, credits, deals and royalties will be removed. A backup is saved first so you can "
        "restore it from Settings.");
    alert.acceptText = QStringLiteral("Erase Everything");
    alert.style = Alert::Style::critical;
    alert.destructive = true;
    if (!app_.services().confirm(alert)) return;
    app_.flushDraft();
    // The alert promised a backup: without one nothing is erased (the error toast says why).
    backUpThen(QStringLiteral("before-erase"), [this](const std::optional<QString>& backup, const QString& setAside) {
        if (!backup) return;
        CatalogStore& store = app_.store();
        try {
            store.backups().eraseEverything();
        } catch (const std::exception& error) {
            app_.toasts().report(error);
            return;
        }
        app_.selection().clear();
        say(QStringLiteral("Catalog erased. A backup was saved first."), setAside);
    });
}

void Actions::visitWebsite() { app_.services().openUrl(Website::url()); }
