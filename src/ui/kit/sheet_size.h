#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <functional>
#include <optional>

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
// as the window is sized now (sized before), frame included (nothing without a screen).
void centreOn(QWidget& window, QScreen* screen);

// Where a window whose inside is `geometry` and whose frame adds `frame` lies whole in
// `area`: its size capped to what the area holds less the frame, never below `least`
// unless the area holds less, then moved in by the least distance.
QRect fitInside(const QRect& geometry, const QMargins& frame, const QSize& least, const QRect& area);

// The frame the window system has put around `window`; none while it has not told it. A
// desktop that frames windows as it maps them tells a window's frame only once the window
// is on the screen.
std::optional<QMargins> knownFrame(const QWidget& window);
using FrameLookup = std::function<std::optional<QMargins>(const QWidget& window)>;

// The frame a desktop typically puts around a window, allowed for while the real one is not
// known: the style's title bar above, its window frame's width on the other sides.
QMargins typicalFrame();
// The least title bar and side that typicalFrame() allows for.
constexpr int leastTitleBar = 24, leastFrameSide = 4;

// The frame the window system puts around `window`: its own once known, else that of
// another window of the program that is shown (the desktop frames them alike), else a
// typical one. `known` tells what the window system has told (knownFrame()).
QMargins frameOf(const QWidget& window, const FrameLookup& known = knownFrame);

// Keeps a window of its own, in the frame `frame`, inside the available area of the screen
// it is on: a size larger than the screen, or a size and place saved on a larger screen or
// on one that is gone, gives way. A minimum size larger than the screen gives way too; a
// window that fits stays as it is, and so does one the desktop maximised, made full screen
// or minimised (the desktop places those).
void keepOnScreen(QWidget& window, const QMargins& frame);

}  // namespace SheetSize
