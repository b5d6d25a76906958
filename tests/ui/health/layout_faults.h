#pragma once

#include <QStringList>

class QWidget;

// What keeps the controls of a screen from being used, for geometry tests on real widgets:
//
// - a widget placed outside its parent, unless it is the content of a scroll area that can
//   scroll in that direction far enough to show it;
// - a widget smaller than the minimum its layout or text asks for (a button, tile or card
//   squeezed), a wrapping label shorter than its lines, a one-line label whose text is
//   wider than the label and not elided with "…";
// - a list (an item view) with rows that is shorter than its first two rows.
//
// Checks `root` and every widget under it that is visible in `window`; each fault is one
// line naming the widget (class, object name or text) and what is wrong.
QStringList layoutFaults(const QWidget& root, const QWidget& window);
