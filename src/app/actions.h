#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

#include "app/core/catalog_actions.h"
#include "app/core/job_runner.h"
#include "exchange/file_panels.h"
#include "platform/date.h"

class AppShell;
class CatalogReader;
struct DeletedBundle;
namespace AudioScanner {
struct ScanPlan;
}
namespace Importer {
struct RoyaltyResult;
}
namespace WriteLockWait {
struct Wait;
}

// The catalogue-wide commands, shared by the menus, the toolbar, the settings window
// and the screens: new records, deletion, the four imports, the six exports, the sample
// catalogue, backups, restore, erase and the web site. Each is one user transaction: it
// asks where needed (through the services), backs up before bulk changes, reports its
// outcome in exactly one toast and shows the section where the result is seen. A
// cancelled panel or alert ends a command without a trace: no toast, no backup, no
// change.
//
// Every command first writes the inspector's waiting edit, so exports carry the last
// edit and a restore is never overwritten by a late save. Long work (reading and
// planning imports, building and writing exports, scans, every backup, those made
// before a change included) runs as a job off the main thread while the busy overlay
// shows its progress and offers Cancel; the catalogue itself changes on the main
// thread. A write that finds the catalogue locked by another program (an import, the
// sample catalogue) waits for it off the main thread while the overlay says so and offers
// Cancel, which ends the wait with nothing written. While such an operation runs,
// commands that would start another one or change the catalogue only beep (canStart() is
// false).
//
// Main thread only.
class Actions : public QObject, public CatalogActions {
    Q_OBJECT

public:
    // Files bigger than this are refused by the imports.
    static constexpr qint64 importSizeLimit = 512'000'000;

    explicit Actions(AppShell& app);
    ~Actions() override;

    // The day as export file names carry it: "yyyy-MM-dd" of the local date.
    static QString stamp(const Date& day);
    QString stamp() const override;

    // ---- New records ----
    void newSong() override;
    void newRelease() override;

    // ---- Deleting songs: asks through the main window's confirmation ----
    // Beeps without a selection; otherwise raises AppState::confirmDeleteSongs.
    void deleteSelectedSongs() override;
    // Deletes the songs selected at confirmation time and clears the selection.
    void confirmDeleteSelected();

    // ---- Imports ----
    void importAudioFolder() override;
    void importSongsCSV();
    void importRoyaltiesCSV() override;
    void importCatalogJSON();

    // ---- Exports ----
    void exportSongsCSV() override;
    void exportRoyaltiesCSV() override;
    void exportSyncCSV();
    void exportJSON();
    // The song given, else the one selected song.
    void exportSplitSheet(const std::optional<QString>& songId = std::nullopt) override;
    void exportCatalogReport() override;
    void exportText(std::function<QString()> build, const QString& name) override;

    // ---- Data ----
    void loadSampleData() override;
    void backupNow();
    // The launch backup: when due (and the data folder was not given), made off the
    // main thread without the busy overlay.
    void autoBackupIfDue();
    void revealDatabase();
    void revealBackups();
    void restoreBackup();
    void eraseCatalog();
    void visitWebsite();

    // ---- The long operation under way ----
    // Whether a command may start now: false while a long operation runs.
    bool canStart() const;
    bool running() const { return running_ != 0; }
    // Asks the running operation to stop; it leaves nothing behind.
    void cancelRunning();
    // Processes events until no operation of these commands runs (tests, shut-down).
    bool waitForIdle(int timeoutMs = 30000);

signals:
    // A long operation ended, whatever its outcome.
    void operationFinished();

private:
    struct ExportSpec;
    struct ImportSpec;

    // False, with a beep, while a long operation runs; otherwise writes the draft's
    // waiting edit and returns true.
    bool begin();
    // Runs `work` as a job under the busy overlay showing `message`; `apply` gets its
    // result on the main thread, a failure becomes an error toast. `progressText` may
    // turn the progress into the overlay's message.
    template <class Work, class Apply>
    void runLong(const QString& message, bool cancellable, Work work, Apply apply,
                 std::function<std::optional<QString>(double)> progressText = {});
    // Makes a backup for `reason` as a job under the busy overlay, then calls `then` on the
    // main thread with its file, or none when it failed (its error toast shown by then), and
    // the words of what its prune set aside (CatalogBackups::setAsideWords()), for `then` to
    // say with its own word of what the backup was for (say()).
    using AfterBackup = std::function<void(const std::optional<QString>& path, const QString& setAside)>;
    void backUpThen(const QString& reason, AfterBackup then);
    // Says `word`, with `setAside` after it when a backup's prune set any backup aside: then
    // as an error, which the user must not miss.
    void say(const QString& word, const QString& setAside);
    // Runs `write` as a job under the overlay's `message`, handing it how to wait for another
    // program's lock on the catalogue: while it waits the overlay says so and offers Cancel,
    // which ends the wait (the write then fails, having written nothing); otherwise it cannot be
    // cancelled. What `write` returns runs on the main thread.
    using LockWaitingWrite = std::function<std::function<void()>(const WriteLockWait::Wait& wait)>;
    void runWaitingForLock(const QString& message, LockWaitingWrite write);
    // The overlay of the write running under `message` while it waits for a lock, or once it goes.
    void showLockWait(const QString& message, bool waiting);
    // Writes the sample catalogue as an import is written, then reports (with `setAside`, the
    // words of what the backup before it set aside) and shows the library.
    void addSampleCatalog(const QString& setAside);
    JobRunner& jobs();
    void started(JobRunner::JobId id, bool cancellable, std::function<std::optional<QString>(double)> progressText);
    // Hides the overlay of the operation whose result arrived.
    void settle();
    void showError(const QString& text);
    void notify(const QString& text);

    void runExport(ExportSpec spec);
    void runImport(ImportSpec spec);
    // Stores what an import planned: the backup and the write in one transaction run as a
    // job under the overlay's `message` (waiting for another program's lock, as
    // runWaitingForLock() says), then memory takes the records and `done` reports. A failure
    // is shown as an error toast and leaves the catalogue as it was.
    void writeImport(DeletedBundle&& bundle, const QString& message, std::function<void()> done);
    void royaltiesImported(const Importer::RoyaltyResult& result);
    void folderScanned(const AudioScanner::ScanPlan& plan, const QString& name);

    AppShell& app_;
    JobRunner::JobId running_ = 0;
    std::function<std::optional<QString>(double)> progressText_;
    // What Cancel asks of a running write that may wait for a lock: to end the wait, not to
    // drop the job, whose write may be under way and whose failure must be told.
    std::shared_ptr<std::stop_source> stopWaiting_;
};

template <class Work, class Apply>
void Actions::runLong(const QString& message, bool cancellable, Work work, Apply apply,
                      std::function<std::optional<QString>(double)> progressText) {
    const JobRunner::JobId id = jobs().run(
        JobRunner::Spec{message, QStringLiteral("catalog-command"), this}, std::move(work),
        [this, apply = std::move(apply)](auto&&... result) {
            settle();
            apply(std::forward<decltype(result)>(result)...);
        },
        [this](const QString& error) {
            settle();
            showError(error);
        });
    started(id, cancellable, std::move(progressText));
}
