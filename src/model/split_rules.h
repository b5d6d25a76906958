#pragma once

#include <QList>
#include <vector>

#include "model/credit.h"

// The rules of the writers' shares, for every place that weighs them (the split meter, the
// health check, the split sheet): dividing 100 % evenly, the sum, and when the sum counts as
// 100. Pure; any thread.
namespace SplitRules {

// 100 / n cut down to hundredths for every writer, the first one taking what is left so
// the shares add up to 100 (3 writers: 33.34, 33.33, 33.33). Empty for n < 1.
std::vector<double> evenShares(int writers);

// The sum of the writers' shares, added in their order.
double total(const QList<Credit>& writers);

// Whether shares with this sum add up to 100: strictly within 0.001 of it. A sum that is not
// a number does not.
bool balanced(double total);

enum class State { ready, over, under };
// Ready when balanced, over above 100, under otherwise (no writers included).
State state(double total);

}  // namespace SplitRules
