#include "ui/kit/sheet_size.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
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

}  // namespace SheetSize
