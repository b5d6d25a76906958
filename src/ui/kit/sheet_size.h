#pragma once

#include <QSize>

class QWidget;

// Sizes of sheets and dialogs that never outgrow the screen: a zoomed design size is
// capped to 94 % of the available area of the screen `anchor` is on.
namespace SheetSize {

constexpr double screenShare = 0.94;
// The available area taken when there is no screen at all.
constexpr QSize noScreen{1440, 900};

QSize fit(const QSize& zoomedDesign, const QWidget* anchor);
// The same against a given available area (for tests).
QSize fit(const QSize& zoomedDesign, const QSize& available);

}  // namespace SheetSize
