#include "app/app_shell.h"

#include <QApplication>
#include <QDir>
#include <QPointer>

#include "app/about_dialog.h"
#include "app/actions.h"
#include "app/core/app_state.h"
#include "app/core/data_dir.h"
#include "app/core/inspector_draft.h"
#include "app/core/job_runner.h"
#include "app/core/song_selection.h"
#include "app/core/toast_board.h"
#include "app/help_window.h"
#include "app/settings_dialog.h"
#include "app/website.h"
#include "audio/writer/tag_backup_store.h"
#include "checks/health/health_check.h"
#include "store/catalog_store.h"
#include "ui/kit/application_look.h"
#include "ui/kit/audio_output.h"
#include "ui/kit/audio_preview.h"
#include "ui/kit/sheet_size.h"
#include "ui/kit/thumbnail_cache.h"
#include "ui/kit/ui_state.h"
#include "ui/kit/waveform_cache.h"

AppShell::Options::Options() = default;
AppShell::Options::Options(Options&&) noexcept = default;
AppShell::Options& AppShell::Options::operator=(Options&&) noexcept = default;
AppShell::Options::~Options() = default;

AppShell::AppShell(Options options, QObject* parent)
    : QObject(parent),
      services_(std::move(options.services)),
      dataFolder_(std::move(options.dataFolder)),
      dataFolderGiven_(dataFolder_.has_value()) {
    Q_ASSERT(services_);
    if (options.opened) takeOpened(std::move(options.opened), options.openedFolder);
    ui_ = std::make_unique<UIState>();
    thumbnails_ = std::make_unique<ThumbnailCache>();
    waveforms_ = std::make_unique<WaveformCache>();
    Services* services = services_.get();
    preview_ = std::make_unique<AudioPreview>(
        options.audioOutput ? options.audioOutput : std::make_shared<QtAudioOutputFactory>(),
        [services] { services->beep(); });
    tabs_ = std::make_unique<InspectorTabState>();
    selection_ = std::make_unique<SongSelection>([this](const std::optional<QString>& id) { draft().show(id); });
    state_ = std::make_unique<AppState>(*selection_, *tabs_);
    jobs_ = std::make_unique<JobRunner>();
    toasts_ = std::make_unique<ToastBoard>();
    connect(jobs_.get(), &JobRunner::notStarted, toasts_.get(), &ToastBoard::showError);

    UIState::setShared(ui_.get());
    ThumbnailCache::setShared(thumbnails_.get());
    WaveformCache::setShared(waveforms_.get());
    AudioPreview::setShared(preview_.get());
    InspectorTabState::setShared(tabs_.get());
    SongSelection::setShared(selection_.get());
    AppState::setShared(state_.get());
    connect(state_.get(), &AppState::catalogPreferencesRequested, this, [this] {
        openSettings();
        settings_->setTab(1);
    });
    // The style, palette and base font follow this context's theme and zoom.
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        kit::installApplicationLook(*application, *ui_);

    // Nothing else happens at quit: no save beyond the waiting edit, no backup.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            flushDraft();
            preview_->stop();
            stopBackgroundWork();
        });
}

AppShell::~AppShell() {
    stopBackgroundWork();
    resign();
    delete help_;
    delete settings_;
    delete about_;
    actions_.reset();
    jobs_.reset();  // waits for running work, drops its callbacks
    preview_->stop();
    draft_.reset();
    store_.reset();
    opening_.reset();
    // The application's style must not outlive the interface state it reads.
    ui_.reset();
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        kit::installApplicationLook(*application, UIState::shared());
}

void AppShell::takeOpened(std::unique_ptr<CatalogStore> opened, const QString& folder) {
    if (store_) return;
    opening_ = std::move(opened);
    dataFolder_ = folder;
    dataFolderGiven_ = DataDir::fromEnvironment().has_value();
}

void AppShell::setDataDirOverride(const QString& folder) {
    if (store_ || opening_) return;
    dataFolder_ = folder;
    dataFolderGiven_ = true;
}

QString AppShell::dataFolder() const {
    if (store_ || opening_ || dataFolder_) return dataFolder_.value_or(QString());
    return DataDir::choose();
}

