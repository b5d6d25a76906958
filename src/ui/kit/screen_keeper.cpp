#include "ui/kit/screen_keeper.h"

#include <QEvent>
#include <QShowEvent>
#include <QWidget>
#include <QWindow>

ScreenKeeper* ScreenKeeper::keep(QWidget& window) { return keep(window, Hooks()); }

ScreenKeeper* ScreenKeeper::keep(QWidget& window, Hooks hooks) { return new ScreenKeeper(window, std::move(hooks)); }

ScreenKeeper::ScreenKeeper(QWidget& window, Hooks hooks) : QObject(&window), window_(window), hooks_(std::move(hooks)) {
    window_.installEventFilter(this);
}

bool ScreenKeeper::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
            // Shown by the program, not brought back by the desktop from its task bar.
            if (watched == &window_ && !event->spontaneous()) fitOnShow();
            break;
        case QEvent::Expose:
        case QEvent::Move:
        case QEvent::Resize:
            if (frameAwaited_) fitInOwnFrame();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void ScreenKeeper::fitOnShow() {
    // The window's handle exists once it is shown; it hears the window system's exposes.
    if (QWindow* handle = window_.windowHandle()) handle->installEventFilter(this);
    frameAwaited_ = !SheetSize::knownFrame(window_, hooks_.frame).has_value();
    asked_ = window_.geometry();
    SheetSize::keepOnScreen(window_, SheetSize::frameOf(window_, hooks_.frame));
    placed_ = window_.geometry();
}

void ScreenKeeper::fitInOwnFrame() {
    const std::optional<QMargins> frame = SheetSize::knownFrame(window_, hooks_.frame);
    if (!frame) return;
    frameAwaited_ = false;
    // Where it still lies as placed for the frame allowed for, it is placed again from what
    // it was given, for the real frame: no larger than that frame leaves room for, and no
    // smaller either.
    if (window_.geometry() == placed_ && asked_ != placed_) window_.setGeometry(asked_);
    SheetSize::keepOnScreen(window_, *frame);
}
