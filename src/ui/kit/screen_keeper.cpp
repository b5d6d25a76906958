#include "ui/kit/screen_keeper.h"

#include <QEvent>
#include <QLoggingCategory>
#include <QShowEvent>
#include <QWidget>
#include <QWindow>

namespace {

// Off unless asked for (QT_LOGGING_RULES="cadenzo.windows.info=true"): how each window was
// placed and fitted, in order, for a look from outside at a desktop that placed one wrongly.
Q_LOGGING_CATEGORY(windowsLog, "cadenzo.windows", QtWarningMsg)

QString placeText(const QRect& inside) {
    return QString::number(inside.width()) + QChar(0x00D7) + QString::number(inside.height()) + QStringLiteral(" at ") +
           QString::number(inside.x()) + QLatin1Char(',') + QString::number(inside.y());
}

QString frameText(const QMargins& frame) {
    return QString::number(frame.left()) + QLatin1Char(',') + QString::number(frame.top()) + QLatin1Char(',') +
           QString::number(frame.right()) + QLatin1Char(',') + QString::number(frame.bottom());
}

}  // namespace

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
        case QEvent::WindowStateChange:
            if (awaited_ != Awaited::nothing) fitInOwnFrame();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void ScreenKeeper::fitOnShow() {
    // The window's handle exists once it is shown; it hears the window system's exposes.
    if (QWindow* handle = window_.windowHandle()) handle->installEventFilter(this);
    awaited_ = Awaited::nothing;
    const Qt::WindowStates state = window_.windowState();
    const Qt::WindowStates desktopSized = Qt::WindowMaximized | Qt::WindowFullScreen;
    const bool broughtBackLater = (state & desktopSized) && !(state & Qt::WindowMinimized);
    const QRect left = window_.normalGeometry();
    asked_ = broughtBackLater && left.isValid() ? left : window_.geometry();
    // Of a maximised window only the least size gives way here: the desktop places it.
    const QMargins allowed = SheetSize::frameOf(window_, hooks_.frame);
    SheetSize::keepOnScreen(window_, allowed);
    if (broughtBackLater && asked_ != window_.geometry()) {
        // Not on the screen yet, it is normal for a moment to be given the size and place the
        // desktop is to bring it back to.
        window_.setWindowState(state & ~desktopSized);
        window_.setGeometry(asked_);
        window_.setWindowState(state);
    }
    placed_ = window_.geometry();
    if (broughtBackLater)
        awaited_ = Awaited::broughtBack;
    else if (!SheetSize::knownFrame(window_, hooks_.frame))
        awaited_ = Awaited::frame;
    qCInfo(windowsLog).noquote() << window_.windowTitle() << "shown" << (broughtBackLater ? "maximised," : "at")
                                 << placeText(asked_) << "placed at" << placeText(placed_) << "in the frame"
                                 << frameText(allowed) << "allowed for";
}

void ScreenKeeper::fitInOwnFrame() {
    if (window_.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return;
    const std::optional<QMargins> frame = SheetSize::knownFrame(window_, hooks_.frame);
    if (!frame) {
        if (const std::optional<QMargins> read = hooks_.frame(window_))
            qCInfo(windowsLog).noquote() << window_.windowTitle() << "frame read as" << frameText(*read)
                                         << "before the desktop mapped the window: set aside";
        return;
    }
    const bool asPlaced = window_.geometry() == placed_;
    // A desktop may tell that it restored a maximised window before it gives the window back
    // its size: until then the window is still as large as the screen.
    if (awaited_ == Awaited::broughtBack && !asPlaced) return;
    awaited_ = Awaited::nothing;
    // Where it still lies as placed for the frame allowed for, it is placed again from what
    // it was given, for the real frame: no larger than that frame leaves room for, and no
    // smaller either.
    const QRect before = window_.geometry();
    if (asPlaced && asked_ != placed_) window_.setGeometry(asked_);
    SheetSize::keepOnScreen(window_, *frame);
    qCInfo(windowsLog).noquote() << window_.windowTitle() << "at" << placeText(before) << "in its own frame"
                                 << frameText(*frame) << "fitted at" << placeText(window_.geometry());
}