bool AppShell::dataFolderGiven() const { return dataFolderGiven_ || (!dataFolder_ && DataDir::fromEnvironment()); }

CatalogStore& AppShell::store() {
    if (store_) return *store_;
    if (!opening_) {
        if (!dataFolder_) {
            dataFolderGiven_ = DataDir::fromEnvironment().has_value();
            dataFolder_ = DataDir::choose();
        }
        opening_ = CatalogStore::openOrFallback(*dataFolder_, HealthCheck::rules());
    }
    // A catalogue the launcher opened may still be reading its records: the screens show
    // it loading, and follow it when they arrive (CatalogStore::isLoading()).
    store_ = std::move(opening_);
    connect(store_.get(), &CatalogStore::catalogFileChanged, this, &AppShell::followCatalogFile);
    toasts_->follow(*store_);
    store_->setClock([services = services_.get()] { return services->now(); });
    draft_ = std::make_unique<InspectorDraft>(*store_, services_->timing().autosave);
    InspectorDraft::setShared(draft_.get());
    toasts_->follow(*draft_);
    // A selection made before the catalogue opened is shown now.
    draft_->show(selection_->primary());
    emit storeOpened();
    return *store_;
}

void AppShell::openOwnCatalog() {
    CatalogStore& catalog = store();
    if (!catalog.fallback()) return;
    flushDraft();
    try {
        catalog.openOwnCatalog();  // followCatalogFile() on success
    } catch (...) {
        emit fallbackChanged();  // with the reason as it is now
        throw;
    }
}

void AppShell::followCatalogFile() {
    // What belonged to the other catalogue goes with it.
    if (draft_) draft_->dropUnsaved();
    selection_->clear();
    tagBackups_.reset();
    emit fallbackChanged();
}

InspectorDraft& AppShell::draft() {
    store();
    return *draft_;
}

void AppShell::flushDraft() {
    if (draft_) draft_->flush();
}

TagBackupStore& AppShell::tagBackups() {
    if (!tagBackups_)
        tagBackups_ = std::make_unique<TagBackupStore>(QDir(store().folder()).filePath(QStringLiteral("Tag Backups")));
    return *tagBackups_;
}

void AppShell::stopBackgroundWork() {
    // Every piece is asked to stop before any is waited for: the jobs (a backup's check among
    // them) end while the screens' and the store's work is stopped, not one after the other.
    jobs_->cancelAll();
    waveforms_->stopWork();
    thumbnails_->stopWork();
    if (store_) store_->stopBackgroundWork();
    jobs_->stopAll();
}

Actions& AppShell::actions() {
    if (!actions_) actions_ = std::make_unique<Actions>(*this);
    return *actions_;
}

void AppShell::openHelp(const QString& anchor) {
    // Without its page the program sends the user to the maker's site instead.
    if (!HelpWindow::pageExists()) {
        services_->openUrl(Website::url());
        return;
    }
    if (!help_) {
        help_ = new HelpWindow(*services_);
        emit windowMade(help_);
    }
    help_->showAt(anchor);
}

void AppShell::openSettings() {
    // Every opening starts on "Appearance".
    if (settings_ && !settings_->isVisible()) delete settings_;
    if (!settings_) {
        settings_ = new SettingsDialog(*this, SheetSize::workingScreen());
        emit windowMade(settings_);
    }
    settings_->show();
    settings_->raise();
    settings_->activateWindow();
}

void AppShell::openAbout() {
    if (!about_) {
        about_ = new AboutDialog([this] { actions().visitWebsite(); });
        emit windowMade(about_);
    }
    if (!about_->isVisible()) SheetSize::centreOn(*about_, SheetSize::workingScreen());
    about_->show();
    about_->raise();
    about_->activateWindow();
}

HelpWindow* AppShell::helpWindow() const { return help_; }
SettingsDialog* AppShell::settingsWindow() const { return settings_; }
AboutDialog* AppShell::aboutWindow() const { return about_; }

QList<QWidget*> AppShell::otherWindows() const {
    QList<QWidget*> made;
    for (QWidget* window :
         {static_cast<QWidget*>(help_), static_cast<QWidget*>(settings_), static_cast<QWidget*>(about_)})
        if (window) made.append(window);
    return made;
}
