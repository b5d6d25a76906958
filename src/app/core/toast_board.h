#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include "app/core/toast.h"
#include "platform/toast_sink.h"

class CatalogStore;
class InspectorDraft;

// The toast the window shows: at most one, the newest in place of the one before. The
// shell owns it and shows what it holds; features reach it through AppContext::toasts()
// and hand it, as a ToastSink, to the engines they run. It also shows what the catalogue
// reports once it follows the store. Main thread.
class ToastBoard : public QObject, public ToastSink {
    Q_OBJECT

public:
    using QObject::QObject;

    const std::optional<Toast>& toast() const { return toast_; }
    // Shows `toast` in place of the one shown; none hides it.
    void show(std::optional<Toast> toast);
    void clear() { show(std::nullopt); }

    void notify(const QString& message, bool canUndo = false) override;
    // A notice of something done that does not last (Toast::provisional).
    void notifyProvisional(const QString& message);
    void showError(const QString& message) override;
    // Hides the toast with this id if it is still the one shown: an error, which stays until
    // it is closed, whose cause has gone meanwhile.
    void withdraw(const QUuid& id);

    // From now on shows the store's failures and reports; first the failure it met while
    // opening, if any. Also the settings' failed saves, each taken back once the settings
    // are saved after all.
    void follow(const CatalogStore& store);
    // From now on shows the draft's failed saves, each taken back once its song's edits are
    // saved (or gone with the song).
    void follow(const InspectorDraft& draft);

signals:
    // After every show(), notice or error (each a new toast, even with the same text).
    void changed();

private:
    void showSettingsFailure(const QString& message);
    void settingsSaved();

    std::optional<Toast> toast_;
    // The settings' failure shown last; gone once the settings are saved after all.
    std::optional<QUuid> settingsFailure_;
    // The draft's failure shown last, and the song it names.
    struct DraftFailure {
        QUuid toast;
        QString songId;
    };
    std::optional<DraftFailure> draftFailure_;
};
