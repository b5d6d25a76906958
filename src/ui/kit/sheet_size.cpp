#include "ui/kit/sheet_size.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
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
    const QMargins frame = frameOf(window);
    QRect outside(QPoint(), window.size().grownBy(frame));
    outside.moveCenter(screen->availableGeometry().center());
    // Its inside is placed, as it is kept on screen (keepOnScreen): the frame that a desktop
    // puts around a window only once it is on the screen then lies where it was allowed for.
    window.setGeometry(QRect(outside.topLeft() + QPoint(frame.left(), frame.top()), window.size()));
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

std::optional<QMargins> frameReading(const QWidget& window) {
    const QWindow* own = window.windowHandle();
    if (!own || own->frameMargins().isNull()) return std::nullopt;
    return own->frameMargins();
}

std::optional<QMargins> knownFrame(const QWidget& window, const FrameLookup& read) {
    const QWindow* own = window.windowHandle();
    if (!own || !own->isExposed()) return std::nullopt;
    const std::optional<QMargins> frame = read(window);
    if (!frame || frame->left() < 0 || frame->top() < 0 || frame->right() < 0 || frame->bottom() < 0)
        return std::nullopt;
    return frame;
}

QMargins typicalFrame() {
    const QStyle* style = QApplication::style();
    // A style's metrics below these are no measure of a desktop's frame.
    const int side = std::max(style ? style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth) : 0, leastFrameSide);
    const int title = std::max(style ? style->pixelMetric(QStyle::PM_TitleBarHeight) : 0, leastTitleBar);
    return QMargins(side, title, side, side);
}

QMargins frameOf(const QWidget& window, const FrameLookup& read) {
    if (const std::optional<QMargins> own = knownFrame(window, read)) return *own;
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != &window && other->isVisible())
            if (const std::optional<QMargins> frame = knownFrame(*other, read)) return *frame;
    return typicalFrame();
}

void keepOnScreen(QWidget& window, const QMargins& frame) {
    const QScreen* screen = window.screen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QSize room = area.size().shrunkBy(frame);
    if (!room.isValid()) return;
    // A screen smaller than the window's least size wins: else the window could not be whole,
    // nor one the desktop maximised once it is brought back.
    if (window.minimumWidth() > room.width() || window.minimumHeight() > room.height())
        window.setMinimumSize(window.minimumSize().boundedTo(room));
    if (window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return;
    const QRect fitted = fitInside(window.geometry(), frame, window.minimumSize(), area);
    if (fitted != window.geometry()) window.setGeometry(fitted);
}

}  // namespace SheetSize
