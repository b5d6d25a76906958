#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include "app/core/toast.h"
#include "platform/toast_sink.h"

class CatalogStore;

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
    void showError(const QString& message) override;

    // From now on shows the store's failures and reports; first the failure it met while
    // opening, if any.
    void follow(const CatalogStore& store);

signals:
    // After every show(), notice or error (each a new toast, even with the same text).
    void changed();

private:
    std::optional<Toast> toast_;
};
