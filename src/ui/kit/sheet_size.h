#pragma once

#include <QSize>

class QScreen;
class QWidget;

// Sizes of sheets and dialogs that never outgrow the screen: a zoomed design size is
// capped to 94 % of the available area of the screen `anchor` is on. Windows of their own
// (settings, about, help) open on the screen the user works on, so they are sized and
// placed against that screen, not the first one.
namespace SheetSize {

constexpr double screenShare = 0.94;
// The available area taken when there is no screen at all.
constexpr QSize noScreen{1440, 900};

QSize fit(const QSize& zoomedDesign, const QWidget* anchor);
// The same against a given available area (for tests).
QSize fit(const QSize& zoomedDesign, const QSize& available);

// The screen of the window the user works in (the active one), else the primary screen;
// null without any screen.
QScreen* workingScreen();
// Gives a window of its own that is not shown yet `screen`, centred in its available area
// as the window is sized now (nothing without a screen).
void centreOn(QWidget& window, QScreen* screen);

}  // namespace SheetSize
