#pragma once

#include <QObject>
#include <QRect>

#include "ui/kit/sheet_size.h"

class QWidget;

// Keeps a window of its own, frame included, inside the available area of the screen it
// opens on, each time the program shows it (see SheetSize::keepOnScreen; a window the
// desktop brings back from its task bar is left as it is).
//
// A desktop that frames windows as it maps them tells a window's frame only once the window
// is on the screen, after it was placed: until then the frame of another shown window of the
// program, else a typical frame (SheetSize::typicalFrame), is allowed for. Once the window's
// own frame is known (SheetSize::knownFrame: once the desktop has mapped the window, as what
// is read while it still frames it is no frame), at the first expose, move or resize, the
// window is fitted again in that frame: from the size and place it was shown with while it
// still lies where it was put for the frame allowed for (so a window larger than the screen
// fills it exactly), else when it reaches beyond the area. After that the user places it.
//
// A window shown maximised or full screen is placed by the desktop, which brings it back, when
// the user restores it, to the size and place it was shown with: the window is shown with the
// size and place it was left at before it was maximised (not the larger one its least size
// held it to while that had not yet given way to the screen), and fitted in its own frame once
// the desktop has brought it back there.
class ScreenKeeper : public QObject {
    Q_OBJECT

public:
    // What the keeper reads of the window system (tests give scripted answers).
    struct Hooks {
        SheetSize::FrameLookup frame = SheetSize::frameReading;
    };

    // Keeps `window` on its screen from now on; the keeper is the window's child.
    static ScreenKeeper* keep(QWidget& window);
    static ScreenKeeper* keep(QWidget& window, Hooks hooks);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ScreenKeeper(QWidget& window, Hooks hooks);
    void fitOnShow();
    void fitInOwnFrame();

    QWidget& window_;
    Hooks hooks_;
    // What the window waits for to be fitted in its own frame: that frame (it was shown with a
    // frame allowed for), or the desktop bringing it back (it was shown maximised).
    enum class Awaited { nothing, frame, broughtBack };
    Awaited awaited_ = Awaited::nothing;
    // The window's inside as the program showed it (for one shown maximised, as it was left
    // before it was maximised), and as it was placed for the frame allowed for.
    QRect asked_, placed_;
};
