/*
 * Keeps the main window's navigation state in plain fields; each setter goes through assign and
 * sends its group's signal only when the value really differs. One instance for the whole program
 * sits in a static QPointer slot, made by shared() on first use or installed by setShared(). The
 * selection and the inspector tab are not stored here: the forwarding members use the
 * SongSelection and InspectorTabState given at construction.
 */
#include "app/core/app_state.h"

#include <QCoreApplication>
#include <QPointer>

#include "app/core/song_selection.h"

namespace {

// A QPointer, so the slot reads null once the instance it names has been deleted.
QPointer<AppState>& stateSlot() {
    static QPointer<AppState> slot;
    return slot;
}

// Stores `value` and reports whether it changed.
template <class T>
bool assign(T& field, const T& value) {
    // Compares with ==, so two empty optionals count as equal and cause no signal.
    if (field == value) return false;
    field = value;
    return true;
}

}  // namespace

AppState::AppState(SongSelection& selection, InspectorTabState& tabs, QObject* parent)
    : QObject(parent), selection_(selection), tabs_(tabs) {}

AppState::~AppState() {
    // Clears the slot only when it names this object, so deleting some other AppState leaves the
    // installed one in place.
    if (stateSlot() == this) stateSlot() = nullptr;
}

AppState& AppState::shared() {
    // Made lazily, with the QCoreApplication instance as its parent, over the shared selection and
    // tab objects.
    if (!stateSlot())
        stateSlot() = new AppState(SongSelection::shared(), InspectorTabState::shared(), QCoreApplication::instance());
    return *stateSlot();
}

void AppState::setShared(AppState* state) { stateSlot() = state; }

void AppState::setSection(AppSection section) {
    if (assign(section_, section)) emit sectionChanged();
}

void AppState::setSearch(const QString& text) {
    if (assign(search_, text)) emit searchChanged();
}

void AppState::setGenreFilter(const QString& genre) {
    if (assign(genreFilter_, genre)) emit filtersChanged();
}

void AppState::setVersionFilter(const QString& version) {
    if (assign(versionFilter_, version)) emit filtersChanged();
}

void AppState::setStatusFilter(const QString& status) {
    if (assign(statusFilter_, status)) emit filtersChanged();
}

void AppState::setFavoritesOnly(bool on) {
    if (assign(favoritesOnly_, on)) emit filtersChanged();
}

void AppState::clearFilters() {
    // Each assign comes before || moved, so every field is reset even after an earlier one
    // changed; the other order would short-circuit and skip the rest.
    bool moved = assign(genreFilter_, allGenres);
    moved = assign(versionFilter_, allVersions) || moved;
    moved = assign(statusFilter_, allStatuses) || moved;
    moved = assign(favoritesOnly_, false) || moved;
    if (moved) emit filtersChanged();
}

void AppState::setSelectedReleaseID(const std::optional<QString>& id) {
    if (assign(selectedReleaseID_, id)) emit selectedReleaseChanged();
}

void AppState::setConfirmDeleteSongs(bool on) {
    if (assign(confirmDeleteSongs_, on)) emit confirmDeleteChanged();
}

void AppState::setBusy(const std::optional<QString>& message) {
    bool moved = assign(busy_, message);
    // Ending an operation also clears its progress and cancel switch; all of these changes
    // together send one busyChanged.
    if (!message) {
        // Progress and cancelling belong to the operation that ended.
        moved = assign(busyProgress_, std::optional<double>()) || moved;
        moved = assign(busyCancellable_, false) || moved;
    }
    if (moved) emit busyChanged();
}

void AppState::setBusyProgress(std::optional<double> fraction) {
    if (assign(busyProgress_, fraction)) emit busyChanged();
}

void AppState::setBusyCancellable(bool on) {
    if (assign(busyCancellable_, on)) emit busyChanged();
}

void AppState::setShowBatchEdit(bool on) {
    if (assign(showBatchEdit_, on)) emit batchEditChanged();
}

void AppState::setBatchSeed(std::shared_ptr<const BatchPreset> seed) {
    // Compares pointers, not presets: an equal preset in a new shared_ptr still replaces the old
    // one and signals.
    if (batchSeed_ == seed) return;
    batchSeed_ = std::move(seed);
    emit batchEditChanged();
}

void AppState::setHealthFocus(std::optional<HealthIssue::Severity> severity) {
    if (assign(healthFocus_, severity)) emit healthFocusChanged();
}

const QSet<QString>& AppState::selectedSongIDs() const { return selection_.ids(); }
void AppState::setSelectedSongIDs(const QSet<QString>& ids) { selection_.setIds(ids); }
bool AppState::tableIsSelecting() const { return selection_.tableIsSelecting(); }
void AppState::setTableIsSelecting(bool on) { selection_.setTableIsSelecting(on); }
DetailTab AppState::detailTab() const { return tabs_.tab(); }
void AppState::setDetailTab(DetailTab tab) { tabs_.setTab(tab); }
std::optional<QString> AppState::primarySongID() const { return selection_.primary(); }

void AppState::reveal(const QString& songId, DetailTab tab) {
    setSearch({});
    clearFilters();
    setSection(AppSection::library);
    selection_.setIds({songId});
    tabs_.setTab(tab);
}

void AppState::revealRelease(const QString& releaseId) {
    setSection(AppSection::releases);
    setSelectedReleaseID(releaseId);
}

void AppState::openBatchEdit(const QSet<QString>& songIds) {
    // Example: the sheet is open for {a}; asking for {a} again sends nothing, and asking for {b}
    // sends one batchEditChanged. While it is closed, setShowBatchEdit(true) sends that one
    // signal, even when the ids are unchanged.
    const QSet<QString> ids = songIds.isEmpty() ? selection_.ids() : songIds;
    const bool moved = assign(batchSongIDs_, ids);
    if (showBatchEdit_) {
        if (moved) emit batchEditChanged();
        return;
    }
    setShowBatchEdit(true);
}
