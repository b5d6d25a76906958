#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

#include "app/actions.h"
#include "app/core/app_context.h"
#include "app/core/heap_trimmer.h"
#include "app/core/registries.h"
#include "app/core/services.h"

class AppState;
class AudioOutputFactory;
class AudioPreview;
class CatalogStore;
class InspectorDraft;
class InspectorTabState;
class JobRunner;
class SongSelection;
class TagBackupStore;
class AboutDialog;
class HelpWindow;
class SettingsDialog;
class ThumbnailCache;
class QWidget;
class ToastBoard;
class UIState;
class WaveformCache;

// The application context of the program (app/core/app_context.h), and the one owner of
// everything the screens share: the catalogue store, the application
// state, the song selection and inspector tab, the inspector draft, the interface state
// and its caches and preview player, the job runner, the services seam, the toast board,
// the tag backup store and the registries of screens, inspector tabs and sheets. Widgets
// hold references only.
//
// main() creates it after QApplication and destroys it before; every test builds a
// fresh one (own settings, temporary data folder, scripted services). On construction
// it installs its objects as the shared instances (UIState::shared(),
// AppState::shared(), SongSelection::shared(), …), so AppContext::current() and the
// classes' shared() reach the same objects. Its registries start empty: the program fills
// them (program/program_interface), tests with the features they need.
//
// The catalogue is opened on the first call of store() (also through draft(),
// tagBackups() or a selection write): in the data folder (setDataDirOverride(), else
// CADENZO_DATA_DIR when it is a non-empty absolute path, else the user's data folder),
// or, when that fails, in a private temporary folder with an error toast. Main thread.
class AppShell : public QObject, public AppContext {
    Q_OBJECT

public:
    struct Options {
        // Out of line: the store is only declared here.
        Options();
        Options(Options&&) noexcept;
        Options& operator=(Options&&) noexcept;
        ~Options();
        std::unique_ptr<Services> services;  // required
        // The data folder; none: chosen at the first store() (see above).
        std::optional<QString> dataFolder;
        // A catalogue opened already in the folder DataDir::choose() gave, `openedFolder`
        // (the launcher opens it first and builds and shows the window while its records
        // are read on the pool): the first store() takes it in as it is, perhaps loading.
        std::unique_ptr<CatalogStore> opened;
        QString openedFolder;
        // The preview's sound output; null: the system's.
        std::shared_ptr<AudioOutputFactory> audioOutput;
    };

    explicit AppShell(Options options, QObject* parent = nullptr);
    ~AppShell() override;

    // Takes in a catalogue opened already in `folder`, the folder DataDir::choose() gave, as
    // Options::opened does; only before the first store().
    void takeOpened(std::unique_ptr<CatalogStore> opened, const QString& folder);
    // Sets the data folder before the catalogue is first opened (the self-test uses it);
    // ignored once the store exists.
    void setDataDirOverride(const QString& folder);
    // The folder the catalogue opens (or opened) from, before any fallback.
    QString dataFolder() const;
    // Whether that folder was named by an override or CADENZO_DATA_DIR; no automatic
    // backup is made at launch then.
    bool dataFolderGiven() const;

    // The catalogue, opened on first use. Throws only when not even the temporary
    // fallback catalogue can be opened.
    CatalogStore& store() override;
    bool hasStore() const { return store_ != nullptr; }
    // Opens the user's catalogue in place of the temporary one the store fell back to
    // (CatalogStore::openOwnCatalog()). Throws StoreError with the reason when it still
    // cannot be opened. Only while no job runs: jobs work on the catalogue they started on.
    // Whenever the store works on another catalogue file (this, a restore into the user's,
    // or a fallback once the user's records could not be read), unsaved edits of the other
    // catalogue are dropped, the selection is emptied, and the tag backups follow the
    // catalogue's folder.
    void openOwnCatalog();
    InspectorDraft& draft() override;
    // Writes a waiting edit of the inspector now; nothing before the store exists.
    void flushDraft() override;

