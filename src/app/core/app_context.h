#pragma once

#include <QString>

#include "app/core/registries.h"

class AppState;
class AudioPreview;
class CatalogActions;
class CatalogStore;
class InspectorDraft;
class InspectorTabState;
class JobRunner;
class Services;
class SongSelection;
class TagBackupStore;
class ThumbnailCache;
class ToastBoard;
class UIState;
class WaveformCache;

// What the screens know of the application: the objects they share (the catalogue store, the
// application state, the song selection and inspector tab, the inspector draft, the interface
// state with its caches and preview player, the job runner, the services seam, the tag backup
// store, the toast board), the catalogue commands they start, and the registries they hand
// their screens, tabs, panes and sheets to. The shell (app/app_shell.h) is the one that owns
// them; features see them only through this interface, so no feature builds on the shell.
//
// The catalogue is opened on the first call of store() (also through draft() or
// tagBackups()). Main thread.
class AppContext {
public:
    // The context of the running application (the one alive that was made last).
    static AppContext& current();
    static bool exists();

    virtual CatalogStore& store() = 0;
    virtual InspectorDraft& draft() = 0;
    // Writes a waiting edit of the inspector now; nothing before the store exists.
    virtual void flushDraft() = 0;

    virtual AppState& state() = 0;
    virtual SongSelection& selection() = 0;
    virtual InspectorTabState& inspectorTab() = 0;
    virtual UIState& ui() = 0;
    virtual WaveformCache& waveforms() = 0;
    virtual ThumbnailCache& thumbnails() = 0;
    virtual AudioPreview& preview() = 0;
    virtual JobRunner& jobs() = 0;
    virtual Services& services() = 0;
    // The toast the window shows; it shows the store's failures and reports as well.
    virtual ToastBoard& toasts() = 0;
    // The store of earlier tag states, in "Tag Backups" of the catalogue's folder.
    virtual TagBackupStore& tagBackups() = 0;
    virtual CatalogActions& actions() = 0;
    // Shows the help window at the topic `anchor` ("health"), or the maker's site when the
    // help pages are missing.
    virtual void openHelp(const QString& anchor = {}) = 0;

    virtual SectionScreens& screens() = 0;
    virtual InspectorTabs& inspectorTabs() = 0;
    virtual PaneFactories& panes() = 0;
    virtual SheetFactories& sheets() = 0;
    virtual RecordSheets& recordSheets() = 0;
    virtual LibraryView& libraryView() = 0;

protected:
    // Becomes the current context.
    AppContext();
    virtual ~AppContext();
    // No longer the current context (from the start of the owner's tear-down).
    void resign();

    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;
};
