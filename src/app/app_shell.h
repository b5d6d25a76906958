#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

#include "app/registries.h"
#include "app/services.h"

class Actions;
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
class UIState;
class WaveformCache;

// The one owner of everything the screens share: the catalogue store, the application
// state, the song selection and inspector tab, the inspector draft, the interface state
// and its caches and preview player, the job runner, the services seam, the tag backup
// store and the registries of screens, inspector tabs and sheets. Widgets hold
// references only.
//
// main() creates it after QApplication and destroys it before; every test builds a
// fresh one (own settings, temporary data folder, scripted services). On construction
// it installs its objects as the shared instances (UIState::shared(),
// AppState::shared(), SongSelection::shared(), …), so AppContext::current() and the
// classes' shared() reach the same objects.
//
// The catalogue is opened on the first call of store() (also through draft(),
// tagBackups() or a selection write): in the data folder (setDataDirOverride(), else
// CADENZO_DATA_DIR when it is a non-empty absolute path, else the user's data folder),
// or, when that fails, in a private temporary folder with an error toast. Main thread.
class AppContext : public QObject {
    Q_OBJECT

public:
    struct Options {
        std::unique_ptr<Services> services;  // required
        // The data folder; none: chosen at the first store() (see above).
        std::optional<QString> dataFolder;
        // The preview's sound output; null: the system's.
        std::shared_ptr<AudioOutputFactory> audioOutput;
    };

    explicit AppContext(Options options, QObject* parent = nullptr);
    ~AppContext() override;

    // The context of the running application (the one alive that was made last).
    static AppContext& current();
    static bool exists();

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
    CatalogStore& store();
    bool hasStore() const { return store_ != nullptr; }
    InspectorDraft& draft();
    // Writes a waiting edit of the inspector now; nothing before the store exists.
    void flushDraft();

    AppState& state() { return *state_; }
    SongSelection& selection() { return *selection_; }
    InspectorTabState& inspectorTab() { return *tabs_; }
    UIState& ui() { return *ui_; }
    WaveformCache& waveforms() { return *waveforms_; }
    ThumbnailCache& thumbnails() { return *thumbnails_; }
    AudioPreview& preview() { return *preview_; }
    JobRunner& jobs() { return *jobs_; }
    Services& services() { return *services_; }
    // The store of earlier tag states, in "Tag Backups" of the catalogue's folder.
    TagBackupStore& tagBackups();
    Actions& actions();

    // The help window at a place in the page ("quickstart", "tags", …; empty: the top),
    // the settings window and the about window; each one window, made on first use.
    void openHelp(const QString& anchor = {});
    void openSettings();
    void openAbout();
    HelpWindow* helpWindow() const;
    SettingsDialog* settingsWindow() const;
    AboutDialog* aboutWindow() const;

    SectionScreens& screens() { return screens_; }
    InspectorTabs& inspectorTabs() { return inspectorTabs_; }
    SheetFactories& sheets() { return sheets_; }

signals:
    // Once, when the catalogue has been opened (the fallback included).
    void storeOpened();

private:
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

    std::unique_ptr<CatalogStore> store_;
    std::unique_ptr<InspectorDraft> draft_;
    std::unique_ptr<TagBackupStore> tagBackups_;
    // Declared after the store: destroyed first, so no job outlives what it works on.
    std::unique_ptr<JobRunner> jobs_;
    std::unique_ptr<Actions> actions_;

    // The program's other windows, made on first use.
    QPointer<HelpWindow> help_;
    QPointer<SettingsDialog> settings_;
    QPointer<AboutDialog> about_;

    SectionScreens screens_;
    InspectorTabs inspectorTabs_;
    SheetFactories sheets_;
};