    AppState& state() override { return *state_; }
    SongSelection& selection() override { return *selection_; }
    InspectorTabState& inspectorTab() override { return *tabs_; }
    UIState& ui() override { return *ui_; }
    WaveformCache& waveforms() override { return *waveforms_; }
    ThumbnailCache& thumbnails() override { return *thumbnails_; }
    AudioPreview& preview() override { return *preview_; }
    JobRunner& jobs() override { return *jobs_; }
    Services& services() override { return *services_; }
    ToastBoard& toasts() override { return *toasts_; }
    // The store of earlier tag states, in "Tag Backups" of the catalogue's folder.
    TagBackupStore& tagBackups() override;
    Actions& actions() override;

    // Stops every piece of background work the context's objects started (jobs, the
    // store's health pass, waveform and artwork decoding) and waits until it has
    // ended. Runs when the application is about to quit, before the windows go, and
    // again when the context goes.
    void stopBackgroundWork();

    // The help window at a place in the page ("quickstart", "tags", …; empty: the top),
    // the settings window and the about window; each one window, made on first use.
    void openHelp(const QString& anchor = {}) override;
    void openSettings();
    void openAbout();
    HelpWindow* helpWindow() const;
    SettingsDialog* settingsWindow() const;
    AboutDialog* aboutWindow() const;
    // Those of the three made so far.
    QList<QWidget*> otherWindows() const;

    // Gives the allocator's free pages back after a section's screen or a sheet has gone.
    HeapTrimmer& heapTrimmer() { return heapTrimmer_; }

    SectionScreens& screens() override { return screens_; }
    InspectorTabs& inspectorTabs() override { return inspectorTabs_; }
    PaneFactories& panes() override { return panes_; }
    SheetFactories& sheets() override { return sheets_; }
    RecordSheets& recordSheets() override { return recordSheets_; }
    LibraryView& libraryView() override { return libraryView_; }

signals:
    // Once, when the catalogue has been opened (the fallback included).
    void storeOpened();
    // The help, settings or about window was made (each opening of the settings makes it
    // anew), before it is first shown.
    void windowMade(QWidget* window);
    // After every attempt to open the user's catalogue in place of the temporary one, and
    // whenever the store works on another catalogue file.
    void fallbackChanged();

private:
    void followCatalogFile();

    std::unique_ptr<Services> services_;
    std::optional<QString> dataFolder_;
    bool dataFolderGiven_ = false;

    std::unique_ptr<UIState> ui_;
    std::unique_ptr<ThumbnailCache> thumbnails_;
    std::unique_ptr<WaveformCache> waveforms_;
    std::unique_ptr<AudioPreview> preview_;
    std::unique_ptr<InspectorTabState> tabs_;
    std::unique_ptr<SongSelection> selection_;
    std::unique_ptr<AppState> state_;

    // Declared before the store, which it follows.
    std::unique_ptr<ToastBoard> toasts_;
    std::unique_ptr<CatalogStore> store_;
    // Opened before the first store(), its records perhaps still being read.
    std::unique_ptr<CatalogStore> opening_;
    std::unique_ptr<InspectorDraft> draft_;
    std::unique_ptr<TagBackupStore> tagBackups_;
    // Declared after the store: destroyed first, so no job outlives what it works on.
    std::unique_ptr<JobRunner> jobs_;
    std::unique_ptr<Actions> actions_;

    // The program's other windows, made on first use.
    QPointer<HelpWindow> help_;
    QPointer<SettingsDialog> settings_;
    QPointer<AboutDialog> about_;

    HeapTrimmer heapTrimmer_;
    SectionScreens screens_;
    InspectorTabs inspectorTabs_;
    PaneFactories panes_;
    SheetFactories sheets_;
    RecordSheets recordSheets_;
    LibraryView libraryView_;
};
