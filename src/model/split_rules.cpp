/*
 * Divides, sums and classes writers' shares.
 */
#include "model/split_rules.h"

#include <cmath>

namespace SplitRules {

std::vector<double> evenShares(int writers) {
    if (writers < 1) return {};
    // In exactly this order: 100 / n, × 100, floor, / 100.
    const double each = std::floor(100.0 / writers * 100.0) / 100.0;
    std::vector<double> shares(size_t(writers), each);
    // The remainder goes to the first share: for 7 writers each is 14.28 and the first about
    // 14.32.
    shares.front() = each + (100.0 - each * writers);
    return shares;
}

double total(const QList<Credit>& writers) {
    double sum = 0;
    for (const Credit& writer : writers) sum += writer.split;
    return sum;
}

bool balanced(double total) { return std::abs(total - 100.0) < 0.001; }

State state(double total) {
    // A sum that is not a number is neither balanced nor above 100, so it ends under.
    if (balanced(total)) return State::ready;
    if (total > 100.0) return State::over;
    return State::under;
}

}  // namespace SplitRules
