#include "ui/kit/sheet_size.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace SheetSize {

QSize fit(const QSize& zoomedDesign, const QSize& available) {
    return QSize(std::min(zoomedDesign.width(), int(available.width() * screenShare)),
                 std::min(zoomedDesign.height(), int(available.height() * screenShare)));
}

QSize fit(const QSize& zoomedDesign, const QWidget* anchor) {
    const QScreen* screen = anchor && anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    // Without a screen (a headless start), against the area of a common laptop screen.
    if (!screen) return fit(zoomedDesign, noScreen);
    return fit(zoomedDesign, screen->availableGeometry().size());
}

QScreen* workingScreen() {
    const QWidget* active = QApplication::activeWindow();
    return active && active->screen() ? active->screen() : QGuiApplication::primaryScreen();
}

void centreOn(QWidget& window, QScreen* screen) {
    if (!screen) return;
    window.setScreen(screen);
    // A window placed on another screen's pixels would be taken there when it is made.
    QRect frame(QPoint(), window.frameGeometry().size());
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

QRect fitInside(const QRect& geometry, const QMargins& frame, const QSize& least, const QRect& area) {
    const QSize room = area.size().shrunkBy(frame).expandedTo(QSize(1, 1));
    const QSize size = geometry.size().boundedTo(room).expandedTo(least.boundedTo(room));
    // With the size capped to the room, the frame's least and greatest places never cross.
    const int x = std::clamp(geometry.x(), area.left() + frame.left(), area.right() - frame.right() - size.width() + 1);
    const int y =
        std::clamp(geometry.y(), area.top() + frame.top(), area.bottom() - frame.bottom() - size.height() + 1);
    return QRect(QPoint(x, y), size);
}

QMargins frameOf(const QWidget& window) {
    if (const QWindow* own = window.windowHandle(); own && !own->frameMargins().isNull()) return own->frameMargins();
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != &window && other->isVisible() && other->windowHandle() &&
            !other->windowHandle()->frameMargins().isNull())
            return other->windowHandle()->frameMargins();
    return {};
}

void keepOnScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (!screen) return;
    const QMargins frame = frameOf(window);
    const QRect area = screen->availableGeometry();
    const QSize room = area.size().shrunkBy(frame);
    if (!room.isValid()) return;
    // A screen smaller than the window's least size wins: else the window could not be whole.
    if (window.minimumWidth() > room.width() || window.minimumHeight() > room.height())
        window.setMinimumSize(window.minimumSize().boundedTo(room));
    const QRect fitted = fitInside(window.geometry(), frame, window.minimumSize(), area);
    if (fitted != window.geometry()) window.setGeometry(fitted);
}

}  // namespace SheetSize
