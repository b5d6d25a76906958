#include "app/core/toast_board.h"

#include <utility>

#include "store/catalog_store.h"
#include "store/prefs.h"

void ToastBoard::show(std::optional<Toast> toast) {
    toast_ = std::move(toast);
    emit changed();
}

void ToastBoard::notify(const QString& message, bool canUndo) { show(Toast(message, false, canUndo)); }

void ToastBoard::showError(const QString& message) { show(Toast(message, true, false)); }

void ToastBoard::follow(const CatalogStore& store) {
    connect(&store, &CatalogStore::failed, this, &ToastBoard::showError);
    connect(&store, &CatalogStore::loadFailed, this, &ToastBoard::showError);
    connect(&Prefs::shared(), &Prefs::notSaved, this, &ToastBoard::showError, Qt::UniqueConnection);
    connect(&store, &CatalogStore::reported, this,
            [this](const QString& message, bool canUndo) { notify(message, canUndo); });
    if (store.openingFailure()) showError(*store.openingFailure());
}
