#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <vector>

#include "model/credit.h"

// The arithmetic of the writers' shares: dividing 100 % evenly, the meter's state and
// the widths and labels of its segments.
namespace SplitMath {

// 100 / n cut down to hundredths for every writer, the first one taking what is left so
// the shares add up to 100 (3 writers: 33.34, 33.33, 33.33). Empty for n < 1.
std::vector<double> evenShares(int writers);

enum class MeterState { ready, over, under };
// Ready within 0.001 of 100, over above it, under otherwise (no writers included).
MeterState state(double total);
QColor stateColor(MeterState state);
// "100% — ready to register", "62.5% of 100%" or "No writers".
QString statusText(double total, qsizetype writers);
QString stateSymbol(MeterState state);

// The sum of the writers' shares, added in their order.
double total(const QList<Credit>& writers);

// A segment's width in a bar `barWidth` wide: the share as a part of 100, or of the
// total when that is larger; negative shares draw nothing.
double segmentWidth(double split, double total, double barWidth);
// "Ana 50%" for shares of at least 12, else empty: the first word of the name (split at
// spaces only) and the share.
QString segmentLabel(const Credit& writer);

}  // namespace SplitMath
