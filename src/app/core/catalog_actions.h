#pragma once

#include <QString>
#include <functional>
#include <optional>

// The catalogue commands the screens start themselves (the shell's Actions carries them out,
// with the rest of the menus' commands): each asks what it needs through the services, reports
// its outcome in one toast, and only beeps while another long operation runs. Main thread.
class CatalogActions {
public:
    virtual void newSong() = 0;
    // Stores a new release and shows it on the releases screen.
    virtual void newRelease() = 0;
    virtual void importAudioFolder() = 0;
    virtual void loadSampleData() = 0;
    // Beeps without a selection; otherwise asks the main window to confirm the deletion.
    virtual void deleteSelectedSongs() = 0;
    // The song given, else the one selected song.
    virtual void exportSplitSheet(const std::optional<QString>& songId = std::nullopt) = 0;
    virtual void exportSongsCSV() = 0;
    virtual void exportCatalogReport() = 0;
    // A sheet a screen made (a report, a title list): asks where to save it, suggesting
    // `name`; then builds the text with `build` and writes it as UTF-8 off the main
    // thread, replacing the file in one step, shows "Saved " with the file's name and
    // reveals it. A failed write is an error toast and reveals nothing; a cancelled panel
    // does nothing.
    virtual void exportText(std::function<QString()> build, const QString& name) = 0;
    // The day as export file names carry it: "yyyy-MM-dd" of the local date.
    virtual QString stamp() const = 0;
    // Asks for a royalty statement CSV and imports its lines as a job.
    virtual void importRoyaltiesCSV() = 0;
    // Writes every royalty line of the catalogue (not only those a screen shows) as CSV.
    virtual void exportRoyaltiesCSV() = 0;

protected:
    ~CatalogActions() = default;
};
