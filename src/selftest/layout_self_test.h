#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "selftest/check_report.h"

class AppShell;
class MainWindow;
class QSplitter;
class QWidget;

// The self-test of the real main window: on a scratch catalogue (filled with the sample
// catalogue when empty) it shows the window at 1520 × 900 on the current platform (the
// self-test's own offscreen screen), switches it through "Library", "Copyright Prep",
// "Catalog Tools" and "Catalog Health" at the zooms 1.0, 1.5 and 2.0, and checks each time
// that the sidebar stays visible and, in "Copyright Prep", that the window keeps its size:
// 1520 × 900 on a screen that holds it, frame included; on a smaller one, as another
// platform may give, the size it opened at inside that screen.
// It also checks that the "Copyright Prep" screen has no fixed height and that the
// registration planner names its batches stably, writes a PNG of every state when
// CADENZO_LAYOUT_PNG names a folder, and ends with the speed check.
//
// A check of a section whose screen this build does not have reports that it is "not part
// of this build" (a failure) instead of measuring the stand-in, so the check turns real as
// soon as the screen is registered.
namespace LayoutSelfTest {

// Registers the interface's screens, inspector tabs and sheets with a context (what the
// program's main() does).
using RegisterInterface = std::function<void(AppShell& app)>;

// Runs the whole layout self-test in `folder` (the data folder of its catalogue, made when
// missing). Main thread, with a QApplication and no other AppShell alive. Everything it
// makes is gone when it returns; the folder stays for the caller to remove.
void run(const SelfTestCheck& check, const CheckReport::Sink& print, const QString& folder,
         const RegisterInterface& registerInterface);

// Every splitter in the tree of `root`, depth first: `root` itself first when it is one,
// then the lists of its child widgets in order.
QList<QSplitter*> splitters(QWidget* root);

// The width of the sidebar in the tree of `root`: the first pane of the first horizontal
// splitter with more than one pane; 0 when that pane is hidden or folded away, -1 when
// there is no such splitter.
int sidebarWidth(QWidget* root);

// Lays the window out and paints it now (the posted layout requests, then a repaint).
void settle(QWidget& window);

// The least height a layout gives `screen` at `width`, as the main window's layout would
// hold it: its height for that width, else its minimum height, with a fixed or minimum
// height set on it and its size policy taken into account.
int fittingHeight(QWidget& screen, int width);

// "Copyright Prep at 200%: no fixed height that can push the window chrome away".
QString registrationHeightLabel(double zoom);
// Reports that check for the screen made at `zoom`: it passes when the screen can be made
// lower than 60 points at a width of 900.
void registrationHeight(const SelfTestCheck& check, QWidget& screen, double zoom);

// The speed check on the shown main window: song clicks with 3000 px covers, inspector
// tab switches and the inspector's autosave, timed and checked against their limits.
void speed(const SelfTestCheck& check, const CheckReport::Sink& print, AppShell& app, MainWindow& window);

}  // namespace LayoutSelfTest
