#pragma once

#include <QString>
#include <optional>

// The catalogue commands the screens start themselves (the shell's Actions carries them out,
// with the rest of the menus' commands): each asks what it needs through the services, reports
// its outcome in one toast, and only beeps while another long operation runs. Main thread.
class CatalogActions {
public:
    virtual void newSong() = 0;
    virtual void importAudioFolder() = 0;
    virtual void loadSampleData() = 0;
    // Beeps without a selection; otherwise asks the main window to confirm the deletion.
    virtual void deleteSelectedSongs() = 0;
    // The song given, else the one selected song.
    virtual void exportSplitSheet(const std::optional<QString>& songId = std::nullopt) = 0;

protected:
    ~CatalogActions() = default;
};
