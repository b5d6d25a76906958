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

// What the window system reads now for the frame around `window`; none while it reads none.
// While a desktop is still framing a window it has not mapped yet, the reading can be its
// half-made frame: a frame window not yet sized around it gives sides below zero.
std::optional<QMargins> frameReading(const QWidget& window);
using FrameLookup = std::function<std::optional<QMargins>(const QWidget& window)>;

// The frame the desktop has put around `window`, as `read` reads it once the desktop has
// mapped the window (it is exposed: the framing is done); none before, none while it has not
// told it, and none with a side below zero. A desktop that frames windows as it maps them
// tells a window's frame only once the window is on the screen.
std::optional<QMargins> knownFrame(const QWidget& window, const FrameLookup& read = frameReading);

// The frame a desktop typically puts around a window, allowed for while the real one is not
// known: the style's title bar above, its window frame's width on the other sides.
QMargins typicalFrame();
// The least title bar and side that typicalFrame() allows for.
constexpr int leastTitleBar = 24, leastFrameSide = 4;

// The frame the window system puts around `window`: its own once known, else that of
// another window of the program that is shown (the desktop frames them alike), else a
// typical one. `read` reads what the window system tells (frameReading()).
QMargins frameOf(const QWidget& window, const FrameLookup& read = frameReading);

// Keeps a window of its own, in the frame `frame`, inside the available area of the screen
// it is on: a size larger than the screen, or a size and place saved on a larger screen or
// on one that is gone, gives way. A minimum size larger than the screen gives way too, also
// for a window the desktop maximised, made full screen or minimised, which otherwise stays
// as it is (the desktop places those), as does a window that fits.
void keepOnScreen(QWidget& window, const QMargins& frame);

}  // namespace SheetSize
