/*
 * Holds the one toast on show and turns failures from the catalogue store, the settings and the
 * inspector draft into error toasts. Every path ends in show(), which replaces the toast and emits
 * changed. For settings and draft failures it keeps the toast id, so the error can be withdrawn
 * once its cause has gone.
 */
#include "app/core/toast_board.h"

#include <utility>

#include "app/core/inspector_draft.h"
#include "store/catalog_store.h"
#include "store/prefs.h"

void ToastBoard::show(std::optional<Toast> toast) {
    toast_ = std::move(toast);
    emit changed();
}

void ToastBoard::notify(const QString& message, bool canUndo) { show(Toast(message, false, canUndo)); }

void ToastBoard::notifyProvisional(const QString& message) { show(Toast(message, false, false, true)); }

void ToastBoard::showError(const QString& message) { show(Toast(message, true, false)); }

// An id that is no longer shown, for example one replaced by a newer toast, leaves the board
// alone.
void ToastBoard::withdraw(const QUuid& id) {
    if (toast_ && toast_->id == id) show(std::nullopt);
}

void ToastBoard::showSettingsFailure(const QString& message) {
    showError(message);
    // Read right after showError(), so toast_ holds the error just made.
    settingsFailure_ = toast_->id;
}

void ToastBoard::settingsSaved() {
    // The remembered id is cleared as it is taken, so a second save withdraws nothing.
    if (settingsFailure_) withdraw(*std::exchange(settingsFailure_, std::nullopt));
}

void ToastBoard::follow(const InspectorDraft& draft) {
    connect(&draft, &InspectorDraft::saveFailed, this, [this](const QString& message, const QString& songId) {
        showError(message);
        draftFailure_ = DraftFailure{toast_->id, songId};
    });
    connect(&draft, &InspectorDraft::unsavedChanged, this, [this, &draft] {
        // The error stays while unsavedReason() still gives a reason for the song it named.
        if (!draftFailure_ || draft.unsavedReason(draftFailure_->songId)) return;
        withdraw(std::exchange(draftFailure_, std::nullopt)->toast);
    });
}

void ToastBoard::follow(const CatalogStore& store) {
    connect(&store, &CatalogStore::failed, this, &ToastBoard::showError);
    connect(&store, &CatalogStore::loadFailed, this, &ToastBoard::showError);
    // UniqueConnection keeps the settings connected once, even when follow() runs for more than
    // one store.
    connect(&Prefs::shared(), &Prefs::notSaved, this, &ToastBoard::showSettingsFailure, Qt::UniqueConnection);
    connect(&Prefs::shared(), &Prefs::saved, this, &ToastBoard::settingsSaved, Qt::UniqueConnection);
    connect(&store, &CatalogStore::reported, this,
            [this](const QString& message, bool canUndo) { notify(message, canUndo); });
    if (store.openingFailure()) showError(*store.openingFailure());
}
