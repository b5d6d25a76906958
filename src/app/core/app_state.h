#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

#include "model/app_section.h"
#include "model/detail_tab.h"
#include "store/health_issue.h"

class SongSelection;
class InspectorTabState;
struct BatchPreset;

// The navigation and hand-over state of the main window: the section shown, the one
// search text and the library's filters, the release chosen on the releases screen,
// the requests to confirm a deletion or open the batch editor, the busy message and
// the health screen's focus. Screens move the user only by changing this state; the
// main window follows it. Main thread only; nothing here is stored between runs.
//
// Each group of fields has one signal, sent only when a value really changes. The
// selection and the inspector tab are separate objects with their own signals; the
// forwarding members below read and write them.
class AppState : public QObject {
    Q_OBJECT

public:
    static inline const QString allGenres = QStringLiteral("All Genres");
    static inline const QString allVersions = QStringLiteral("All Versions");
    static inline const QString allStatuses = QStringLiteral("All Statuses");

    AppState(SongSelection& selection, InspectorTabState& tabs, QObject* parent = nullptr);
    ~AppState() override;

    // The instance of the running application (AppContext installs it).
    static AppState& shared();
    static void setShared(AppState* state);

    // ---- Section ----
    AppSection section() const { return section_; }
    void setSection(AppSection section);

    // ---- Search and library filters ----
    const QString& search() const { return search_; }
    void setSearch(const QString& text);
    const QString& genreFilter() const { return genreFilter_; }
    void setGenreFilter(const QString& genre);
    const QString& versionFilter() const { return versionFilter_; }
    void setVersionFilter(const QString& version);
    const QString& statusFilter() const { return statusFilter_; }
    void setStatusFilter(const QString& status);
    bool favoritesOnly() const { return favoritesOnly_; }
    void setFavoritesOnly(bool on);
    // Every library filter back to "all" (one filtersChanged when any moved).
    void clearFilters();

    // ---- Releases screen ----
    const std::optional<QString>& selectedReleaseID() const { return selectedReleaseID_; }
    void setSelectedReleaseID(const std::optional<QString>& id);

    // ---- Delete confirmation: the main window asks while this is set, then clears it ----
    bool confirmDeleteSongs() const { return confirmDeleteSongs_; }
    void setConfirmDeleteSongs(bool on);

    // ---- Busy overlay: shown while a message is set ----
    // A long operation sets its message (and, when it knows them, its progress 0…1 and
    // whether it can be cancelled); none hides the overlay.
    const std::optional<QString>& busy() const { return busy_; }
    bool isBusy() const { return busy_.has_value(); }
    void setBusy(const std::optional<QString>& message);
    std::optional<double> busyProgress() const { return busyProgress_; }
    void setBusyProgress(std::optional<double> fraction);
    bool busyCancellable() const { return busyCancellable_; }
    void setBusyCancellable(bool on);
    // The overlay's Cancel button: asks whoever runs the operation to stop.
    void requestBusyCancel() { emit busyCancelRequested(); }

    // ---- Batch-edit sheet ----
    bool showBatchEdit() const { return showBatchEdit_; }
    void setShowBatchEdit(bool on);
    const QSet<QString>& batchSongIDs() const { return batchSongIDs_; }
    // The preset the sheet starts from; only stored and handed over here.
    const std::shared_ptr<const BatchPreset>& batchSeed() const { return batchSeed_; }
    void setBatchSeed(std::shared_ptr<const BatchPreset> seed);

    // ---- Health screen focus ----
    std::optional<HealthIssue::Severity> healthFocus() const { return healthFocus_; }
    void setHealthFocus(std::optional<HealthIssue::Severity> severity);

    // ---- Forwarded to the selection and the inspector tab (their signals announce) ----
    const QSet<QString>& selectedSongIDs() const;
    void setSelectedSongIDs(const QSet<QString>& ids);
    bool tableIsSelecting() const;
    void setTableIsSelecting(bool on);
    DetailTab detailTab() const;
    void setDetailTab(DetailTab tab);
    std::optional<QString> primarySongID() const;

    // ---- Navigation ----
    // Clears the search and every library filter, shows the library, selects only this
    // song (the draft loads it) and opens the inspector on `tab`. The id is not looked up.
    void reveal(const QString& songId, DetailTab tab);
    // Shows the releases screen with this release selected.
    void revealRelease(const QString& releaseId);
    // Opens the batch-edit sheet for these songs, or for the selection when empty.
    void openBatchEdit(const QSet<QString>& songIds = {});
    // Opens the preferences on their Catalog pane (where the ISRC prefix is set).
    void openCatalogPreferences() { emit catalogPreferencesRequested(); }

    SongSelection& selection() const { return selection_; }
    InspectorTabState& tabs() const { return tabs_; }

signals:
    void sectionChanged();
    void searchChanged();
    void filtersChanged();
    void selectedReleaseChanged();
    void confirmDeleteChanged();
    // The message, the progress or the cancel switch changed.
    void busyChanged();
    void busyCancelRequested();
    void batchEditChanged();
    void healthFocusChanged();
    void catalogPreferencesRequested();

private:
    SongSelection& selection_;
    InspectorTabState& tabs_;

    AppSection section_ = AppSection::library;
    QString search_;
    QString genreFilter_ = allGenres;
    QString versionFilter_ = allVersions;
    QString statusFilter_ = allStatuses;
    bool favoritesOnly_ = false;
    std::optional<QString> selectedReleaseID_;
    bool confirmDeleteSongs_ = false;
    std::optional<QString> busy_;
    std::optional<double> busyProgress_;
    bool busyCancellable_ = false;
    bool showBatchEdit_ = false;
    QSet<QString> batchSongIDs_;
    std::shared_ptr<const BatchPreset> batchSeed_;
    std::optional<HealthIssue::Severity> healthFocus_;
};
