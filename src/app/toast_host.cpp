/*
 * Keeps one ToastView on the host in step with the ToastBoard's current toast. follow() runs on
 * construction and on every board change, and place() runs on host resizes and on view layout
 * requests through the event filter. The view's close and undo buttons act on the board and the
 * store, and a toast is removed only through the board's clear(), which comes back here through
 * follow().
 */
#include "app/toast_host.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "app/app_shell.h"
#include "app/core/toast_board.h"
#include "store/catalog_store.h"
#include "ui/kit/toast_view.h"

ToastHost::ToastHost(AppShell& app, QWidget* host) : QObject(host), app_(app), host_(host) {
    connect(&app_.toasts(), &ToastBoard::changed, this, &ToastHost::follow);
    host_->installEventFilter(this);
    follow();
}

ToastView* ToastHost::view() const { return view_; }

void ToastHost::follow() {
    const std::optional<Toast>& toast = app_.toasts().toast();
    // The same id means the same toast: a board change that keeps it must neither rebuild its view
    // nor start a second timer.
    if (view_ && toast && view_->toast().id == toast->id) return;
    if (view_) {
        view_->hide();
        view_->deleteLater();
        view_ = nullptr;
    }
    if (!toast) return;
    view_ = new ToastView(*toast, host_);
    connect(view_, &ToastView::closeRequested, this, [this] { app_.toasts().clear(); });
    connect(view_, &ToastView::undoRequested, this, [this] {
        app_.flushDraft();
        app_.store().bundles().undoLastDelete();
    });
    // A failure is for the user to read and act on: it stays until closed or replaced.
    if (!toast->isError) {
        const Timing& timing = app_.services().timing();
        const QUuid id = toast->id;
        // Timed on this host, whose members the call reads; a later toast has an id of its own.
        QTimer::singleShot(toast->canUndo ? timing.undoToast : timing.toast, this, [this, id] {
            const std::optional<Toast>& current = app_.toasts().toast();
            if (current && current->id == id) app_.toasts().clear();
        });
    }
    view_->installEventFilter(this);  // its size follows the zoom
    place();
    view_->show();
    view_->raise();
}

void ToastHost::place() {
    if (!view_) return;
    view_->setAvailableWidth(host_->width() - 24);
    // The view is kept 12 pixels in from each side of the host and no taller than the host.
    const QSize size = view_->sizeHint().boundedTo(QSize(host_->width() - 24, host_->height()));
    view_->setGeometry((host_->width() - size.width()) / 2, host_->height() - bottomGap - size.height(), size.width(),
                       size.height());
}

bool ToastHost::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == host_ && event->type() == QEvent::Resize) ||
        (watched == view_ && event->type() == QEvent::LayoutRequest))
        place();
    return QObject::eventFilter(watched, event);
}
