#pragma once

#include <QMargins>
#include <QRect>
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

// Where a window whose inside is `geometry` and whose frame adds `frame` lies whole in
// `area`: its size capped to what the area holds less the frame, never below `least`
// unless the area holds less, then moved in by the least distance.
QRect fitInside(const QRect& geometry, const QMargins& frame, const QSize& least, const QRect& area);

// The frame the window system puts around `window`: its own once known, else that of
// another window of the program that is shown (the desktop frames them alike), else none.
QMargins frameOf(const QWidget& window);

// Keeps a window of its own that is being shown, frame included, inside the available
// area of the screen it opens on: a first size larger than the screen, or a size and
// place saved on a larger screen or on one that is gone, gives way. A minimum size
// larger than the screen gives way too; a window that fits stays as it is.
void keepOnScreen(QWidget& window);

}  // namespace SheetSize
