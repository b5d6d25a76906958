#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// What a user could not see or reach in a window as it is laid out now, one sentence per
// fault, each naming the widget (class, object name or text, and the screen class around it)
// and why:
// - a control that lies outside the window, or outside the part of a scroll area that
//   scrolls into view (a scroll bar switched off scrolls nothing). A scroll area whose
//   `scrollsPerRow` property is true builds only the rows in view, as the viewport's
//   children stacked from its top, and its vertical bar counts rows: each step down
//   brings the next row to the top, so a row in view is whole when the steps left bring
//   it to the top and it fits there (a row taller than the view is cut);
// - a text a widget draws that does not fit where it is drawn (cut by the widget's edge or
//   the painter's clip) instead of being shortened with "…"; the texts of editable fields
//   and of item views' rows are theirs to scroll and elide, and are not looked at for this;
// - a figure shortened with "…", anywhere, item views' rows included: the ellipsis follows
//   a digit ("875/10…"), or no letter is left before it ("$…");
// - a row's words shortened to less than three characters ("S…", "…"): a column too narrow
//   to say anything;
// - a button whose words are shortened with "…" ("New D…" for "New Deal");
// - a list or table with rows that shows fewer than two of them (one when it holds one; in a
//   list that scrolls by the pixel, two of the shorter of its first two rows);
// - a form that scrolls sideways: a scroll area holding widgets (not an item view or a text
//   field) that shows a bar for content wider than its view, so that its texts read cut at
//   the view's side until the user scrolls. A scroll area whose `scrollsSideways` property
//   is true lays its content out in a row meant to scroll (a board of columns) and is left
//   alone, as is a strip that scrolls by arrows of its own and shows no bar;
// - a tool bar that puts some of its items behind its "»" button for want of room.
// Only widgets visible in the window are looked at. Main thread; the window is laid out.
namespace LayoutFaults {

QStringList of(QWidget& window);

// The widget as a fault names it: "QLabel “Royalties” in RoyaltiesScreen".
QString describe(const QWidget& widget);

// The texts `widget` itself draws shortened with "…" (not those of its children).
QStringList shortenedTexts(QWidget& widget);

}  // namespace LayoutFaults
