#include "ui/kit/sheet_size.h"

#include <QGuiApplication>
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

}  // namespace SheetSize
