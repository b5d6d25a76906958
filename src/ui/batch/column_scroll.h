#pragma once

#include <Qt>

class QScrollArea;
class QWidget;

// The scroll areas of the batch sheet's columns and pages: no frame, see-through over the
// glass and the background, and never sideways (the content reflows to the width instead).
namespace ColumnScroll {

// Sets `area` up to scroll `content` up and down.
void setUp(QScrollArea* area, QWidget* content, Qt::ScrollBarPolicy vertical);
// A new such area filling `host` (a layout of its own, without margins), scrolling `content`
// when `host` is too short for it.
QScrollArea* wrap(QWidget* host, QWidget* content);

}  // namespace ColumnScroll
